/*
 * Stores accepted echomail in area bases and gives new areas a base. Write routes each message:
 * passthrough areas end at once, a two-pass toss sends it to the toss buffer, and an area already
 * in refused_ does too. Otherwise the message is trimmed and written or gathered. Open bases are
 * closed whenever held handles plus kBaseHandles would exceed the limit. A first refusal, recorded
 * by KeepInTossBuffer, closes all bases and stays in refused_ until ReportRefusals or
 * SetStoringTossBuffer(true) clears it. CreateAreaBase picks the type, board number and a free
 * path from the area's group.
 */
#include "shared/engine/toss/area_writer.h"

#include "shared/config/area_collection.h"
#include "shared/config/area_letters.h"
#include "shared/config/language_table.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/area_base_name.h"
#include "shared/engine/report/status_screen.h"
#include "shared/engine/toss/groups_and_uplinks.h"
#include "shared/engine/toss/toss_buffer.h"
#include "shared/engine/toss/toss_notices.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Handles kept in reserve. Bases are closed when Held() + 5 would exceed maxFilesOpen.
constexpr int kBaseHandles = 5;
// Highest board numbers the two board types accept. A Hudson area numbered 201 falls back to
// passthrough.
constexpr uint16_t kHudsonBoards = 200;
constexpr uint16_t kEzycomBoards = 1536;
// Number of base names tried per new JAM, Squish or *.MSG area before giving up.
constexpr int kStemTries = 18;

// The types whose base lies under a path of the area's own.
bool IsFolderOrStemType(MsgBaseType type) {
  return type == MsgBaseType::Jam || type == MsgBaseType::Squish || type == MsgBaseType::FidoMsg;
}

}  // namespace

TAreaWriter::TAreaWriter(std::unique_ptr<TAreaCollection>& areas, const uint32_t& processorFlags,
                         const uint16_t& maxFilesOpen, TOpenFileBudget& openFiles, const std::string& hudsonDir,
                         const std::string& ezycomDir, TTossBuffer& tossBuffer, TGroupsAndUplinks& groups,
                         TOpenBase openBase, TTossNotices& notices)
    : areas_(areas),
      processorFlags_(processorFlags),
      maxFilesOpen_(maxFilesOpen),
      openFiles_(openFiles),
      hudsonDir_(hudsonDir),
      ezycomDir_(ezycomDir),
      tossBuffer_(tossBuffer),
      groups_(groups),
      openBase_(std::move(openBase)),
      notices_(notices) {}

// The excepted area's base stays open, so a close before writing keeps the target.
void TAreaWriter::CloseBases(const TArea* except) {
  if (areas_) areas_->CloseBases(except, 0, {hudsonDir_, ezycomDir_});
}

TAreaWriter::TResult TAreaWriter::Write(TArea& area, TMemMsg& msg, bool gather) {
  using Kind = TResult::Kind;
  using Cause = TResult::Cause;
  // The status row and LastMsgRcvd are updated even for passthrough areas and buffered messages.
  notices_.UpdateStatus(StatusRow::Area, static_cast<const TArea*>(&area));
  area.Rec.LastMsgRcvd = zndate::TODAY();
  if (area.Rec.BaseTyp == MsgBaseType::Passthrough) return {Kind::Passthrough, Cause::None, -1};
  // While TOSSII stores the buffer, storingTossBuffer_ lets messages reach their bases despite
  // TwoPassToss.
  if ((processorFlags_ & ProcessorFlag::TwoPassToss) && !storingTossBuffer_)
    return {tossBuffer_.Write(msg) ? Kind::InTossBuffer : Kind::Failed, Cause::TwoPassToss, -1};
  // A base that refused one message would refuse the rest as well, at a cost
  // per message: they wait with it.
  if (refused_.contains(area.Rec.Tag))
    return {KeepInTossBuffer(area, msg) ? Kind::InTossBuffer : Kind::Failed, Cause::BaseRefused, -1};
  // The closing happens before writing and spares this area, which needs its base open next.
  if (openFiles_.Held() + kBaseHandles > maxFilesOpen_) CloseBases(&area);
  // The AREA line only when it opens the text.
  std::string_view text = msg.TextView();
  // Only a leading "AREA:" line is deleted. The same text further down stays.
  if (text.rfind("AREA:", 0) == 0) {
    msg.SetCursor(0);
    msg.DeleteLine();
  }
  if (!area.TestFlag(AreaFlag::ImportSeenBy)) msg.RemoveAllKludges("SEEN-BY:");
  if (!area.TestFlag(AreaFlag::ImportPath)) msg.RemoveAllKludges("\x01PATH:");
  msg.SetAttr(MsgAttr::Scanned, true);
  msg.SetAttr(MsgAttr::Read, false);
  msg.SetReplyTo(0);
  msg.SetFirstReply(0);
  const BoardDirs boards{hudsonDir_, ezycomDir_};
  TResult result{Kind::Stored, Cause::None, -1};
  // GatherMsg sets a ticket of 0 or more when it holds the message for a batch, and the result
  // then turns Gathered. Otherwise it stays Stored.
  const bool written = gather ? area.GatherMsg(msg, boards, openFiles_, result.ticket) : area.WriteMsg(msg, boards, openFiles_);
  if (!written)
    return {KeepInTossBuffer(area, msg) ? Kind::InTossBuffer : Kind::Failed, Cause::BaseRefused, -1};
  if (result.ticket >= 0) result.kind = Kind::Gathered;
  notices_.NoteWrittenPath(area.GetPath(boards));
  ExitLevel |= ExitBit::Echomail;
  // Ezycom bases are closed after every message.
  if (area.Rec.BaseTyp == MsgBaseType::Ezycom) area.CloseBase();
  // Checked again after the write, because writing may have opened more files. This time no base
  // is spared.
  if (openFiles_.Held() + kBaseHandles > maxFilesOpen_) CloseBases(nullptr);
  return result;
}

