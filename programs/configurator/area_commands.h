#pragma once
// The commands of the area list without its window: deleting an area with
// the notices to its links, the duplicate-check cleanup and the erasing of
// its files; copying an area; connecting links; renumbering by the groups'
// start numbers; the mark criteria and the global edit of marked areas.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "programs/configurator/user_prompt.h"
#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/link_collection.h"
#include "shared/config/main_config.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgid_serial.h"

// The answers of one Del command, kept for every area it deletes.
struct TDeleteAnswers {
  bool Confirmed = false;
  bool Notify = false;
  bool EraseFiles = false;
};

// What deleting an area needs of the configuration.
struct TAreaDeletionContext {
  // Own addresses, the duplicate-check switch, the board directories and
  // the message buffer size.
  const TMainConfig& Settings;
  // Where the duplicate-check store lies, with its '/'.
  const std::string& HomeDir;
  // The area store: only its areas are told, cleaned up and erased.
  const TAreaCollection* Store;
  const TLinkCollection* Links;
  TMsgIdSerials& Serials;
  // The folder the notices go to; nullptr when it cannot be opened.
  std::function<TMsgBase*()> NetmailFolder;
  // Called before an area of the store goes, so nothing keeps it.
  std::function<void(const TArea*)> Forget;
};

class TAreaDeletion {
 public:
  TAreaDeletion(TAreaDeletionContext context, TUserPrompt& prompt)
      : context_(std::move(context)), prompt_(prompt) {}

  // Deletes area index of list. With ask the answers start anew and the
  // question names the area; without, the answers of an earlier area hold.
  // False when the command must stop (Cancel or Esc, a bad index); No
  // keeps the area and answers true. An area of another list than the
  // store only leaves that list.
  bool Delete(TAreaCollection& list, int index, bool ask, TDeleteAnswers& answers);

 private:
  bool AskQuestions(const TArea& area, bool onStore, bool ask, TDeleteAnswers& answers);
  void NotifyLinks(const TArea& area);

  TAreaDeletionContext context_;
  TUserPrompt& prompt_;
};

// A new area with the record of model: no traffic, statistics from today,
// and the same links when withLinks.
std::unique_ptr<TArea> CopyAreaForNew(const TArea& model, bool withLinks);

// Connects each link to the area; the number of new connections.
int ConnectLinks(TArea& area, const std::vector<TLink*>& links, const TLinkCollection& store);
// Connects every link of the store that may use the area's group.
int ConnectGroupLinks(TArea& area, const TLinkCollection& store);

// Gives the areas of each group with a start number consecutive numbers in
// tag order from that number on; an area that held a number given away
// takes the old number in exchange. Hudson and Ezycom areas keep theirs:
// their number is the board they are stored in. Areas without a number
// are left out.
void Renumber(TAreaCollection& areas, const TGroupList& groups);

// The criteria of the area list's mark menu.
enum class TAreaMark { Group, BaseType, Typ, ReadLevel, WriteLevel, MaxMsgs, NoTraffic, ZeroLink };
// Whether the area meets the criterion with the value typed for it; today
// is the day number the traffic criterion counts from.
bool AreaMatches(const TArea& area, TAreaMark kind, const std::string& value, int32_t today);

// The global edit of marked areas: the texts filled in ('' for unchanged)
// and the flags to set and to clear.
struct TMarkedAreaValues {
  std::string MaxMsgs, MinMsgs, DaysOld, WriteLevel, ReadLevel;
  char Group = ' ';
  std::string MainAka, Uplink, Origin;
  uint32_t FlagsSet = 0;
  uint32_t FlagsClear = 0;
};
void ApplyMarkedAreaEdit(TArea& area, const TMarkedAreaValues& values);
