#include "shared/engine/toss/toss.h"

#include <utility>

#include "platform/file_system.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/language_table.h"
#include "shared/config/link.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/datecache.h"

TToss::TToss(const TTossContext& context, std::function<void()> flushBuffered, TBatchSync::TSyncFn sync)
    : context_(context),
      commit_(context, std::move(flushBuffered), std::move(sync)),
      packets_(context, commit_.Progress()),
      echomail_(context, commit_) {}

bool TToss::TimeLimitReached() const {
  if (context_.maxTime == 0) return false;
  return zndate::SECOFDAY() > context_.runStart + static_cast<int32_t>(context_.maxTime) * 60;
}

bool TToss::DiskSpaceOk(const std::string& dir) const {
  if (dir.empty() || fileutil::EnoughDiskFree(dir, context_.minDiskSpace)) return true;
  MessageProc(-1, LangText(9) + " " + dir, 255);
  return false;
}

std::unique_ptr<TLink> TToss::MakeLocalSender() const {
  auto local = std::make_unique<TLink>();
  local->Rec.Sysop = "lokaler Absender";
  local->Rec.Address = context_.ownAkas.empty() ? NullAddr : context_.ownAkas.front();
  local->Rec.LinkFlags = LinkFlag::Active | LinkFlag::AutoCreate;
  local->Rec.Level = 65535;
  local->Rec.Group = "*";
  return local;
}

bool TToss::WriteImportLog() const {
  if (context_.importLog.empty()) return true;
  MessageProc(0, LangText(302) + " (" + context_.importLog + ")", 1);
  std::string text;
  if (context_.areas)
    for (const auto& area : context_.areas->Items)
      if (area->Written) text += area->Rec.Tag + "\n";
  return platform::WriteWholeFile(context_.importLog, text) == 0;
}
