// Packing of *.MSG areas: the files below the first kept number are erased
// and the others renamed to 1, 2, 3 ... in order. Every rename goes to a
// number no other file holds any longer, so a kill at any moment leaves a
// folder of complete messages, at worst with gaps. The folder is held
// meanwhile, so a scan never marks a file by a name another took.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "programs/cleaner/base_hold.h"
#include "programs/cleaner/cleaner.h"
#include "shared/config/area.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/znstring.h"

namespace {

struct NumberedFile {
  int32_t number;
  std::string name;
};

std::vector<NumberedFile> MessageFiles(const std::string& dir) {
  std::vector<NumberedFile> files;
  for (const platform::FileInfo& f : platform::ListDirectory(dir + "*.MSG")) {
    if (!f.isRegular) continue;
    const std::string stem = f.name.substr(0, f.name.find('.'));
    if (stem.empty() || stem.size() > 9 ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    files.push_back({std::stoi(stem), f.name});
  }
  std::sort(files.begin(), files.end(),
            [](const NumberedFile& a, const NumberedFile& b) { return a.number < b.number; });
  return files;
}

}  // namespace

void TCleaner::PackFidoMsg(int32_t keepFrom, TArea* area) {
  if (!Args.Msg || area->Rec.BaseTyp != MsgBaseType::FidoMsg || keepFrom <= 1) return;
  std::string dir = area->Rec.Path;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  MessageProc(3, "lösche " + std::to_string(keepFrom) + " Msgs in " + area->Rec.Tag, 2);
  MessageProc(2, "pack/renumber.. " + dir, 2);

  // A scan marks the files it read by their names: none is renamed under it.
  auto base = NewMsgBase(MsgBaseType::FidoMsg, area->Rec.Path);
  if (!base || !OpenAndHold(*base)) {
    ReportFailure("Fehler beim Packen " + dir + ", Area unverändert");
    return;
  }
  const int32_t lastRead = base->GetLastRead(0);
  int32_t c = 0;
  for (const NumberedFile& f : MessageFiles(dir)) {
    if (f.number < keepFrom) {
      platform::RemoveFile(dir + f.name);
      continue;
    }
    ++c;
    const bool renamed = platform::RenamePath(dir + f.name, dir + std::to_string(c) + ".msg") == 0;
    if (!renamed) {
      ReportFailure("Fehler beim Umbenennen " + dir + f.name);
      continue;
    }
    if (f.number == lastRead) base->SetLastRead(0, c);
  }
  platform::SyncDirectoryOf(dir + "1.msg");
  CloseMsgBase(base);
}