bool TAreaWriter::CloseAll() {
  CloseBases(nullptr);
  return !NoteCloseFailures();
}

bool TAreaWriter::NoteCloseFailures() {
  // A failure to close is a message perhaps not stored: its packet stays.
  if (!areas_ || !areas_->TakeCloseFailures()) return false;
  notices_.NoteStoreFailure("");
  return true;
}

bool TAreaWriter::KeepInTossBuffer(TArea& area, TMemMsg& msg) {
  // try_emplace makes only the first refusal record a cause and close the area's base and all
  // others. Later messages only add to kept.
  const auto [refusal, first] = refused_.try_emplace(area.Rec.Tag);
  if (first) {
    // The default cause is used when the area gave no WriteFailure text.
    refusal->second.cause = area.WriteFailure.empty() ? "Batch nicht geschrieben" : area.WriteFailure;
    refusal->second.whilePacked = area.RefusedWhilePacked();
    area.CloseBase();
    CloseBases(nullptr);
  }
  // The buffer packet keeps the message's area, so TOSSII stores it there
  // and does not take it for a netmail.
  msg.SetArea(area.Rec.Tag);
  if (!tossBuffer_.Write(msg)) return false;
  // kept counts only messages the buffer accepted. An area whose buffered writes all failed has
  // kept 0 and is not reported.
  ++refusal->second.kept;
  return true;
}

bool TAreaWriter::ReportRefusals(const std::string& workPath) {
  bool reported = false;
  for (const auto& [tag, refusal] : refused_) {
    if (refusal.kept == 0) continue;
    // With kept 3 the line starts "3 Nachricht(en) warten in " plus workPath and "localpkt.*".
    // workPath is concatenated directly, so it must end in a separator.
    const std::string waiting = std::to_string(refusal.kept) + " Nachricht(en) warten in " + workPath + "localpkt.*, ";
    // The cleaner's pack is no fault: it ends soon and a later toss stores
    // the mail. Either way mail waits, which the exit code tells.
    if (refusal.whilePacked)
      MessageProc(0, "Area " + tag + " wird gerade gepackt: ihre Mail wartet und wird danach gespeichert (" + waiting +
                         refusal.cause + ")", 4);
    else
      MessageProc(-1, "Error: beim schreiben in " + tag + " -> LocalPKT: " + waiting + refusal.cause, 255);
    reported = true;
  }
  // Clearing lets the next message of each area try its base again.
  refused_.clear();
  if (reported) MarkMailLeftWaiting();
  return reported;
}

