#pragma once
// The check of COMPILE: what in the configuration would lose mail, stop a
// run from cron or surprise the sysop, each finding on one line with the
// file and line it comes from where there is one.
//
// Errors: a section or key of a configuration file that no program reads
// (config_keys.h); tavrix.ini missing; an inbound, the netmail folder or an
// area's directory that is missing or not writable; an own, link or area
// address that does not parse completely; a blank or unknown base type or
// area kind; a path cut to its stored field; no area for bad messages; a
// relative path (cron starts programs in "/"); a duplicate link or area
// section; a Link= of an area that txrlink.ini does not hold; a line of
// txrroute.cfg that does not read whole or routes to no link; an outbound
// that cannot be written; a packer a link uses without an archiver, or whose
// archiver program is not found. Warnings: a link connected to an echo area
// without a packer (its echomail would wait in the outbound); an area
// directory not there yet; the archiver of a packer no link uses not found.
// A missing outbound is created and said so.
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
  void CheckSwitches(TIniFile& ini);
  void CheckOutbound();
  void CheckLinkFile();
  void CheckAreaFile();
  void CheckAreas();
  void CheckRouteFile();
  void CheckPackers();

  TProgramBase& base_;
  int errors_ = 0;
  int warnings_ = 0;
};
