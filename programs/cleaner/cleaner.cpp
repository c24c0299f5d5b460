/*
 * TCleaner turns the command line into Args when it is built and decides whether the run has
 * anything to do. RunCommands then runs the command words in a fixed order, each walking the area
 * list. For every area, PACKALL, PACK and PACKONE open the base for its counts, close it, plan the
 * purge with PlanPurge, and hand the first kept number to PackJamSquish or PackFidoMsg. Failures
 * that leave an area undone go through ReportFailure, which sets the flag behind CommandFailed.
 * StopRequested, checked between areas, lets a key or signal end a command early.
 */
#include "programs/cleaner/cleaner.h"

#include "platform/abort_flag.h"
#include "platform/keyboard.h"
#include "shared/config/area.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/program_arguments.h"
#include "shared/msgbase/msgbase_factory.h"

// Args are parsed before InitStatus is looked at. ReplyChains exists only when Link is set,
// whether by the LINK word or by the /LINK switch.
TCleaner::TCleaner() : TTaskDriver(0) {
  Args = ParseCleanerArgs(ProgramArguments());
  if (Args.Link) ReplyChains = std::make_unique<TReplyChainCollection>();
  // Only an Ok start-up is turned into NoCommand, so an earlier start-up failure keeps its own
  // state.
  if (!Args.Unknown.empty() && InitStatus == InitState::Ok) {
    // A mistyped word in a cron line must not pass as a run that did nothing.
    MessageProc(-1, "unbekannter Befehl: " + Args.Unknown + "  (txrcln2 ? zeigt alle Befehle)", 4);
    InitStatus = InitState::NoCommand;
  }
  // For example, "/jam" alone sets no command word, so AnyCommand stays false and the run ends as
  // NoCommand even though nothing was unknown.
  if (!Args.AnyCommand && InitStatus == InitState::Ok) InitStatus = InitState::NoCommand;
}

TCleaner::~TCleaner() { ReplyChains.reset(); }

void TCleaner::ReportFailure(const std::string& text, int level) {
  MessageProc(-1, text, level);
  commandFailed_ = true;
}

// Any other format counts as not wanted, whatever the switches say.
bool TCleaner::FormatWanted(MsgBaseType baseType) const {
  switch (baseType) {
    case MsgBaseType::Jam: return Args.Jam;
    case MsgBaseType::Squish: return Args.Squish;
    case MsgBaseType::Hudson: return Args.Hmb;
    case MsgBaseType::FidoMsg: return Args.Msg;
    default: return false;
  }
}

// The abort flag is cleared once it has been seen, so the next command of the same run starts
// afresh instead of stopping at once.
bool TCleaner::StopRequested() {
  platform::PollEscapeKey();
  if (!platform::AbortRequested()) return false;
  platform::ClearAbort();
  MessageProc(0, "Abbruch durch Anwender", 4);
  return true;
}

void TCleaner::RunCommands() {
  // The pack commands link while they pack; LINK then need not run again.
  if (Args.Index) {
    CmdIndex();
    Args.Link = false;
  }
  if (Args.PackAll) {
    CmdPackAll();
    Args.Link = false;
  }
  if (Args.Pack) {
    CmdPack();
    Args.Link = false;
  }
  if (Args.PackOne) {
    CmdPackOne();
    Args.Link = false;
  }
  if (Args.Link) CmdLink();
}

// Writes one line per JAM area and opens no base.
void TCleaner::CmdIndex() {
  for (const auto& area : AreaList->Items)
    if (area->Rec.BaseTyp == MsgBaseType::Jam) MessageProc(-1, "INDEX in der Linux Version nicht verfügbar", 1);
}

// Builds an unopened base only to probe its files. A format NewMsgBase cannot make gives false, so
// the caller goes on to open it and reports the failure there.
bool TCleaner::NoBaseYet(MsgBaseType type, const std::string& path, uint16_t board) {
  std::unique_ptr<TMsgBase> base = NewMsgBase(type, path);
  if (!base) return false;
  base->SetBoard(board);
  return !base->Exists() && !base->PartlyExists();
}

