// The area's message base: where it lies, and writing messages into it. The
// base is opened (or created) on the first message and stays open for the
// next ones; it counts 5 files in the program's open-file budget until it is
// closed, because a base may hold that many files open. Messages gathered
// for a batch get tickets, so that the caller learns which of them a lost
// batch took with it.
#include "shared/config/area.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

namespace {

constexpr uint16_t kFilesPerBase = 5;

bool IsBoardBase(MsgBaseType type) { return type == MsgBaseType::Hudson || type == MsgBaseType::Ezycom; }

// Why a base held by another program's lock took nothing ('' path: not known).
std::string LockedText(const std::string& path) { return (path.empty() ? "Base" : "Base " + path) + " gesperrt"; }

}  // namespace

std::string TArea::GetPath(BoardDirs boards) const {
  // The Hudson and Ezycom boards all lie in the one directory of their
  // format.
  const MsgBaseType type = Rec.BaseTyp.Type();
  if (IsBoardBase(type)) return std::string(type == MsgBaseType::Hudson ? boards.Hudson : boards.Ezycom);
  return Rec.Path;
}

void TArea::CloseBase() {
  if (!Base) return;
  FlushGathered();
  if (!CloseMsgBase(Base)) CloseFailed = true;
  if (filesHeldIn_) filesHeldIn_->Release(kFilesPerBase);
  filesHeldIn_ = nullptr;
}

bool TArea::WriteMsg(TMemMsg& msg, BoardDirs boards, TOpenFileBudget& files) {
  return Write(msg, boards, files, false);
}

bool TArea::GatherMsg(TMemMsg& msg, BoardDirs boards, TOpenFileBudget& files, int64_t& ticket) {
  ticket = -1;
  if (!Write(msg, boards, files, true)) return false;
  if (Base && Base->GatheredMsgs() > 0) ticket = nextTicket_++;
  return true;
}

bool TArea::FlushGathered() {
  if (settledUpTo_ == nextTicket_) return true;
  const bool written = Base && Base->Flush() == MsgBaseStatus::Ok;
  if (!written) {
    lostBatches_.emplace_back(settledUpTo_, nextTicket_);
    if (Base) NoteRefusal("");
  }
  settledUpTo_ = nextTicket_;
  return written;
}

bool TArea::GatheredStored(int64_t ticket) {
  if (ticket >= settledUpTo_) FlushGathered();
  for (const auto& [first, end] : lostBatches_)
    if (ticket >= first && ticket < end) return false;
  return true;
}

bool TArea::Write(TMemMsg& msg, BoardDirs boards, TOpenFileBudget& files, bool gather) {
  WriteFailure.clear();
  refusedWhilePacked_ = false;
  const MsgBaseType type = Rec.BaseTyp.Type();
  const std::string path = GetPath(boards);
  if (path.empty() || type == MsgBaseType::Passthrough || (IsBoardBase(type) && Rec.Nr == 0)) {
    WriteFailure = "die Area speichert nichts (Basetyp " + BaseTypText() + ", ohne Pfad oder Boardnummer)";
    return false;
  }

  if (!Base) {
    if (DebugMode) MessageProc(0, "Open area " + Rec.Tag + " " + path, 4);
    uint16_t openStatus = MsgBaseStatus::Ok;
    Base = OpenOrCreateMsgBase(Rec.BaseTyp, path, Rec.Nr, &openStatus);
    if (!Base) {
      // A Squish base takes its lock on opening: the pack's lock refuses it there.
      refusedWhilePacked_ = openStatus == MsgBaseStatus::Locked;
      WriteFailure = type == MsgBaseType::Unknown ? "Basetyp " + BaseTypText() + " ist unbekannt"
                     : refusedWhilePacked_       ? LockedText(path)
                                                 : "Base " + path + " nicht zu oeffnen oder anzulegen";
      return false;
    }
    files.Hold(kFilesPerBase);
    filesHeldIn_ = &files;
  }
  // A message written at once goes behind the gathered ones.
  if (!gather) FlushGathered();
  Base->GatherAppends = gather;

  // A message without a text buffer is passed over by the base without a
  // word, and a status left from an earlier call must not decide this one:
  // only a message really written counts as written.
  if (msg.HasBuffer()) {
    Base->ClearStatus();
    if (Base->WriteMsg(&msg) == MsgBaseStatus::Ok && Base->Status == MsgBaseStatus::Ok) {
      Written = true;
      return true;
    }
  }
  NoteRefusal(path);
  if (Base->Status != MsgBaseStatus::Ok) CloseBase();
  return false;
}

void TArea::NoteRefusal(const std::string& path) {
  // Within its retries only the cleaner's pack holds a base's lock that long.
  refusedWhilePacked_ = Base->Status == MsgBaseStatus::Locked;
  const std::string base = path.empty() ? "Base" : "Base " + path;
  WriteFailure = refusedWhilePacked_
                     ? LockedText(path)
                     : base + " nimmt die Nachricht nicht an (Status " + std::to_string(Base->Status) +
                           (Base->Status == MsgBaseStatus::WriteError ? ": Schreibfehler oder Base voll" : "") + ")";
}

std::string TArea::BaseTypText() const {
  return Rec.BaseTyp.IsBlank() ? "leer" : std::string(1, Rec.BaseTyp.Letter());
}
