#include "shared/engine/scan/scan_lists.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/case_lookup.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/config/area.h"
#include "shared/config/area_letters.h"
#include "shared/config/language_table.h"
#include "shared/config/text_lines.h"
#include "shared/config/area_collection.h"
#include "shared/engine/scan/local_export.h"
#include "shared/engine/scan/scan_area.h"
#include "shared/engine/scan/scan_outlet.h"
#include "shared/engine/scan/scan_marks.h"
#include "shared/engine/scan/scan_selection.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/planted_file.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/znstring.h"

namespace {

constexpr int kHudsonHandles = 4;
constexpr char kHudsonDefect[] = "Error: Hudson Messagebase defekt";

bool IsEchoOrNetmail(const TArea& area) {
  const char kind = Upper(area.Rec.Typ);
  return kind == AreaKind::Echomail || kind == AreaKind::Netmail;
}

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// The list file, found in any case; empty when it is not there (reported in
// debug mode under the name the list is known by).
std::string ExistingList(const std::string& dir, const std::string& name, const std::string& shown) {
  const std::string path = platform::ResolvePath(dir + name);
  if (platform::PathExists(path)) return path;
  if (DebugMode) MessageProc(0, LangText(10) + " " + dir + shown, 1);
  return "";
}

// The first area of that base type using the board.
TArea* BoardArea(const TAreaCollection* areas, MsgBaseType baseTyp, uint16_t board) {
  if (!areas || board == 0) return nullptr;
  for (const auto& area : areas->Items)
    if (area->Rec.BaseTyp == baseTyp && area->Rec.Nr == board) return area.get();
  return nullptr;
}

// The JAM area stored under the base path a list names, in any case.
// Reads a list a mailbox program leaves in a folder of its own, which may
// be shared: a link or file another user put in the list's place is
// named, not read (what it leads to would be taken for areas to scan).
bool ReadList(const std::string& path, std::string& data) {
  if (platform::ReadWholeFileGuarded(path, data) == platform::kOsOk) return true;
  fileutil::ReportPlantedFile(path, "gelesen", false);
  return false;
}

TArea* JamAreaByPath(const TAreaCollection* areas, const std::string& path) {
  if (!areas || path.empty()) return nullptr;
  for (const auto& area : areas->Items)
    if (area->Rec.BaseTyp == MsgBaseType::Jam && znstring::STUPCASE(area->Rec.Path) == path)
      return area.get();
  return nullptr;
}

}  // namespace

void TListScan::ScanByLists() {
  MessageProc(0, LangText(1000) + " ECHOMAIL.JAM/ECHOTOSS.LOG", 4);
  ScanHudsonLists();

  // The JAM lists: a base path and a message number per line.
  struct JamList {
    const char* shown;
    const char* name;
    int unknownCode;
  };
  for (const JamList& list : {JamList{"ECHOMAIL.JAM", "echomail.jam", -1},
                              JamList{"NETMAIL.JAM", "NETMAIL.jam", 0}}) {
    const std::string dir = WithSlash(paths_.jamLog);
    MessageProc(0, LangText(1000) + dir + list.shown, 4);
    if (paths_.jamLog.empty()) continue;
    const std::string path = ExistingList(dir, list.name, list.shown);
    if (path.empty()) continue;
    std::string data;
    if (!ReadList(path, data)) continue;
    bool committed = true;
    for (const std::string& raw : LinesAtAnyBreak(data)) {
      const std::string line = znstring::STUPCASE(znstring::TRIM(raw));
      const size_t blank = line.find(' ');
      if (blank == 0 || blank == std::string::npos) continue;
      const std::string basePath = line.substr(0, blank);
      int32_t n = 0;
      if (!znstring::STR2LONG(znstring::TRIM(line.substr(blank + 1)), n)) continue;
      TArea* area = JamAreaByPath(areas_, basePath);
      if (!area) {
        MessageProc(list.unknownCode, "Area " + basePath + " " + LangText(1001), 4);
        continue;
      }
      if (IsEchoOrNetmail(*area)) committed = areaScan_.Scan(*area, n - 1, n + 1) && committed;
    }
    if (committed) platform::RemoveFile(path);
  }

  // The tag list.
  if (!paths_.echoTossLog.empty()) {
    MessageProc(0, LangText(1000) + paths_.echoTossLog, 4);
    const std::string path = platform::ResolvePath(paths_.echoTossLog);
    std::string data;
    if (platform::PathExists(path) && ReadList(path, data)) {
      bool committed = true;
      for (const std::string& raw : LinesAtAnyBreak(data)) {
        const std::string tag = znstring::TRIM(raw);
        if (tag.empty()) continue;
        TArea* area = outlet_.AreaOfTag(tag);
        if (!area || !IsEchoOrNetmail(*area)) {
          MessageProc(0, "Area " + tag + " " + LangText(1001), 4);
          continue;
        }
        committed = areaScan_.Scan(*area, 1, 134217727) && committed;
      }
      if (committed) platform::RemoveFile(path);
    }
  }

  // The Ezycom export flags: one byte per board; each flag is cleared once
  // its board is scanned.
  TArea* firstEzy = nullptr;
  if (areas_)
    for (const auto& area : areas_->Items)
      if (area->Rec.BaseTyp == MsgBaseType::Ezycom) {
        firstEzy = area.get();
        break;
      }
  if (!firstEzy) return;
  const std::string dir = WithSlash(firstEzy->Rec.Path.empty() ? paths_.ezyMsgBase : firstEzy->Rec.Path);
  const std::string path = ExistingList(dir, "msgexprt.bbs", "msgexprt.bbs");
  if (path.empty()) return;
  MessageProc(0, "lese Ezycom-Export File", 4);
  platform::File flags;
  std::string bytes;
  if (const int opened = flags.OpenGuarded(path, platform::OpenMode::kReadWrite); opened != platform::kOsOk) {
    fileutil::ReportPlantedFile(path, "gelesen", false);
    return;
  }
  if (flags.ReadRest(bytes) != platform::kOsOk) return;
  openFiles_.Hold(1);
  for (size_t i = 0; i < bytes.size() && i < 0xFFFF; ++i) {
    if (bytes[i] == 0) continue;
    TArea* area = BoardArea(areas_, MsgBaseType::Ezycom, static_cast<uint16_t>(i + 1));
    if (area && IsEchoOrNetmail(*area) && !areaScan_.Scan(*area, 1, 2147483647)) continue;
    const char zero = 0;
    if (flags.Seek(static_cast<int64_t>(i)) != platform::kOsOk || flags.Write(&zero, 1) != platform::kOsOk)
      break;
  }
  flags.Close();
  openFiles_.Release(1);
}

