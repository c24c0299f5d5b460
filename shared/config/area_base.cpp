// The area's message base: where it lies, and writing messages into it. The
// base is opened (or created) on the first message and stays open for the
// next ones; it counts 5 files in the program's open-file budget until it is closed,
// because a base may hold that many files open.
#include <cctype>

#include "shared/config/area.h"
#include "shared/config/program_base.h"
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

std::string TArea::GetPath() const {
  // The Hudson and Ezycom boards all lie in the one directory the program
  // base is configured with; without a program base there is none.
  const char letter = BaseLetter(*this);
  if (IsBoardBase(letter)) {
    if (!BaseObject) return "";
    return letter == 'H' ? BaseObject->HMBPath : BaseObject->EzyMsgBase;
  }
  return Rec.Path;
}

bool TArea::WriteMsg(TMemMsg* msg) {
  if (!msg) {
    if (Base) {
      if (!CloseMsgBase(Base)) CloseFailed = true;
      OpenFileCount = OpenFileCount > kFilesPerBase ? OpenFileCount - kFilesPerBase : 0;
    }
    return false;
  }
  const char letter = BaseLetter(*this);
  const std::string path = GetPath();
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
  if (msg->HasBuffer()) {
    Base->ClearStatus();
    if (Base->WriteMsg(msg) == MsgBaseStatus::Ok && Base->Status == MsgBaseStatus::Ok) {
      Written = true;
      return true;
    }
  }
  MessageProc(-1, "Error: write to area " + Rec.Tag, 4);
  // A failed write of gathered messages may lose those gathered before too;
  // a base that refused its lock took none of them.
  if (Base->GatherAppends && Base->Status != MsgBaseStatus::Locked) CloseFailed = true;
  if (Base->Status != MsgBaseStatus::Ok) WriteMsg(nullptr);
  return false;
}
