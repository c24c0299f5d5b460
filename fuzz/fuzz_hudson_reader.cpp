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

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/msgbase/hudson_base.h"
#include "shared/msgbase/mem_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view boardByte = fuzzinput::Take(rest, 1);
  const uint16_t board = boardByte.empty() ? 1 : static_cast<uint8_t>(boardByte[0]);
  size_t lengths[5];
  for (size_t& length : lengths) length = fuzzinput::TakeLength(rest);
  const char* names[] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGHDR.BBS", "LastRead.Bbs"};
  for (int i = 0; i < 5; ++i) platform::WriteWholeFile(dir / names[i], fuzzinput::Take(rest, lengths[i]));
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
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
