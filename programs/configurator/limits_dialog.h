#pragma once
// "Tosser Limit-Setup": the duplicate-check limits, the toss time, the hold
// time, message, packet and ARCmail sizes, the free disk space and the
// number of files open at once. "~S~peichern" takes the numbers, tests a
// changed file limit against what the process can really open (lowering it
// to that), hands the duplicate-check limits to the store and writes
// tavrix.ini; "~A~bbrechen" changes nothing.
#include <cstdint>
#include <memory>

#include "ui/dialog.h"

class TConfigApp;
class TProgramBase;

struct TLimitsForm {
  uint16_t dupeDays = 0;
  int32_t dupeMaxSaveMsgs = 0, dupeMaxSaveDays = 0;
  uint16_t maxTime = 0, holdDays = 0;
  int32_t maxMsgSize = 0, maxPktSize = 0, maxZipSize = 0, minDiskSpace = 0;
  uint16_t maxFilesOpen = 0;
};

TLimitsForm LoadLimitsForm(const TProgramBase& config);
std::unique_ptr<ui::TDialog> MakeLimitsDialog(TLimitsForm& form);

// How many files the program can have open at once, up to max: it opens
// the null device until that fails or the count (started at what is open
// now) reaches max, then closes them all. Leaves no file behind.
int TestOpenFiles(int max, int openNow);

// Takes the form: a changed MaxFilesOpen above 10 raises the process limit
// and is tested; more than can be opened is reported and lowered.
void ApplyLimitsForm(TProgramBase& config, const TLimitsForm& form);

void LimitsDialog(TConfigApp& app);
