// Fuzz target: an echomail text of arbitrary bytes gets its SEEN-BY and
// PATH lines completed for forwarding, as the toss does before it writes
// the message to the links of its area: the links' addresses and ours go
// into the SEEN-BY lines, which are wrapped anew, and ours onto the PATH.
//
// Input: one byte of area switches (bit 0 kill SEEN-BY, bit 1 kill PATH,
// bit 2 the message comes from the first link), then the message text.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "shared/config/area.h"
#include "shared/config/area_record.h"
#include "shared/config/link.h"
#include "shared/msgbase/mem_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t switches = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<std::unique_ptr<TLink>> links;
  TArea area;
  area.Rec.Tag = "FUZZ.ECHO";
  area.Rec.MainAka = {2, 240, 100, 0};
  area.SetFlag(AreaFlag::KillSeenBy, switches & 1);
  area.SetFlag(AreaFlag::KillPath, switches & 2);
  for (const TNodeAddr addr : {TNodeAddr{2, 240, 5, 0}, TNodeAddr{2, 241, 7, 0},
                               TNodeAddr{1, 1, 1, 3}, TNodeAddr{2, 240, 6, 0}}) {
    links.push_back(std::make_unique<TLink>());
    links.back()->Rec.Address = addr;
    area.Links.push_back(links.back().get());
  }
  const TLink* from = (switches & 4) ? links.front().get() : nullptr;

  TMemMsg msg;
  msg.Clear(MsgType::Echomail);
  msg.PutString(text);
  area.AddSeenBys(&msg, from);
  if (area.TestFlag(AreaFlag::KillPath))
    msg.RemoveAllKludges("\x01PATH:");
  else
    msg.AddPath(area.Rec.MainAka);
  msg.AnyPathAddr([](const TNodeAddr&, int) { return false; });
  return 0;
}
