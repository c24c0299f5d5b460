#pragma once
// The directory dialogs of the Setup menu: "Tosser Directory Setup" (the
// netmail folder, work, message-base, log and list paths) and
// "Inbound/Outbound Directory Setup". On "~S~peichern" the paths are taken,
// the netmail folder is checked (and created when the user wants), the
// paths are checked; a path that is missing is reported and the user
// decides whether tavrix.ini is written anyway.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/msgbase/msg_base_type.h"
#include "ui/dialog.h"

class TConfigApp;
class TProgramBase;

struct TDirectoryForm {
  StoredBaseType netmailType = MsgBaseType::FidoMsg;
  std::string netmailPath;
  uint16_t defaultZone = 0;
  std::string sentArea;
  uint32_t copySent = 0;  // 1 when sent netmail is copied to the area
  std::string workPath, hmbPath, ezyMsgBase, jamLog, echoTossLog, importLog, logPath;
  uint16_t loglevel = 0;
};

TDirectoryForm LoadDirectoryForm(const TProgramBase& config);
void ApplyDirectoryForm(TProgramBase& config, const TDirectoryForm& form);
std::unique_ptr<ui::TDialog> MakeDirectoryDialog(TDirectoryForm& form);

// The six inbound and outbound directories, in the dialog's order.
std::vector<std::string> LoadInOutboundForm(const TProgramBase& config);
void ApplyInOutboundForm(TProgramBase& config, const std::vector<std::string>& form);
std::unique_ptr<ui::TDialog> MakeInOutboundDialog(std::vector<std::string>& form);

void DirectorySetup(TConfigApp& app);
void InOutboundSetup(TConfigApp& app);