// Only JAM, Squish and *.MSG are packed area by area; Hudson goes through PackHudson. Unlike
// CmdPack, there is no CheckBase and no test of plan.Pack, and a base that fails to open is passed
// over without an error line.
void TCleaner::PackArea(TArea* area, PackCommand command, bool announce) {
  const MsgBaseType type = area->Rec.BaseTyp.Type();
  if ((type != MsgBaseType::Jam && type != MsgBaseType::Squish && type != MsgBaseType::FidoMsg) ||
      !FormatWanted(type))
    return;
  auto base = OpenMsgBase(type, area->Rec.Path, area->Rec.Nr);
  if (!base) return;
  const PurgeLimits limits{area->Rec.MaxMsgs, area->Rec.MinMsgs, area->Rec.DaysOld};
  const PurgePlan plan =
      PlanPurge(command, limits, base->MsgCount(), base->LowMsgNum(), false);
  // The counts base is closed before the pack, which opens the base again on its own.
  CloseMsgBase(base);
  if (announce) {
    const char* kind = type == MsgBaseType::Jam      ? "pack JAM "
                       : type == MsgBaseType::Squish ? "pack Squish "
                                                     : "pack Fido MSG ";
    MessageProc(0, kind + area->Rec.Path, 4);
  }
  if (type == MsgBaseType::FidoMsg)
    PackFidoMsg(plan.KeepFrom, area);
  else
    PackJamSquish(plan.KeepFrom, area);
}

void TCleaner::CmdPackAll() {
  PackHudson();
  for (const auto& area : AreaList->Items) {
    PackArea(area.get(), PackCommand::PackAll, true);
    if (StopRequested()) return;
  }
}

void TCleaner::CmdPack() {
  // PACKALL has already packed every area, so PACK does nothing when both are given.
  if (Args.PackAll) return;
  PackHudson();
  for (const auto& item : AreaList->Items) {
    TArea* area = item.get();
    const MsgBaseType type = area->Rec.BaseTyp.Type();
    if ((type == MsgBaseType::Jam || type == MsgBaseType::Squish || type == MsgBaseType::FidoMsg) &&
        FormatWanted(type) && !NoBaseYet(type, area->Rec.Path, area->Rec.Nr)) {
      auto base = OpenMsgBase(type, area->Rec.Path, area->Rec.Nr);
      if (!base) {
        ReportFailure("Fehler beim Öffnen " + area->Rec.Path);
      } else {
        // A nonzero CheckBase result marks the base damaged, and PlanPurge receives that together
        // with the counts.
        const bool damaged = base->CheckBase() != 0;
        if (damaged)
          MessageProc(-1, "Base fehlerhaft (" + area->Rec.Tag + ").... Reorg-Lauf", 4);
        const PurgeLimits limits{area->Rec.MaxMsgs, area->Rec.MinMsgs, area->Rec.DaysOld};
        const PurgePlan plan =
            PlanPurge(PackCommand::Pack, limits, base->MsgCount(), base->LowMsgNum(), damaged);
        CloseMsgBase(base);
        if (plan.Pack) {
          MessageProc(1, area->Rec.Tag + " (" + area->Rec.Path + ")", 4);
          if (type == MsgBaseType::FidoMsg)
            PackFidoMsg(plan.KeepFrom, area);
          else
            PackJamSquish(plan.KeepFrom, area);
        }
      }
    }
    // Checked after every area, skipped ones included, so a key press ends the loop at the next
    // area.
    if (StopRequested()) return;
  }
}

void TCleaner::CmdPackOne() {
  // PackOneTag is already upper case. An unknown tag writes an error line but leaves
  // commandFailed_ unset.
  TArea* area = FindArea(Args.PackOneTag);
  if (!area) {
    MessageProc(-1, Args.PackOneTag + " nicht gefunden", 4);
    return;
  }
  MessageProc(2, "reorg " + Args.PackOneTag, 4);
  // No announce, since the reorg line above already names the tag.
  PackArea(area, PackCommand::PackOne, false);
}
