#pragma once
// The uplink editor without its window: the checks after the dialog (the
// uplink must be a known link, a named area list file should exist) and the
// links that may order areas at an uplink ("Wer List").
#include <vector>

#include "programs/configurator/user_prompt.h"
#include "shared/config/program_base.h"

class TUplinkEditCheck {
 public:
  TUplinkEditCheck(TProgramBase& config, TUserPrompt& prompt) : config_(config), prompt_(prompt) {}

  enum class Outcome { Ok, BackToDialog, GiveUp };
  // An address that is no link sends the user back (OK) or ends the edit
  // (Cancel); a missing area list file is accepted on OK.
  Outcome Check(const UplinkRecord& copy);

 private:
  TProgramBase& config_;
  TUserPrompt& prompt_;
};

// The links that forward area requests, belong to the uplink's group and
// whose level reaches the uplink's read level.
std::vector<TLink*> LinksThatMayOrder(const TProgramBase& config, const UplinkRecord& uplink);
