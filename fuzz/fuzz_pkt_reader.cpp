// Fuzz target: a packet file of arbitrary bytes is opened, read to its end,
// then a message is appended to it and the result read again. Reading must
// never run past a buffer, and the appended message must come back as the
// last message of a well-formed packet; a packet that ends in a damaged
// message is refused and left as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"

namespace {

constexpr int kMaxMessages = 100000;
constexpr std::string_view kAppendedText = "appended\r";

// Reads every message the way the toss does: data behind the logical end is
// reported and skipped, anything else ends the packet.
int ReadAll(TPktBase& pkt, std::string* lastText) {
  TMemMsg msg;
  int read = 0;
  while (pkt.Found() && read < kMaxMessages) {
    if (pkt.ReadMsgInto(msg) != 0) break;
    ++read;
    if (lastText) *lastText = std::string(msg.TextView());
    if (pkt.Status == MsgBaseStatus::TrailingData) pkt.ClearStatus();
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  const std::string path = dir / "0000FACE.PKT";
  platform::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

  bool appendable = false;
  bool endsDamaged = false;
  {
    TPktBase pkt;
    pkt.SetPath(path);
    if (pkt.Open() == 0) {
      TNodeAddr a;
      pkt.GetOrig(a);
      pkt.GetDest(a);
      pkt.GetPassword();
      zndate::TDateTime16 dt;
      pkt.GetPacketDate(dt);
      appendable = pkt.PacketKind() != PktKind::Unknown;
      ReadAll(pkt, nullptr);
      endsDamaged = appendable && pkt.EndsInDamagedMsg();
    }
  }
  {
    TPktBase pkt;
    pkt.SetPath(path);
    pkt.Open();
    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.PutString(kAppendedText);
    const bool written = pkt.WriteMsg(&msg) == 0;
    const bool closed = pkt.Close() == 0;
    if (endsDamaged) {
      std::string after;
      platform::ReadWholeFile(path, after);
      if (written || after != std::string_view(reinterpret_cast<const char*>(data), size)) __builtin_trap();
    } else if (appendable && !(written && closed)) {
      __builtin_trap();
    }
  }
  if (appendable && !endsDamaged) {
    TPktBase pkt;
    pkt.SetPath(path);
    if (pkt.Open() != 0) __builtin_trap();
    std::string last;
    ReadAll(pkt, &last);
    if (last != kAppendedText || pkt.Status != 0 || pkt.IsCutShort()) __builtin_trap();
  }
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
