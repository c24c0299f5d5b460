/*
 * Fills in what a locally written message needs before it leaves. LocalMsgAka picks the sending
 * address. CompleteLocalMsg then sets the origin and MSGID according to the area's CorrectAka
 * flag, and replaces or adds the TID line.
 */
#include "shared/engine/local_export.h"

#include "shared/config/area.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"

namespace {

constexpr std::string_view kMsgId = "\x01MSGID:";
constexpr std::string_view kTid = "\x01TID:";

// A MSGID kludge whose value is empty counts as missing.
bool HasMsgId(TMemMsg& msg) {
  std::string value;
  msg.GetKludge(kMsgId, value);
  return !value.empty();
}

}  // namespace

TNodeAddr LocalMsgAka(const TArea& area, const std::vector<TNodeAddr>& akas) {
  // With no area address and no akas, the area's zero address is returned unchanged.
  if (area.Rec.MainAka.Zone != 0 || akas.empty()) return area.Rec.MainAka;
  return akas.front();
}

std::string TidValue() { return ProgName + " " + ProgVersion; }

void CompleteLocalMsg(const TArea& area, const TNodeAddr& aka, TMemMsg& msg, TMsgIdSerials& serials) {
  if (area.TestFlag(AreaFlag::CorrectAka)) {
    if (msg.Header.OrigAddr != aka) {
      msg.SetOrig(aka);
      msg.SetMsgId(serials);
      if (DebugMode) MessageProc(0, "Aka in gescannter Msg überschrieben", 1);
    } else if (!HasMsgId(msg)) {
      msg.SetMsgId(serials);
      if (DebugMode) MessageProc(0, "lokale Msg ohne MsgID, ergaenzt", 1);
    }
  } else {
    if (msg.Header.OrigAddr.Zone == 0) msg.SetOrig(aka);
    if (!HasMsgId(msg)) msg.SetMsgId(serials);
  }
  msg.SetKludge(kTid, TidValue());
}
