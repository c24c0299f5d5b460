#pragma once
// "Tosser Mailer/Mailbox-Setup": the mailer whose outbound style the system
// follows, the bulletin-board program it exports its areas to, and their
// directories. On "~S~peichern" the choice is taken (directories get their
// trailing '/'); for an Ezycom mailbox the message-base directory is asked
// for as well; then tavrix.ini is written.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/dialog.h"

class TConfigApp;
class TProgramBase;

struct TMailerMailboxForm {
  int mailer = 0;   // index into the mailer entries
  int mailbox = 0;  // the MailboxType code
  std::string mailerPath, mailboxPath, semaphorePath;
};

// The form of the configuration: the mailer entry whose code is MailerType
// (the first when none is), the mailbox from the low byte of MailboxType.
TMailerMailboxForm LoadMailerMailboxForm(const TProgramBase& config);
// Takes the form into the configuration (not the Ezycom question).
void ApplyMailerMailboxForm(TProgramBase& config, const TMailerMailboxForm& form);
// Whether the mailbox code is one of the Ezycom versions.
bool IsEzycomMailbox(uint16_t mailboxType);

std::unique_ptr<ui::TDialog> MakeMailerMailboxDialog(TMailerMailboxForm& form);

void MailerMailboxDialog(TConfigApp& app);
