#pragma once
// The packer setups: per archive type the command that unpacks and the
// command that packs, and the list character, for one column of the packer
// table (the commands this system runs, or the kept Windows ones), with the
// default packer directory. "~S~peichern" takes the column and writes
// txrzip.ini; the switch button asks whether to save, then opens the other
// column.
// Commands whose program cannot be found are reported, one box each; they
// stay in the table.
#include <memory>
#include <string>
#include <vector>

#include "shared/config/packer_table.h"
#include "ui/dialog.h"

class TConfigApp;
class TProgramBase;

struct TPackerForm {
  std::string packerPath;
  PackerRow row;
};

TPackerForm LoadPackerForm(const TProgramBase& config, PackerVariant variant);
void ApplyPackerForm(TProgramBase& config, PackerVariant variant, const TPackerForm& form);
// The first words of the commands whose program is found neither as given
// nor in the packer directory nor on the search path, in table order.
std::vector<std::string> MissingPackers(const TPackerForm& form, const std::string& searchPath);

std::unique_ptr<ui::TDialog> MakePackerDialog(PackerVariant variant, TPackerForm& form);

// The dialog of a column; "~P~acker" in the menu opens the one this system runs.
void PackerSetup(TConfigApp& app, PackerVariant variant);
