// Fuzz target: a Squish area of arbitrary bytes is walked, every message read
// (into a large and a small buffer), a header rewritten, a message appended
// (reusing a free frame when the free chain offers one), one deleted, and the
// base closed (which trims it to its maximum). Reading must never run past
// what was read from a file, and no chain may loop for ever.
//
// Input: two 16-bit little-endian lengths (index, lastread file), then those
// two files' bytes, then the data file's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/squish_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const size_t idxLength = fuzzinput::TakeLength(rest);
  const size_t lrdLength = fuzzinput::TakeLength(rest);
  platform::WriteWholeFile(dir / "area.sqi", fuzzinput::Take(rest, idxLength));
  platform::WriteWholeFile(dir / "area.sql", fuzzinput::Take(rest, lrdLength));
  platform::WriteWholeFile(dir / "area.sqd", rest);

  TSquishBase base;
  base.SetPath(dir / "area");
  base.MsgCount();
  if (base.Open() == 0) {
    for (uint16_t user : {0, 1, 7}) base.GetLastRead(user);
    TMemMsg msg;
    TMemMsg small(200);
    int32_t first = -1;
    int walked = 0;
    for (base.SeekMsg(base.LowMsgNum()); base.Found() && walked < 200; base.SeekNext(), ++walked) {
      if (first < 0) first = base.CurrentMsgNum();
      base.ReadMsg(&small);
      base.ReadMsg(&msg);
      base.GetReplyTo();
      base.HasAuditReq();
    }
    base.SeekPrev();
    base.LastMsgNum();
    if (first >= 0) {
      base.SeekMsg(first);
      if (base.ReadMsg(&msg) == 0) {
        base.RewriteHeader(first, msg.Header);
        base.WriteMsg(&msg);
      }
      base.DeleteMsg(first);
    }
    small.Clear(MsgType::Echomail);
    small.PutString("short text\r");
    base.WriteMsg(&small);
    base.SetAreaName("FUZZ");
    base.SetLastRead(1, 5);
    base.Close();
  }
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
