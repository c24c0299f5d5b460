/*
 * TImportJob resolves the import file to its full path and reports it when it is missing, though
 * the job is built either way. Its destructor saves the area and link stores when changed, so
 * every path out of a derived importer writes them. FindOrAddLink and TakeGroupName are helpers
 * that add a link or group only when none exists.
 */
#include "programs/installer/import_job.h"

#include <memory>

#include "programs/installer/import_target.h"
#include "shared/config/group_record.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/fileio/file_util.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

TImportJob::TImportJob(const std::string& fileName, TImportTarget& config)
    : Config(config), FileName(znstring::FULLPATHNAME(fileName)) {
  if (!fileutil::FileExists(FileName)) {
    MessageProc(-1, "Datei " + FileName + " nicht gefunden", 255);
    Error = -1;
  }
}

TImportJob::~TImportJob() {
  Config.SaveAreasIfChanged();
  Config.SaveLinksIfChanged();
}

TLink& FindOrAddLink(TImportTarget& config, const TNodeAddr& addr) {
  if (TLink* link = config.FindLink(addr)) return *link;
  auto fresh = std::make_unique<TLink>();
  fresh->Rec.Address = addr;
  TLink& link = *fresh;
  // The reference is taken before ownership moves into the list; the object itself stays in place.
  config.Links.Insert(std::move(fresh));
  return link;
}

void TakeGroupName(TImportTarget& config, char letter, const std::string& name) {
  // An existing group keeps its description, and an empty name adds nothing.
  if (name.empty() || config.Groups.Find(letter)) return;
  GroupRecord group;
  group.Letter = letter;
  group.Desc = name;
  config.Groups.Insert(group);
}
