/*
 * Gives the ENDE-line name of five failure states; Ok, NoCommand, Locked and Fatal fall to the
 * default and give an empty name.
 */
#include "shared/config/init_state.h"

std::string InitStatusName(InitState status) {
  switch (status) {
    case InitState::UnzipError: return "UnZip Error";
    case InitState::PathError: return "Path Error";
    case InitState::MailerError: return "No Mailer Error";
    case InitState::NoNetmailFolder: return "No Netmail Folder";
    case InitState::NoLanguageFile: return "No Langueage File";
    default: return "";
  }
}
