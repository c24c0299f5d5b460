/*
 * Edits the tosser's mailer and mailbox settings through a TMailerMailboxForm.
 * LoadMailerMailboxForm fills the form, and MakeMailerMailboxDialog binds its fields to radio
 * buttons and input lines. Only after cmOK does ApplyMailerMailboxForm copy the form back into the
 * configuration. Mailer buttons index kMailers, whose code goes into MailerType; mailbox buttons
 * index kMailboxes, and that index itself becomes MailboxType. Ezycom types get one more prompt
 * for the message-base path before tavrix.ini is saved.
 */
#include "programs/configurator/mailer_mailbox_dialog.h"

#include <array>

#include "programs/configurator/config_app.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/mailbox_dispatch.h"
#include "programs/configurator/settings_dialog.h"
#include "shared/config/program_base.h"
#include "shared/fileio/file_paths.h"
#include "ui/bound_cluster.h"
#include "ui/bound_input_line.h"
#include "ui/label.h"
#include "ui/message_box.h"

using namespace ui;

namespace {

struct MailerEntry {
  const char* name;
  uint16_t code;
};
// Button order is list order, while the stored value is the code, so TMail (0x102) is button 5 and
// Binkley (0x202) is button 2.
constexpr std::array<MailerEntry, 7> kMailers = {{{"Frontdoor", 0x100},
                                                  {"Intermail", 0x101},
                                                  {"Binkley", 0x202},
                                                  {"McMail", 0x203},
                                                  {"Xenia", 0x204},
                                                  {"TMail", 0x102},
                                                  {"TMail Binkleymode", 0x205}}};

// Entry n is MailboxType n; every type the export knows can be chosen.
const std::vector<std::string> kMailboxes = {
    "andere oder keine", "Remote Access 2.0x", "Proboard 2.00", "Proboard 2.12",
    "Ezycom 1.10",       "Maximus 3.0",        "Remote Access 2.50", "Ezycom 1.20",
    "Ezycom 1.48",       "Proboard 2.15",      "Concord 0.01G5",     "Telegade 3.10"};

// An unset directory stays empty instead of becoming a lone separator.
std::string WithSlashWhenSet(const std::string& path) { return path.empty() ? path : fileutil::AddBackslash(path); }

}  // namespace

bool IsEzycomMailbox(uint16_t mailboxType) {
  return mailboxType == MailboxType::Ezycom110 || mailboxType == MailboxType::Ezycom120 ||
         mailboxType == MailboxType::Ezycom148;
}

TMailerMailboxForm LoadMailerMailboxForm(const TProgramBase& config) {
  TMailerMailboxForm form;
  // There is no break, so the last entry with a matching code wins. With no match the form keeps 0
  // (Frontdoor); 0x204 gives 4 (Xenia).
  for (size_t i = 0; i < kMailers.size(); ++i)
    if (kMailers[i].code == config.MailerType) form.mailer = static_cast<int>(i);
  // The low byte picks one of the 12 names; 12 or more falls back to 0, "andere oder keine".
  const int mailbox = config.MailboxType & 0xFF;
  form.mailbox = mailbox < static_cast<int>(kMailboxes.size()) ? mailbox : 0;
  form.mailerPath = config.MailerPath;
  form.mailboxPath = config.MailBoxPath;
  form.semaphorePath = config.SemaphorePath;
  return form;
}

void ApplyMailerMailboxForm(TProgramBase& config, const TMailerMailboxForm& form) {
  config.MailerType = kMailers[static_cast<size_t>(form.mailer)].code;
  config.MailerPath = WithSlashWhenSet(form.mailerPath);
  // The chosen index is stored as the whole value, so any high byte MailboxType held before
  // becomes 0.
  config.MailboxType = static_cast<uint16_t>(form.mailbox);
  config.MailBoxPath = WithSlashWhenSet(form.mailboxPath);
  // Unlike the other two directories, the semaphore path is stored exactly as typed.
  config.SemaphorePath = form.semaphorePath;
}

std::unique_ptr<TDialog> MakeMailerMailboxDialog(TMailerMailboxForm& form) {
  auto dialog = SettingsDialog(TRect(4, 1, 70, 22), "Tosser Mailer/Mailbox-Setup", CfgHc::MailerMailbox);
  std::vector<std::string> mailers;
  for (const MailerEntry& m : kMailers) mailers.emplace_back(m.name);
  // The bound controls write their values into the caller's form, so the form must outlive the
  // dialog.
  auto* mailer = dialog->Add(std::make_unique<TBoundRadioButtons>(TRect(2, 2, 30, 9), mailers, form.mailer));
  mailer->helpCtx = CfgHc::MailerMailbox;
  dialog->Add(std::make_unique<TLabel>(TRect(2, 1, 12, 2), "~M~ailer", mailer));
  auto* mailbox = dialog->Add(std::make_unique<TBoundRadioButtons>(TRect(34, 2, 62, 14), kMailboxes, form.mailbox));
  dialog->Add(std::make_unique<TLabel>(TRect(34, 1, 44, 2), "Mail~B~ox", mailbox));
  AddField(*dialog, 14, 2, 25, 62, "Mailer-Verzeichnis",
           std::make_unique<TBoundInputLine>(TRect(), 79, form.mailerPath, 80), CfgHc::None);
  AddField(*dialog, 15, 2, 25, 62, "Mailbox-Verzeichnis",
           std::make_unique<TBoundInputLine>(TRect(), 79, form.mailboxPath, 80), CfgHc::None);
  AddField(*dialog, 16, 2, 25, 62, "Semaphore-Verzeichnis",
           std::make_unique<TBoundInputLine>(TRect(), 79, form.semaphorePath, 80), CfgHc::SemaphorePath);
  AddSaveCancel(*dialog, 10, dialog->size.y - 3, 20);
  // The dialog opens with focus on the mailer buttons.
  mailer->Select();
  return dialog;
}

void MailerMailboxDialog(TConfigApp& app) {
  TCfgEditor& config = app.Editor();
  TMailerMailboxForm form = LoadMailerMailboxForm(config);
  // On cancel nothing is applied and tavrix.ini is not written.
  if (app.ExecuteDialog(MakeMailerMailboxDialog(form)) != cmOK) return;
  ApplyMailerMailboxForm(config, form);
  if (IsEzycomMailbox(config.MailboxType)) {
    // The suggestion is built from MailBoxPath after Apply has given it its trailing separator;
    // with an empty MailBoxPath the suggestion is just "MSGBASE/".
    std::string msgBase = config.EzyMsgBase.empty() ? config.MailBoxPath + "MSGBASE/" : config.EzyMsgBase;
    // Cancelling this box keeps the old EzyMsgBase, but the other changes are still saved below.
    if (InputBox("Ezycom-Msgbase", "Pfadname", msgBase, 250) != cmCancel)
      config.EzyMsgBase = fileutil::AddBackslash(msgBase);
  }
  SaveMainIni(config);
}
