#include "programs/installer/import_job.h"

#include <memory>

#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/program_base.h"
#include "shared/fileio/file_util.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

TImportJob::TImportJob(const std::string& fileName, TProgramBase& config)
    : Config(config), FileName(znstring::FULLPATHNAME(fileName)) {
  if (!fileutil::FileExists(FileName)) {
    MessageProc(-1, "Datei " + FileName + " nicht gefunden", 255);
    Error = -1;
  }
}

TImportJob::~TImportJob() {
  if (Config.AreaList && Config.AreaList->IsModified())
    Config.AreaList->SaveIni(Config.HomeDir + "txrarea.ini");
  if (Config.LinkList && Config.LinkList->IsModified())
    Config.LinkList->SaveIni(Config.HomeDir + "txrlink.ini");
}

TLink& FindOrAddLink(TProgramBase& config, const TNodeAddr& addr) {
  if (TLink* link = config.FindLink(addr)) return *link;
  auto fresh = std::make_unique<TLink>();
  fresh->Rec.Address = addr;
  TLink& link = *fresh;
  config.LinkList->Insert(std::move(fresh));
  return link;
}

void TakeGroupName(TProgramBase& config, char letter, const std::string& name) {
  if (name.empty() || !config.GroupList || config.GroupList->Find(letter)) return;
  GroupRecord group;
  group.Letter = letter;
  group.Desc = name;
  config.GroupList->Insert(group);
}
