// Fuzz target: a JAM area of arbitrary bytes is walked, every message read
// (into a large and a small buffer), a header rewritten, a message deleted
// and one appended. Reading must never run past what was read from a file.
//
// Input: three 16-bit little-endian lengths (index, lastread, text file),
// then those three files' bytes, then the header file's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/msgbase/jam_base.h"
#include "shared/msgbase/mem_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const size_t idxLength = fuzzinput::TakeLength(rest);
  const size_t lrdLength = fuzzinput::TakeLength(rest);
  const size_t txtLength = fuzzinput::TakeLength(rest);
  platform::WriteWholeFile(dir / "area.jdx", fuzzinput::Take(rest, idxLength));
  platform::WriteWholeFile(dir / "area.jlr", fuzzinput::Take(rest, lrdLength));
  platform::WriteWholeFile(dir / "area.jdt", fuzzinput::Take(rest, txtLength));
  platform::WriteWholeFile(dir / "area.jhr", rest);

  TJamBase base;
  base.SetPath(dir / "area");
  base.CheckBase();
  if (base.Open() == 0) {
    for (uint16_t user : {0, 1, 7}) base.GetLastRead(user);
    TMemMsg msg;
    TMemMsg small(200);
    int32_t first = 0;
    int walked = 0;
    for (base.SeekMsg(base.LowMsgNum()); base.Found() && walked < 200; base.SeekNext(), ++walked) {
      if (first == 0) first = base.CurrentMsgNum();
      base.ReadMsg(&small);
      base.ReadMsg(&msg);
      base.GetReplyTo();
      base.GetNextReply();
    }
    base.SeekPrev();
    if (first != 0) {
      base.SeekMsg(first);
      if (base.ReadMsg(&msg) == 0) {
        base.RewriteHeader(first, msg.Header);
        base.WriteMsg(&msg);
      }
      base.DeleteMsg(first);
    }
    base.SetLastRead(1, 5);
    base.Close();
  }
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
