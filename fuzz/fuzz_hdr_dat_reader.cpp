// Fuzz target: a header and text base of arbitrary bytes is walked forwards
// and backwards, every message read (into a large and a small buffer), a
// header rewritten, a message deleted and one appended. Reading must never
// run past what was read from a file.
//
// Input: a 16-bit little-endian length of the text file, its bytes, then the
// header file's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/msgbase/hdr_dat_base.h"
#include "shared/msgbase/mem_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const size_t datLength = fuzzinput::TakeLength(rest);
  platform::WriteWholeFile(dir / "area.DAT", fuzzinput::Take(rest, datLength));
  platform::WriteWholeFile(dir / "area.HDR", rest);

  THdrDatBase base;
  base.SetPath(dir / "area");
  if (base.Open() == 0) {
    TMemMsg msg;
    TMemMsg small(200);
    int walked = 0;
    for (base.SeekMsg(base.LowMsgNum()); base.Found() && walked < 200; base.SeekNext(), ++walked) {
      base.ReadMsg(&small);
      base.ReadMsg(&msg);
      base.GetReplyTo();
      base.IsSent();
    }
    for (walked = 0; base.Found() && walked < 5; base.SeekPrev(), ++walked) base.ReadMsg(&small);
    base.SeekMsg(1);
    if (base.Found() && base.ReadMsg(&msg) == 0) {
      base.RewriteHeader(1, msg.Header);
      base.WriteMsg(&msg);
    }
    base.DeleteMsg(1);
    base.Close();
  }
  platform::RemoveFile(dir / "area.DAT");
  platform::RemoveFile(dir / "area.HDR");
  return 0;
}
