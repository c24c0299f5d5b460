// The message base behind an area: opened on the first message written into
// the area and kept open until the area is told to close it or the program
// base closes bases to stay within its open-file budget.
#include <cctype>

#include "shared/config/area.h"
#include "shared/config/base_globals.h"
#include "shared/config/message_proc.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/msgbase_factory.h"

std::string HudsonBaseDir;
std::string EzycomBaseDir;

namespace {

constexpr uint16_t kHandlesPerBase = 5;

char BaseLetter(const TArea& area) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(area.Rec.BaseTyp)));
}

void ReleaseBase(TArea& area) {
  area.Base.reset();
  OpenFileCount = OpenFileCount > kHandlesPerBase ? OpenFileCount - kHandlesPerBase : 0;
}

}  // namespace

std::string TArea::GetPath() const {
  switch (BaseLetter(*this)) {
    case 'H': return HudsonBaseDir;
    case 'E': return EzycomBaseDir;
    default: return Rec.Path;
  }
}

bool TArea::WriteMsg(TMemMsg* msg) {
  if (!msg) {
    if (Base) {
      CloseMsgBase(Base);
      ReleaseBase(*this);
    }
    return false;
  }
  const char type = BaseLetter(*this);
  const std::string path = GetPath();
  if (path.empty() || type == 'P') return false;
  if ((type == 'H' || type == 'E') && Rec.Nr == 0) return false;
  if (!Base) {
    if (DebugMode) MessageProc(0, "Open area " + Rec.Tag + " " + path, 4);
    Base = OpenOrCreateMsgBase(type, path, Rec.Nr);
    if (!Base) {
      MessageProc(-1, "Error: open area " + Rec.Tag, 4);
      return false;
    }
    OpenFileCount += kHandlesPerBase;
  }
  if (Base->WriteMsg(msg) == 0 && Base->Status == MsgBaseStatus::Ok) {
    Written = true;
    return true;
  }
  MessageProc(-1, "Error: write to area " + Rec.Tag, 4);
  if (Base->Status != MsgBaseStatus::Ok) {
    CloseMsgBase(Base);
    ReleaseBase(*this);
  }
  return false;
}
