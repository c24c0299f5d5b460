/*
 * Maps TXR2's command words to the task bits of the driver. FirstUnknownWord checks the whole
 * command line before anything runs, and ApplyCommandWord then applies each word in order. Most
 * words only queue task bits through TaskBitsOfWord; ZIP under NoZip and COMPILE act on the driver
 * directly instead.
 */
#include "programs/processor/command_words.h"

#include <string_view>

#include "shared/engine/task_driver.h"
#include "shared/fileio/command_switch.h"
#include "support/znlib/znstring.h"

namespace {

struct CommandWord {
  std::string_view Word;
  uint32_t Bits;
};

// One word may queue several tasks: TOSS queues Unzip, Toss and Zip, and AUTO queues eight bits.
// COMPILE has no bits because ApplyCommandWord handles it on its own.
constexpr CommandWord kWords[] = {
    {"ZIP", TaskBit::Zip},
    {"UNZIP", TaskBit::Unzip},
    {"CLEAN", TaskBit::Clean},
    {"TOSS", TaskBit::Unzip | TaskBit::Toss | TaskBit::Zip},
    {"TOSSII", TaskBit::TossII},
    {"PACK", TaskBit::Pack | TaskBit::Zip},
    {"MGR", TaskBit::Mgr},
    {"IMPORT", TaskBit::Import},
    {"SCAN", TaskBit::Scan},
    {"BAD", TaskBit::Bad},
    {"AUTO", TaskBit::Unzip | TaskBit::Toss | TaskBit::Scan | TaskBit::Mgr | TaskBit::Pack |
                 TaskBit::Zip | TaskBit::Import | TaskBit::TossII},
    {"SAYERR", TaskBit::SayErr},
    {"NOTIFY", TaskBit::Notify},
    {"COMPILE", 0},
    {"RELINK", TaskBit::Relink},
};

// The switches the run reads: those of every program, and the base formats
// and /ALL of SCAN.
const std::vector<std::string> kSwitches = {"Debug", "NoZip", "ALL", "HMB", "JAM", "Squish", "Squisch", "Ezy", "Msg"};

}  // namespace

std::string FirstUnknownWord(const std::vector<std::string>& words) {
  // NOTIFY's arguments are tracked in two steps. For "NOTIFY x %A TOSS", NOTIFY is a known word
  // and sets notifyTarget, "x" is skipped as the target, "%A" is skipped as one of its commands,
  // and TOSS is checked as usual.
  bool notifyTarget = false, notifyCommands = false;
  for (const std::string& word : words) {
    const std::string upper = znstring::STUPCASE(word);
    if (notifyTarget) {
      notifyTarget = false;
      notifyCommands = true;
      continue;
    }
    // '%' words are accepted only in an unbroken run right after the target; the first word
    // without '%' ends the run.
    if (notifyCommands && word.starts_with("%")) continue;
    notifyCommands = false;
    // Switches are checked before command words. "-TOSS" is no known switch and, compared whole,
    // is not "TOSS", so it is reported as unknown.
    if (fileutil::IsKnownSwitch(word, kSwitches)) continue;
    if (upper == "NOTIFY") notifyTarget = true;
    bool known = false;
    for (const CommandWord& c : kWords) known = known || c.Word == upper;
    if (!known) return word;
  }
  return "";
}

uint32_t TaskBitsOfWord(const std::string& word, bool noZip) {
  const std::string upper = znstring::STUPCASE(word);
  // ZIP under NoZip queues nothing; ApplyCommandWord packs at once in that case instead.
  if (upper == "ZIP" && noZip) return 0;
  for (const CommandWord& c : kWords)
    if (c.Word == upper) return c.Bits;
  return 0;
}

void ApplyCommandWord(TTaskDriver& driver, const std::string& word) {
  const std::string upper = znstring::STUPCASE(word);
  if (upper == "ZIP" && driver.NoZip) {
    // Under NoZip the outbound is packed now, before any queued task runs.
    driver.WriteLog(LogKind::Befehl, nullptr, nullptr, "ZIP");
    driver.Zip();
    return;
  }
  // COMPILE queues no task: it sets CompileAll and loads the stores right away.
  if (upper == "COMPILE") {
    driver.CompileAll = true;
    driver.LoadStores();
    return;
  }
  // Any remaining word queues its bits, and a word with no bits leaves the job unchanged.
  // FirstUnknownWord has already refused words that are neither commands nor switches.
  const uint32_t bits = TaskBitsOfWord(upper, driver.NoZip != 0);
  if (bits != 0) driver.SetJob(bits);
}
