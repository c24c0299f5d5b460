// Packing of *.MSG areas: the files below the first kept number and those
// older than the age limit are erased and the others renamed to 1, 2, 3 ...
// in order. Every rename goes to a number no other file holds any longer, so
// a kill at any moment leaves a folder of complete messages, at worst with
// gaps. The folder is held meanwhile, so a scan never marks a file by a name
// another took. Then every user's record of the LASTREAD file follows the
// new numbers.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "programs/cleaner/base_hold.h"
#include "programs/cleaner/cleaner.h"
#include "programs/cleaner/lastread_update.h"
#include "shared/config/area.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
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

// Whether message n of the folder is older than the cutoff; a message
// that cannot be read is kept.
bool TooOld(TMsgBase& base, int32_t n, int32_t cutoff) {
  base.SeekMsg(n);
  if (!base.Found() || base.CurrentMsgNum() != n) return false;
  TMemMsg msg(0);
  if (base.ReadMsg(&msg) != MsgBaseStatus::Ok) return false;
  return !KeptByAge(WrittenDay(msg.Header.DateWritten), cutoff);
}

}  // namespace

void TCleaner::PackFidoMsg(int32_t keepFrom, TArea* area) {
  const int32_t cutoff = AgeCutoff(area->Rec.DaysOld, zndate::TODAY());
  if (!Args.Msg || area->Rec.BaseTyp != MsgBaseType::FidoMsg || (keepFrom <= 1 && cutoff == 0)) return;
  std::string dir = area->Rec.Path;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (cutoff == 0)
    MessageProc(3, "lösche " + std::to_string(keepFrom) + " Msgs in " + area->Rec.Tag, 2);
  else
    MessageProc(3, "lösche per Datum " + area->Rec.Tag, 2);
  MessageProc(2, "pack/renumber.. " + dir, 2);

  // A scan marks the files it read by their names: none is renamed under it.
  auto base = NewMsgBase(MsgBaseType::FidoMsg, area->Rec.Path);
  if (!base || !OpenAndHold(*base)) {
    ReportFailure("Fehler beim Packen " + dir + ", Area unverändert");
    return;
  }
  RenumberMap.Clear();
  int32_t c = 0;
  for (const NumberedFile& f : MessageFiles(dir)) {
    if (f.number < keepFrom || (cutoff != 0 && TooOld(*base, f.number, cutoff))) {
      platform::RemoveFile(dir + f.name);
      continue;
    }
    ++c;
    if (platform::RenamePath(dir + f.name, dir + std::to_string(c) + ".msg") != 0) {
      ReportFailure("Fehler beim Umbenennen " + dir + f.name);
      continue;
    }
    RenumberMap.AddMapEntry(f.number, c);
  }
  platform::SyncDirectoryOf(dir + "1.msg");
  CloseMsgBase(base);
  std::string old;
  if (platform::ReadWholeFile(dir + "lastread", old) != 0) return;
  MessageProc(3, " update Lastread", 4);
  if (platform::ReplaceFileAtomically(dir + "lastread", MapFidoMsgLastread(old, RenumberMap)) != 0)
    ReportFailure("Fehler beim Schreiben " + dir + "lastread");
}
