/*
 * Edits one column of the packer table in a dialog bound to a TPackerForm copy, then writes the
 * column back to the configuration and to the zip settings file. PackerSetup loops: it loads the
 * form for the current variant and runs the dialog. On Save it applies the form, reports each
 * command whose program is not found and saves under a lock. On the switch button it asks whether
 * to save, then reopens the dialog for the other variant. TextOf ties each variant to its texts
 * and to the variant the switch leads to.
 */
#include "programs/configurator/packer_dialog.h"

#include "platform/environment.h"
#include "platform/file_system.h"
#include "programs/configurator/config_app.h"
#include "programs/configurator/config_commands.h"
#include "programs/configurator/locked_save.h"
#include "programs/configurator/settings_dialog.h"
#include "shared/config/program_base.h"
#include "shared/fileio/archive_type.h"
#include "shared/fileio/file_paths.h"
#include "ui/bound_input_line.h"
#include "ui/button.h"
#include "ui/message_box.h"
#include "ui/static_text.h"

using namespace ui;

namespace {

// These are the texts for one variant; target is the variant the switch button opens.
struct VariantText {
  const char* title;
  const char* header;
  const char* switchButton;
  PackerVariant target;
  const char* saveQuestion;
};

const VariantText& TextOf(PackerVariant variant) {
  static const VariantText kTexts[] = {
      {"Linux Packer Setup", "Aufruf-Linux Entpacken          Aufruf-Linux Packen      List-Char",
       "~W~in-Packer", WinPackers, "Linux Packer Einstellungen Speichern"},
      {"Windows Packer Setup", "Aufruf-Win  Entpacken           Aufruf-Win  Packen       List-Char",
       "~L~inux-Packer", GenericPackers, "Windows Packer Einstellungen Speichern"},
  };
  // The table is indexed by the variant's value, so the rows must stay in the enum's order and
  // variant must name one of the two rows.
  return kTexts[variant];
}

std::string FirstWord(const std::string& command) {
  const size_t start = command.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  // Leading blanks are skipped. With no later blank, npos minus start still yields the rest of the
  // string; for example "  zip -9 %a" gives "zip".
  return command.substr(start, command.find(' ', start) - start);
}

bool ProgramFound(const std::string& word, const std::string& packerPath, const std::string& searchPath) {
  // A word containing a slash is checked as a path as it stands. Any other word is looked up in a
  // colon-joined list with the packer directory first, then the search path.
  if (word.find('/') != std::string::npos) return platform::PathExists(word);
  return !FindProgram(word, packerPath + ":" + searchPath).empty();
}

void SaveZipIni(TProgramBase& config) {
  // The write runs only if SaveUnderLock gets the lock, and a false result is reported as the file
  // being used by another task.
  if (!SaveUnderLock(config, [&] { config.WriteZipIni(); }))
    MessageBox("anderer Task verwendet TXRZIP.INI", mfError | mfOKButton);
}

}  // namespace

TPackerForm LoadPackerForm(const TProgramBase& config, PackerVariant variant) {
  return TPackerForm{config.PackerPath, config.PackerTable[variant]};
}

void ApplyPackerForm(TProgramBase& config, PackerVariant variant, const TPackerForm& form) {
  // A non-empty path gets a closing delimiter from AddBackslash, while an empty one stays empty.
  config.PackerPath = form.packerPath.empty() ? "" : fileutil::AddBackslash(form.packerPath);
  config.PackerTable[variant] = form.row;
}

std::vector<std::string> MissingPackers(const TPackerForm& form, const std::string& searchPath) {
  std::vector<std::string> missing;
  for (const PackerEntry& entry : form.row) {
    // Both commands of each entry are checked, extract first, so one entry can report two words.
    for (const std::string* command : {&entry.Extract, &entry.Add}) {
      const std::string word = FirstWord(*command);
      // An empty command is skipped, and a word missing in several commands is listed each time.
      if (!word.empty() && !ProgramFound(word, form.packerPath, searchPath)) missing.push_back(word);
    }
  }
  return missing;
}

std::unique_ptr<TDialog> MakePackerDialog(PackerVariant variant, TPackerForm& form) {
  const VariantText& text = TextOf(variant);
  auto dialog = SettingsDialog(TRect(3, 2, 77, 21), text.title, CfgHc::PackerSetup);
  TDialog& d = *dialog;
  // The fields are bound to members of form, so the dialog edits the caller's form in place and
  // form must outlive the dialog.
  AddField(d, 2, 2, 22, 67, "Default-Packer-Pfad",
           std::make_unique<TBoundInputLine>(TRect(), 79, form.packerPath, 80), CfgHc::PackerSetup)
      ->Select();
  d.Add(std::make_unique<TStaticText>(TRect(7, 4, 73, 5), text.header));
  for (size_t i = 0; i < PackerTypes; ++i) {
    const int y = 5 + static_cast<int>(i);
    PackerEntry& entry = form.row[i];
    // Rows start at archive type 1, so row i shows type i+1.
    d.Add(std::make_unique<TStaticText>(TRect(2, y, 6, y + 1), ArcTypeToName(static_cast<ArchiveType>(i + 1))));
    d.Add(std::make_unique<TBoundInputLine>(TRect(6, y, 37, y + 1), 250, entry.Extract, 256))->helpCtx =
        CfgHc::PackerSetup;
    d.Add(std::make_unique<TBoundInputLine>(TRect(38, y, 68, y + 1), 250, entry.Add, 256))->helpCtx =
        CfgHc::PackerSetup;
    d.Add(std::make_unique<TBoundInputLine>(TRect(68, y, 73, y + 1), 8, entry.ListSign, 9))->helpCtx =
        CfgHc::PackerListChar;
  }
  const int y = d.size.y - 3;
  AddSaveCancel(d, 5, y, 15);
  // The switch button returns cmYes, which PackerSetup treats as a switch to the other column.
  d.Add(std::make_unique<TButton>(TRect(38, y, 54, y + 2), text.switchButton, cmYes, bfNormal));
  return dialog;
}

void PackerSetup(TConfigApp& app, PackerVariant variant) {
  TCfgEditor& config = app.Editor();
  for (;;) {
    const VariantText& text = TextOf(variant);
    TPackerForm form = LoadPackerForm(config, variant);
    const uint16_t command = app.ExecuteDialog(MakePackerDialog(variant, form));
    if (command == cmCancel) return;
    // Save stores without asking; any other command that is not cancel asks first.
    const bool save =
        command == cmOK || MessageBox(text.saveQuestion, mfConfirmation | mfYesButton | mfNoButton) == cmYes;
    if (save) {
      ApplyPackerForm(config, variant, form);
      // Missing programs are only reported; the form is applied and saved regardless.
      for (const std::string& word : MissingPackers(form, platform::ProgramSearchPath()))
        MessageBox("Packer >" + word + "< nicht gefunden, bitte Pfad angeben\roder diesen Packereinstellung löschen",
                   mfError | mfOKButton);
      SaveZipIni(config);
    }
    // Otherwise the loop goes on with the other column, whose form is reloaded from the
    // configuration.
    if (command == cmOK) return;
    variant = text.target;
  }
}