void TAreaWriter::CreateAreaBase(TArea& area) {
  // Only areas still numbered 0 with a group letter above a space are handled, so a second call
  // does nothing.
  if (area.Rec.Nr != 0 || area.Rec.Group <= ' ') return;
  const TGroupList* groups = groups_.Groups();
  if (!groups || groups->Count() == 0) {
    MessageProc(0, LangText(2802), 1);
    return;
  }
  const GroupRecord* group = groups_.GroupOf(area.Rec.Group);
  if (!group) return;
  if (DebugMode && group->StartArea == 0) MessageProc(0, LangText(2803), 1);
  const MsgBaseType type = group->AreaBaseTyp.Type();
  if (group->AreaBaseTyp.IsBlank()) {
    if (DebugMode) MessageProc(0, LangText(2804), 1);
    return;
  }
  // JAM, Squish and *.MSG need a group AreaPath of at least two characters.
  if (group->AreaPath.size() < 2 && IsFolderOrStemType(type)) {
    if (DebugMode) MessageProc(0, LangText(2805), 1);
    return;
  }
  // The search counts up from StartArea past numbers already used: with StartArea 10 and areas 10
  // and 11 present, the area gets 12. It stops at 65534.
  if (group->StartArea != 0) {
    uint32_t nr = group->StartArea;
    while (nr < 65534 && areas_) {
      bool used = false;
      for (const auto& other : areas_->Items)
        if (other->Rec.Nr == nr) used = true;
      if (!used) break;
      ++nr;
    }
    area.Rec.Nr = static_cast<uint16_t>(nr);
  }
  area.Modified = true;
  // A known type is stored by its upper-case letter; an unknown letter as the group has it.
  area.Rec.BaseTyp = type == MsgBaseType::Unknown ? group->AreaBaseTyp : StoredBaseType(type);
  // A group without an uplink leaves the one the caller gave.
  if (group->UpLink.Zone != 0) area.Rec.Uplink = group->UpLink;
  switch (type) {
    case MsgBaseType::Hudson:
    case MsgBaseType::Ezycom: {
      const bool hudson = type == MsgBaseType::Hudson;
      const uint16_t limit = hudson ? kHudsonBoards : kEzycomBoards;
      // Number 0 (no StartArea) or a number above the board limit makes the area passthrough.
      if (area.Rec.Nr == 0 || area.Rec.Nr > limit) {
        area.Rec.BaseTyp = MsgBaseType::Passthrough;
        MessageProc(-1, LangText(hudson ? 2806 : 2807), hudson ? 4 : 255);
      } else {
        // The base is opened or created and closed at once, so its files exist before any mail
        // arrives.
        auto base = OpenOrCreateMsgBase(type, area.GetPath({hudsonDir_, ezycomDir_}), area.Rec.Nr);
        CloseMsgBase(base);
      }
      break;
    }
    case MsgBaseType::Jam:
    case MsgBaseType::Squish:
    case MsgBaseType::FidoMsg: {
      // *.MSG areas get a folder of their own under the group's path too.
      std::string dir = group->AreaPath;
      // A separator is added so the name is joined under the group's path.
      if (!dir.empty() && dir.back() != '/') dir += '/';
      // The stem depends on the tag, the second of the day and the area count. Each try below
      // varies it through AreaBaseNameTry.
      const std::string stem = NewAreaStem(area.Rec.Tag, zndate::SECOFDAY(),
                                           static_cast<uint32_t>(areas_ ? areas_->Count() : 0));
      for (int attempt = 0; attempt < kStemTries; ++attempt) {
        area.Rec.Path = dir + AreaBaseNameTry(stem, attempt, zndate::SECOFDAY(), area.Rec.Nr);
        // A path counts as taken when a base already opens there, or when another area already
        // points to it.
        auto existing = openBase_(&area);
        const TArea* owner = FindAreaByPath(area.Rec.Path);
        const bool taken = existing != nullptr || (owner && owner != &area);
        CloseMsgBase(existing);
        if (!taken) {
          notices_.AddSysopReport("Autocreate: " + area.Rec.Path + "  " + area.Rec.Tag + "  " +
                                  StoredLetterOf(type));
          return;
        }
      }
      // After kStemTries taken names, the path is cleared and the area becomes passthrough.
      MessageProc(-1, "Autocreate von " + area.Rec.Tag + " fehlgeschlagen", 4);
      MessageProc(-1, "Basefiles " + area.Rec.Path + " bereits vorhanden", 4);
      area.Rec.Path.clear();
      area.Rec.BaseTyp = MsgBaseType::Passthrough;
      break;
    }
    default:
      break;
  }
}

TArea* TAreaWriter::FindAreaByPath(const std::string& path) {
  // Comparison is on the trimmed, upper-cased path against each JAM, Squish or *.MSG area's
  // upper-cased path.
  const std::string wanted = znstring::STUPCASE(znstring::TRIM(path));
  if (wanted.empty() || !areas_) return nullptr;
  for (const auto& area : areas_->Items) {
    if (IsFolderOrStemType(area->Rec.BaseTyp.Type()) &&
        znstring::STUPCASE(area->GetPath({hudsonDir_, ezycomDir_})) == wanted)
      return area.get();
  }
  return nullptr;
}

TArea* TAreaWriter::FindAreaByBoard(uint16_t board) {
  // Board 0 never matches. Only Hudson and Ezycom areas are searched, and the first with that
  // number is returned.
  if (board == 0 || !areas_) return nullptr;
  for (const auto& area : areas_->Items) {
    const MsgBaseType type = area->Rec.BaseTyp.Type();
    if ((type == MsgBaseType::Hudson || type == MsgBaseType::Ezycom) && area->Rec.Nr == board) return area.get();
  }
  return nullptr;
}
