#pragma once
// The one-letter line of a base type in the area and group dialogs: it shows
// the letter as the record holds it and puts the letter typed back into the
// record as the stored type (an empty line leaves it), exactly as a line of
// one character would; the checks after OK judge the type.
#include "shared/msgbase/msg_base_type.h"
#include "ui/bound_input_line.h"

class TBaseTypeInputLine : public ui::TBoundInputLine {
 public:
  TBaseTypeInputLine(const ui::TRect& bounds, StoredBaseType& type);
};
