// Storing accepted echomail in its area's base, and giving new areas a base
// from their group's settings (named as area_base_name.h says).
#include "shared/config/area_letters.h"
#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/area_base_name.h"
#include "shared/engine/mail_engine.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Headroom of file handles kept free: once the held count plus five exceeds MaxFilesOpen, bases
// are closed.
constexpr int kBaseHandles = 5;
// The highest board numbers a Hudson ('H') and an Ezycom ('E') base accept.
constexpr uint16_t kHudsonBoards = 200;
constexpr uint16_t kEzycomBoards = 1536;
// Attempts 0 to 17: the stem, fifteen shortened names, then two names built from the time.
constexpr int kStemTries = 18;

}  // namespace

// A null area or message only closes all bases and records close failures. *gatherTicket starts at
// -1 and is set only when GatherMsg handles the message.
void TMailEngine::WriteToArea(TArea* area, TMemMsg* msg, int64_t* gatherTicket) {
  if (gatherTicket) *gatherTicket = -1;
  if (!area || !msg) {
    CloseAreaBases(nullptr, 0);
    NoteAreaCloseFailures();
    return;
  }
  UpdateStatus(StatusRow::Area, static_cast<const TArea*>(area));
  area->Rec.LastMsgRcvd = zndate::TODAY();
  // Passthrough areas store nothing; only the date of the last received message is updated.
  if (Upper(area->Rec.BaseTyp) == 'P') return;
  if (TestFlag(ProcessorFlag::TwoPassToss)) {
    WriteTossBuffer(msg);
    return;
  }
  // Bases are closed before the write when the handle headroom is gone.
  if (OpenFiles.Held() + kBaseHandles > MaxFilesOpen) CloseAreaBases(area, 0);
  // The AREA line only when it opens the text.
  std::string_view text = msg->TextView();
  if (text.rfind("AREA:", 0) == 0) {
    msg->SetCursor(0);
    msg->DeleteLine();
  }
  if (!area->TestFlag(AreaFlag::ImportSeenBy)) msg->RemoveAllKludges("SEEN-BY:");
  if (!area->TestFlag(AreaFlag::ImportPath)) msg->RemoveAllKludges("\x01PATH:");
  msg->SetAttr(MsgAttr::Scanned, true);
  msg->SetAttr(MsgAttr::Read, false);
  msg->SetReplyTo(0);
  msg->SetFirstReply(0);
  const bool written =
      gatherTicket ? area->GatherMsg(*msg, Boards(), OpenFiles, *gatherTicket) : area->WriteMsg(*msg, Boards(), OpenFiles);
  if (!written) {
    // A failed write keeps the message in the toss buffer, tagged with its area.
    KeepInTossBuffer(area, msg);
    return;
  }
  NoteWrittenPath(area->GetPath(Boards()));
  ExitLevel |= ExitBit::Echomail;
  // Ezycom bases are closed after each message written.
  if (Upper(area->Rec.BaseTyp) == 'E') area->CloseBase();
  if (OpenFiles.Held() + kBaseHandles > MaxFilesOpen) CloseAreaBases(nullptr, 0);
}

void TMailEngine::NoteAreaCloseFailures() {
  // A failure to close is a message perhaps not stored: its packet stays.
  if (AreaList && AreaList->TakeCloseFailures()) NoteStoreFailure();
}

// Returns the result of writing to the toss buffer; the area's base and all others are closed
// first.
bool TMailEngine::KeepInTossBuffer(TArea* area, TMemMsg* msg) {
  MessageProc(-1, "Error: beim schreiben in " + area->Rec.Tag + " -> LocalPKT", 255);
  area->CloseBase();
  CloseAreaBases(nullptr, 0);
  // The buffer packet keeps the message's area, so TOSSII stores it there
  // and does not take it for a netmail.
  msg->SetArea(area->Rec.Tag);
  return WriteTossBuffer(msg);
}

