// Fuzz target: a Hudson base of arbitrary bytes is walked on one board and on
// all boards, forwards and backwards, every message read (into a large and a
// small buffer), a header rewritten, a message appended and one deleted.
// Reading must never run past what was read from a file.
//
// Input: a board number byte, five 16-bit little-endian lengths (info,
// index, addressee index, header file, lastread file), then those five
// files' bytes, then the text file's bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/message_proc.h"
#include "shared/msgbase/hudson_base.h"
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
  const std::string_view boardByte = Take(rest, 1);
  const uint16_t board = boardByte.empty() ? 1 : static_cast<uint8_t>(boardByte[0]);
  size_t lengths[5];
  for (size_t& length : lengths) length = TakeLength(rest);
  const char* names[] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGHDR.BBS", "LastRead.Bbs"};
  for (int i = 0; i < 5; ++i) platform::WriteWholeFile(dir / names[i], Take(rest, lengths[i]));
  platform::WriteWholeFile(dir / "MSGTXT.BBS", rest);

  THudsonBase base;
  base.SetPath(dir.Path());
  base.SetBoard(board);
  base.MsgCount();
  if (base.Open() == 0) {
    for (uint16_t user : {0, 1, 7}) base.GetLastRead(user);
    std::array<uint16_t, hudson::kBoards> highest;
    base.HighestPerBoard(highest);
    TMemMsg msg;
    TMemMsg small(200);
    int32_t first = 0;
    for (uint16_t select : {board, uint16_t{0}}) {
      base.SetBoard(select);
      int walked = 0;
      for (base.SeekMsg(1); base.Found() && walked < 200; base.SeekNext(), ++walked) {
        if (first == 0) first = base.CurrentMsgNum();
        base.ReadMsg(&small);
        base.ReadMsg(&msg);
        base.GetReplyTo();
      }
      walked = 0;
      for (base.SeekMsg(base.HighMsgNum()); base.Found() && walked < 200; base.SeekPrev()) ++walked;
      base.LastMsgNum();
    }
    base.SetBoard(board);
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
