#include "programs/configurator/batch_mode.h"

#include <functional>

#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/config_check.h"
#include "programs/configurator/locked_save.h"
#include "programs/configurator/mailbox_dispatch.h"
#include "shared/fileio/command_switch.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

std::string SwitchValue(const std::vector<std::string>& args, const char* name) {
  std::string value;
  fileutil::FindSwitch(args, name, value);
  return value;
}

// A store is saved only while no other program of the system works on it.
void SaveLocked(TCfgEditor& editor, const char* busyText, const std::function<void()>& save) {
  if (!SaveUnderLock(editor, save)) MessageProc(-1, busyText, 4);
}

constexpr int kCompileErrorExitCode = 8;

// Stores compiled anew from their text files, then the configuration
// checked; 8 when a store did not compile or the check found an error.
int Compile(TCfgEditor& editor, const std::set<std::string>& startReports) {
  // Not written for a lock held by another task.
  if (const std::string cause = editor.HomeNotWritable(); !cause.empty()) {
    MessageProc(-1, "Fehler: " + cause + "; Stores nicht compiliert", 4);
    return kCompileErrorExitCode;
  }
  editor.CompileAll = true;
  editor.InitStatus = InitState::Ok;
  // The compiled stores are written only while no other program works on them.
  bool compiled = false;
  const TMessageProc print = MessageProc;
  MessageProc = [&](int code, const std::string& text, int level) {
    if (!startReports.count(text)) print(code, text, level);
  };
  const bool locked =
      SaveUnderLock(editor, [&] { compiled = editor.LoadStores() == InitState::Ok && !editor.StoresIncomplete; });
  MessageProc = print;
  if (!locked) {
    MessageProc(-1, "anderer Task aktiv, Stores nicht compiliert", 4);
    return kCompileErrorExitCode;
  }
  if (!compiled)
    MessageProc(-1, "Fehler: Stores nicht compiliert, die gespeicherten bleiben unverändert", 4);
  TConfigCheck check(editor);
  const int errors = check.Run() + (compiled ? 0 : 1);
  MessageProc(errors > 0 ? -1 : 0,
              "COMPILE: " + std::to_string(errors) + " Fehler, " + std::to_string(check.Warnings()) +
                  " Warnungen",
              4);
  return errors > 0 ? kCompileErrorExitCode : 0;
}

}  // namespace

int RunBatchMode(TCfgEditor& editor, const std::vector<std::string>& args,
                 const std::set<std::string>& startReports) {
  if (args.empty()) return 0;
  editor.WriteLog(LogKind::Begin, nullptr, nullptr, "TXRCFG");
  std::string joined;
  for (const std::string& arg : args) joined += arg;
  editor.WriteLog(LogKind::Comment, nullptr, nullptr, "Command Line Parameter: " + joined);

  const std::string word = znstring::STUPCASE(args.front());
  if (word == "MAILBOX") {
    if (editor.MailboxType != MailboxType::None) ExportToMailbox(editor.MailboxType, &editor, editor.AreaList.get());
  } else if (word == "STAT" || word == "LINKSTAT") {
    const bool links = word == "LINKSTAT";
    std::string groups = SwitchValue(args, "group");
    std::string file = SwitchValue(args, "file");
    if (groups.empty()) groups = "*";
    if (file.empty()) file = editor.HomeDir + (links ? "linkstat.lst" : "areastat.lst");
    if (links)
      editor.WriteLinkStatistics(groups.substr(0, 1), file);
    else
      editor.WriteEchoStatistics(groups, file);
  } else if (word == "RESETSTAT") {
    editor.ResetAreaStatistics();
    if (editor.AreaList)
      SaveLocked(editor, "anderer Task verwendet TXRAREA.INI",
                 [&] { editor.AreaList->SaveIni(editor.HomeDir + "txrarea.ini"); });
    editor.ResetLinkStatistics();
    if (editor.LinkList)
      SaveLocked(editor, "anderer Task verwendet TXRLINK.INI",
                 [&] { editor.LinkList->SaveIni(editor.HomeDir + "txrlink.ini"); });
    // The text files were written within the second the compiled stores
    // were loaded in; their times alone would not show them newer.
    SaveLocked(editor, "anderer Task aktiv, Stores nicht compiliert", [&] {
      editor.CompileAll = true;
      editor.LoadStores();
    });
  } else if (word == "COMPILE") {
    return Compile(editor, startReports);
  }
  return 0;
}

bool IsBatchWord(const std::string& text) {
  const std::string word = znstring::STUPCASE(text);
  return word == "MAILBOX" || word == "STAT" || word == "LINKSTAT" || word == "RESETSTAT" || word == "COMPILE";
}
