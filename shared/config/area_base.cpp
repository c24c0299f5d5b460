// The area's message base: where it lies, and writing messages into it. The
// base is opened (or created) on the first message and stays open for the
// next ones; it counts 5 files in the program's open-file budget until it is closed,
// because a base may hold that many files open.
#include <cctype>

#include "shared/config/area.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

namespace {

constexpr uint16_t kFilesPerBase = 5;

// The factory takes the letter in either case, and so does the area.
char BaseLetter(const TArea& area) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(area.Rec.BaseTyp)));
}

bool IsBoardBase(char letter) { return letter == 'H' || letter == 'E'; }

}  // namespace

std::string TArea::GetPath(BoardDirs boards) const {
  // The Hudson and Ezycom boards all lie in the one directory of their
  // format.
  const char letter = BaseLetter(*this);
  if (IsBoardBase(letter)) return std::string(letter == 'H' ? boards.Hudson : boards.Ezycom);
  return Rec.Path;
}

void TArea::CloseBase() {
  if (!Base) return;
  if (!CloseMsgBase(Base)) CloseFailed = true;
  OpenFileCount = OpenFileCount > kFilesPerBase ? OpenFileCount - kFilesPerBase : 0;
}

bool TArea::WriteMsg(TMemMsg& msg, BoardDirs boards) {
  const char letter = BaseLetter(*this);
  const std::string path = GetPath(boards);
  if (path.empty() || letter == 'P' || (IsBoardBase(letter) && Rec.Nr == 0)) return false;

  if (!Base) {
    if (DebugMode) MessageProc(0, "Open area " + Rec.Tag + " " + path, 4);
    Base = OpenOrCreateMsgBase(Rec.BaseTyp, path, Rec.Nr);
    if (!Base) {
      MessageProc(-1, "Error: open area " + Rec.Tag, 4);
      return false;
    }
    OpenFileCount += kFilesPerBase;
  }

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
  MessageProc(-1, "Error: write to area " + Rec.Tag, 4);
  // A failed write of gathered messages may lose those gathered before too;
  // a base that refused its lock took none of them.
  if (Base->GatherAppends && Base->Status != MsgBaseStatus::Locked) CloseFailed = true;
  if (Base->Status != MsgBaseStatus::Ok) CloseBase();
  return false;
}
