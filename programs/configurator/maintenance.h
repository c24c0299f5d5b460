#pragma once
// The commands of the configuration program that change many areas or
// links at once, without their windows: the global area settings, the
// global link settings, dropping areas without traffic or without orders
// (with the area-manager request and the notice to each link), and the
// imports of area descriptions and rule-file names.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "programs/configurator/user_prompt.h"
#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/link_collection.h"
#include "shared/config/main_config.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgid_serial.h"

// The global area settings as typed: '' leaves a value unchanged.
struct TGlobalAreaValues {
  std::string Groups = "*";
  std::string MaxMsgs, MinMsgs, DaysOld;
  char NewGroup = ' ';
  std::string MainAka, WriteLevel, ReadLevel, Origin;
  std::string AddLink, RemoveLink, Uplink;
  // A character above blank takes the flags as a whole.
  char TakeFlags = ' ';
  uint32_t Flags = 0;
};

// The global link settings of the pop-up menu.
enum class TGlobalLinkChoice { Level, UseAka, AddGroups, RemoveGroup, AddEcho };

// What the commands need of the configuration.
struct TMaintenanceContext {
  // Where the boards lie whose areas' files are erased.
  const TMainConfig& Settings;
  // The stores; nullptr when there is none.
  TAreaCollection* Areas;
  TLinkCollection* Links;
  // The group list, read when first asked for; nullptr when there is none.
  std::function<TGroupList*()> Groups;
  TMsgIdSerials& Serials;
  // The folder the area-manager requests go to; nullptr when it cannot be opened.
  std::function<TMsgBase*()> NetmailFolder;
  // Called before an area goes, so nothing keeps it.
  std::function<void(const TArea*)> Forget;
  // Notes a notice to the link at addr (SayErrCode) for the next run.
  std::function<void(const TNodeAddr& addr, int16_t code, const std::string& text)> SayErr;
};

class TMaintenance {
 public:
  TMaintenance(TMaintenanceContext context, TUserPrompt& prompt)
      : context_(std::move(context)), prompt_(prompt) {}

  // False (after an error box) while "Link hinzufügen" names a node that
  // is no link; nothing is changed then.
  bool CheckGlobalAreaValues(const TGlobalAreaValues& values);
  // Applies the values to every area of the selected groups.
  void ApplyGlobalAreaValues(const TGlobalAreaValues& values);

  // False when the value is not accepted for the choice (nothing changes).
  bool ApplyGlobalLinkChange(TGlobalLinkChoice choice, const std::string& groups,
                             const std::string& value);

  // Offers every echomail area of the groups that had no traffic for more
  // than two days; Yes drops it (request to each link's area manager and the
  // area-down notice), No keeps it, Cancel ends. The number of areas offered.
  int DropNoTrafficAreas(const std::string& groups, int32_t today);
  // Offers the areas of the groups that nobody ordered; Yes also erases
  // their message base. The number of areas offered.
  int DropZeroLinkAreas(const std::string& groups);

  // Sets the descriptions of the selected areas from an echo list (only
  // empty ones unless overwrite); control bytes are dropped. The number of
  // areas changed; -1 when the file cannot be read.
  int ImportAreaDescriptions(const std::string& groups, const std::string& listFile, bool overwrite);
  // Sets the rule files of the selected areas from a list of tag and file
  // name (tagFirst) or file name and tag; only a file of the directory is
  // taken, by its name alone. The number of areas changed; -1 when the list
  // cannot be read.
  int ImportRuleFileList(const std::string& groups, const std::string& listFile,
                         const std::string& ruleDir, bool tagFirst);

 private:
  // The area-manager request to every link of the area, the area-down
  // notice to every link but except; then the area leaves the store.
  void DropArea(TArea* area, const void* except);

  TLink* FindLink(const TNodeAddr& addr) const {
    return context_.Links ? context_.Links->FindLink(addr) : nullptr;
  }

  TMaintenanceContext context_;
  TUserPrompt& prompt_;
};
