// Fuzz target: an HTML export folder of arbitrary pages is walked forwards
// and backwards, every page read (into a large and a small buffer) and
// written again as a new page, one deleted, and the last-read words read and
// set. Reading must never run past what was read from a file.
//
// Input: three 16-bit little-endian lengths (lastread, page 1, page 12345),
// then those files' bytes, then the index page's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/msgbase/html_base.h"
#include "shared/msgbase/mem_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const size_t lastReadLength = fuzzinput::TakeLength(rest);
  const size_t firstLength = fuzzinput::TakeLength(rest);
  const size_t highLength = fuzzinput::TakeLength(rest);
  platform::WriteWholeFile(dir / "lastread", fuzzinput::Take(rest, lastReadLength));
  platform::WriteWholeFile(dir / "00000001.HTM", fuzzinput::Take(rest, firstLength));
  platform::WriteWholeFile(dir / "00012345.htm", fuzzinput::Take(rest, highLength));
  platform::WriteWholeFile(dir / "AREAIDX.HTM", rest);

  THtmlBase base;
  base.SetPath(dir.Path());
  if (base.Open() == 0) {
    for (uint16_t user : {0, 1, 7}) base.GetLastRead(user);
    TMemMsg msg;
    TMemMsg small(200);
    int walked = 0;
    for (base.SeekMsg(base.LowMsgNum()); base.Found() && walked < 10; base.SeekNext(), ++walked) {
      base.ReadMsg(&small);
      if (base.ReadMsg(&msg) == 0) base.WriteMsg(&msg);
    }
    for (walked = 0; base.Found() && walked < 5; base.SeekPrev(), ++walked) base.ReadMsg(&small);
    base.DeleteMsg(1);
    base.SetLastRead(1, 5);
    base.Close();
  }
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