void TMailEngine::CreateAreaBase(TArea* area) {
  // Only areas without a board number and with a group letter above a space get a base; groups are
  // read on demand.
  if (!area || area->Rec.Nr != 0 || area->Rec.Group <= ' ') return;
  if (!GroupList) ReadGroupIni();
  if (!GroupList || GroupList->Count() == 0) {
    MessageProc(0, LangText(2802), 1);
    return;
  }
  const GroupRecord* group = GroupOf(area->Rec.Group);
  if (!group) return;
  if (DebugMode && group->StartArea == 0) MessageProc(0, LangText(2803), 1);
  const char type = Upper(group->AreaBaseTyp);
  if (type <= ' ') {
    if (DebugMode) MessageProc(0, LangText(2804), 1);
    return;
  }
  // JAM, Squish and *.MSG need a group path of at least two characters.
  if (group->AreaPath.size() < 2 && (type == 'J' || type == 'S' || type == 'N')) {
    if (DebugMode) MessageProc(0, LangText(2805), 1);
    return;
  }
  if (group->StartArea != 0) {
    // The first number from StartArea upward that no area uses; for example StartArea 10 with 10
    // and 11 in use gives 12. The search stops at 65534.
    uint32_t nr = group->StartArea;
    while (nr < 65534 && AreaList) {
      bool used = false;
      for (const auto& other : AreaList->Items)
        if (other->Rec.Nr == nr) used = true;
      if (!used) break;
      ++nr;
    }
    area->Rec.Nr = static_cast<uint16_t>(nr);
  }
  area->Modified = true;
  area->Rec.BaseTyp = type;
  // A group without an uplink leaves the one the caller gave.
  if (group->UpLink.Zone != 0) area->Rec.Uplink = group->UpLink;
  switch (type) {
    case 'H':
    case 'E': {
      const uint16_t limit = type == 'H' ? kHudsonBoards : kEzycomBoards;
      // Hudson and Ezycom need a number from 1 to their limit; otherwise the area falls back to
      // 'P' and the error is logged.
      if (area->Rec.Nr == 0 || area->Rec.Nr > limit) {
        area->Rec.BaseTyp = 'P';
        MessageProc(-1, LangText(type == 'H' ? 2806 : 2807), type == 'H' ? 4 : 255);
      } else {
        // Opening or creating and closing again leaves the base files in place.
        auto base = OpenOrCreateMsgBase(type, area->GetPath(Boards()), area->Rec.Nr);
        CloseMsgBase(base);
      }
      break;
    }
    case 'J':
    case 'S':
    case 'N': {
      // *.MSG areas get a folder of their own under the group's path too.
      std::string dir = group->AreaPath;
      if (!dir.empty() && dir.back() != '/') dir += '/';
      const std::string stem = NewAreaStem(area->Rec.Tag, zndate::SECOFDAY(),
                                           static_cast<uint32_t>(AreaList ? AreaList->Count() : 0));
      // A name is taken when a base opens at that path or another area already uses it; the first
      // free name is kept and reported.
      for (int attempt = 0; attempt < kStemTries; ++attempt) {
        area->Rec.Path = dir + AreaBaseNameTry(stem, attempt, zndate::SECOFDAY(), area->Rec.Nr);
        auto existing = OpenAreaBase(area);
        const TArea* owner = FindAreaByPath(area->Rec.Path);
        const bool taken = existing != nullptr || (owner && owner != area);
        CloseMsgBase(existing);
        if (!taken) {
          AddSysopReport("Autocreate: " + area->Rec.Path + "  " + area->Rec.Tag + "  " + type);
          return;
        }
      }
      MessageProc(-1, "Autocreate von " + area->Rec.Tag + " fehlgeschlagen", 4);
      MessageProc(-1, "Basefiles " + area->Rec.Path + " bereits vorhanden", 4);
      // After all tries the path is cleared and the area becomes passthrough.
      area->Rec.Path.clear();
      area->Rec.BaseTyp = 'P';
      break;
    }
    default:
      break;
  }
}

// Compares trimmed, upper-cased paths, and only against JAM, Squish and *.MSG areas.
TArea* TMailEngine::FindAreaByPath(const std::string& path) {
  const std::string wanted = znstring::STUPCASE(znstring::TRIM(path));
  if (wanted.empty() || !AreaList) return nullptr;
  for (const auto& area : AreaList->Items) {
    const char type = Upper(area->Rec.BaseTyp);
    if ((type == 'J' || type == 'S' || type == 'N') &&
        znstring::STUPCASE(area->GetPath(Boards())) == wanted)
      return area.get();
  }
  return nullptr;
}

TArea* TMailEngine::FindAreaByBoard(uint16_t board) {
  // Board 0 never matches, and only Hudson and Ezycom areas are searched.
  if (board == 0 || !AreaList) return nullptr;
  for (const auto& area : AreaList->Items) {
    const char type = Upper(area->Rec.BaseTyp);
    if ((type == 'H' || type == 'E') && area->Rec.Nr == board) return area.get();
  }
  return nullptr;
}