namespace {

// One message named by a Hudson list: exported when it belongs to a board
// of an area that can export and is new.
void ExportEchoMsg(TLocalExport& exporter, const TAreaCollection* areas, TMsgBase& base,
                   uint16_t recordNumber, TMemMsg& msg, TScanMarks& marks) {
  const int32_t number = static_cast<int32_t>(recordNumber) + 1;
  base.SetBoard(0);
  base.SeekMsg(number);
  if (!base.Found() || base.CurrentMsgNum() != number) return;
  MessageProc(0, LangText(270), 4);
  base.ReadMsg(&msg);
  if (base.Status != MsgBaseStatus::Ok) return;
  TArea* area = BoardArea(areas, MsgBaseType::Hudson, base.GetBoard());
  if (!area || !AreaHasReceivers(*area) || msg.IsDeletedOrScanned()) return;
  const TMsgHeader stored = msg.Header;
  msg.SetType(MsgTypeOfAreaKind(area->Rec.Typ));
  if (exporter.Export(*area, msg, true)) marks.Add(base, number, stored);
  if (marks.Due()) marks.Commit(base);
}

}  // namespace

void TListScan::ScanHudsonLists() {
  std::unique_ptr<TMsgBase> base;
  TMemMsg msg(msgBufSize_);
  const std::string dir = WithSlash(paths_.hmbPath);
  struct HudsonList {
    const char* shown;
    const char* name;
    const char* reportLine;
  };
  for (const HudsonList& list :
       {HudsonList{"ECHOMAIL.BBS", "echomail.bbs", kHudsonDefect},
        HudsonList{"NETMAIL.BBS", "netmail.bbs", "Fatal-Error: Hudson Messagebase defekt"}}) {
    MessageProc(0, LangText(1000) + dir + list.shown, 4);
    if (paths_.hmbPath.empty()) continue;
    const std::string path = ExistingList(dir, list.name, list.shown);
    if (path.empty()) continue;
    if (!base) {
      base = OpenMsgBase(MsgBaseType::Hudson, paths_.hmbPath, 0);
      if (!base) {
        outlet_.Report(list.reportLine);
        MessageProc(-1, kHudsonDefect, 255);
        return;
      }
      openFiles_.Hold(kHudsonHandles);
    }
    if (!msg.HasBuffer()) {
      MessageProc(-1, LangText(31), 255);
      break;
    }
    std::string data;
    if (!ReadList(path, data)) continue;
    // Hudson marks go through the base: no file of a message to hold open.
    std::unique_ptr<TScanMarks> marks = outlet_.NewMarks(0);
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
      const uint16_t record = static_cast<uint16_t>(static_cast<uint8_t>(data[i]) |
                                                    static_cast<uint8_t>(data[i + 1]) << 8);
      ExportEchoMsg(export_, areas_, *base, record, msg, *marks);
    }
    // The list goes only once what it named is out and marked.
    if (marks->Finish(*base)) platform::RemoveFile(path);
  }
  if (base) {
    CloseMsgBase(base);
    openFiles_.Release(kHudsonHandles);
  }
}
