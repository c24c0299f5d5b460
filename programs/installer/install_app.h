#pragma once
// TInstallApp: the installer's window program. It holds one configuration
// object for the whole run, so every step sees what the earlier ones took;
// each menu command asks for a directory or file and runs its step, and
// every report of a step lands in the log window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "programs/installer/console_line.h"
#include "shared/fileio/message_proc.h"
#include "ui/application.h"
#include "ui/log_window.h"

class TImportTarget;
class TProgramBase;

// The installer's MessageProc: the text goes to the log window as it is;
// code and level make no difference, and nothing goes to the log file.
void BroadcastStatus(int code, const std::string& text, int level);

class TInstallApp : public ui::TApplication {
 public:
  TInstallApp(ui::TScreen& screen, ui::TEventSource& events);
  // Saves the changed stores (through the configuration object's shutdown)
  // while the log window can still show what that reports.
  ~TInstallApp() override;

  void HandleEvent(ui::TEvent& event) override;
  // Asks for the command's directory or file and runs its step; nothing
  // without a configuration object.
  virtual void DoCommand(uint16_t command);

  // The steps. Dir ends in '/'; every step does nothing without a
  // configuration object.
  virtual void ImportRemoteAccess200(const std::string& dir);
  virtual void ImportRemoteAccess250(const std::string& dir);
  virtual void ImportProboard(const std::string& dir);
  virtual void ImportFrontdoor(const std::string& dir);
  virtual void ImportBinkley(const std::string& fileName);
  virtual void ImportXenia(const std::string& fileName);
  virtual void ImportFMail100(const std::string& dir);
  virtual void ImportFMail122(const std::string& dir);
  virtual void ImportFastEcho141(const std::string& dir);
  virtual void ImportFastEcho145(const std::string& dir);
  virtual void ImportFastEcho146(const std::string& dir);
  virtual void ImportImail(const std::string& dir);
  virtual void ImportGEcho(const std::string& dir);
  virtual void ImportEzycom110(const std::string& dir);
  virtual void ImportEzycom120(const std::string& dir);
  virtual void ImportEzycom148(const std::string& dir);
  virtual void ImportTMail(const std::string& fileName);
  virtual bool Install(const std::string& dir);

  // nullptr when it could not be built.
  std::unique_ptr<TProgramBase> Config;
  ui::TLogWindow* LogWindow = nullptr;

 private:
  // Runs a step on the parts of the configuration object; nothing without one.
  void OnTarget(const std::function<void(TImportTarget&)>& step);
  void ImportMailboxKind(uint16_t kind, const std::string& dir);
  // Runs the step of a command with the typed input.
  void RunStep(uint16_t command, const std::string& input);

  TMessageProc savedMessageProc_;
  TConsoleLineProc savedConsoleLine_;
};
