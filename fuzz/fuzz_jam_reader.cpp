// Fuzz target: a JAM area of arbitrary bytes is walked, every message read
// (into a large and a small buffer), a header rewritten, a message deleted
// and one appended. Reading must never run past what was read from a file.
//
// Input: three 16-bit little-endian lengths (index, lastread, text file),
// then those three files' bytes, then the header file's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/message_proc.h"
#include "shared/msgbase/jam_base.h"
#include "shared/msgbase/mem_msg.h"

namespace {

// The next `length` bytes of the input (fewer at its end).
std::string_view Take(std::string_view& rest, size_t length) {
  const std::string_view part = rest.substr(0, length);
  rest.remove_prefix(part.size());
  return part;
}

size_t TakeLength(std::string_view& rest) {
  const std::string_view two = Take(rest, 2);
  return two.size() < 2 ? 0 : static_cast<uint8_t>(two[0]) | static_cast<uint8_t>(two[1]) << 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::ScratchDirForTests dir;
  static const bool quiet = [] {
    MessageProc = [](int, const std::string&, int) {};
    return true;
  }();
  (void)quiet;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const size_t idxLength = TakeLength(rest);
  const size_t lrdLength = TakeLength(rest);
  const size_t txtLength = TakeLength(rest);
  platform::WriteWholeFile(dir / "area.jdx", Take(rest, idxLength));
  platform::WriteWholeFile(dir / "area.jlr", Take(rest, lrdLength));
  platform::WriteWholeFile(dir / "area.jdt", Take(rest, txtLength));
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
  for (const platform::FileInfo& f : platform::ListDirectory(dir / "*.*")) {
    platform::RemoveFile(dir / f.name);
  }
  return 0;
}
