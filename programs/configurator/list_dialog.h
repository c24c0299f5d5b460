#pragma once
// A dialog around one of the configuration program's lists (areas, links,
// groups, uplinks): the commands of its buttons other than those that end
// it (OK, Cancel, Yes, No) go to the list as broadcasts, which is how the
// sort, copy, global-edit and save buttons reach it.
#include "ui/dialog.h"

class TListDialog : public ui::TDialog {
 public:
  using ui::TDialog::TDialog;

  void HandleEvent(ui::TEvent& event) override;

  ui::TView* list = nullptr;
};
