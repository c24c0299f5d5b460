#pragma once
// The check of COMPILE: what in the configuration would lose mail, stop a
// run from cron or surprise the sysop, each finding on one line with the
// file and line it comes from where there is one.
//
// Errors: tavrix.ini missing; an inbound, the netmail folder or an area's
// directory that is missing or not writable; an own, link or area address
// that does not parse completely; a path cut to its stored field; no area
// for bad messages; a relative path (cron starts programs in "/"); an
// option key of txrlink.ini whose value is "0" or "no" (any value switches
// an option on). Warnings: a link connected to an echo area without a
// packer (its echomail would wait in the outbound); an area directory not
// there yet. A missing outbound is created and said so.
#include <string>

class TProgramBase;
class TIniFile;

class TConfigCheck {
 public:
  explicit TConfigCheck(TProgramBase& base) : base_(base) {}

  // Runs every check on the loaded configuration and its text files; the
  // number of errors found.
  int Run();
  int Errors() const { return errors_; }
  int Warnings() const { return warnings_; }

 private:
  void Error(const std::string& where, const std::string& text);
  void Warning(const std::string& where, const std::string& text);

  void CheckMainConfig();
  void CheckDirectory(TIniFile& ini, const char* section, const char* key, bool required);
  void CheckAddresses(TIniFile& ini);
  void CheckOutbound();
  void CheckLinkFile();
  void CheckAreaFile();
  void CheckAreas();

  TProgramBase& base_;
  int errors_ = 0;
  int warnings_ = 0;
};
