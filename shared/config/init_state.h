#pragma once
// The outcome of a program's start-up sequence (TProgramBase::InitStatus).
#include <cstdint>
#include <string>

// Numbered as the ENDE line of the log shows them.
enum class InitState : int16_t {
  Ok = 0,
  NoLanguageFile = -1,
  NoNetmailFolder = -5,
  // The cleaner's command line names no command.
  NoCommand = -9,
  MailerError = -16,
  PathError = -17,
  UnzipError = -19,
  Locked = -777,
  Fatal = -999,
};

// The name of a status as the ENDE line shows it; empty for other values.
std::string InitStatusName(InitState status);
