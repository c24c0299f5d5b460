// Fuzz target: one board of an Ezycom base of arbitrary bytes is walked
// forwards and backwards, every message read (into a large and a small
// buffer), a header rewritten, a message deleted and one appended, and the
// last-read words read and set. Reading must never run past what was read
// from a file.
//
// Input: a board byte (board = byte + 1), two 16-bit little-endian lengths
// (text file, LastComb.Bbs), then those two files' bytes, then the header
// file's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/msgbase/ezycom_base.h"
#include "shared/msgbase/ezycom_format.h"
#include "shared/msgbase/mem_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view boardByte = fuzzinput::Take(rest, 1);
  const uint16_t board = static_cast<uint16_t>((boardByte.empty() ? 0 : static_cast<uint8_t>(boardByte[0])) + 1);
  const size_t txtLength = fuzzinput::TakeLength(rest);
  const size_t lastReadLength = fuzzinput::TakeLength(rest);
  const std::string boardDir = dir / ezycom::BoardDirectory(board);
  platform::MakeDirectories(boardDir);
  platform::WriteWholeFile(boardDir + ezycom::TextFileName(board), fuzzinput::Take(rest, txtLength));
  platform::WriteWholeFile(dir / "LastComb.Bbs", fuzzinput::Take(rest, lastReadLength));
  platform::WriteWholeFile(boardDir + ezycom::HeaderFileName(board), rest);

  TEzycomBase base;
  base.SetPath(dir.Path());
  base.SetBoard(board);
  if (base.Open() == 0) {
    for (uint16_t user : {0, 1, 7}) base.GetLastRead(user);
    TMemMsg msg;
    TMemMsg small(200);
    int walked = 0;
    for (base.SeekMsg(base.LowMsgNum()); base.Found() && walked < 200; base.SeekNext(), ++walked) {
      base.ReadMsg(&small);
      base.ReadMsg(&msg);
      base.GetReplyTo();
      base.IsMovedOrDeleted();
    }
    for (walked = 0; base.Found() && walked < 5; base.SeekPrev(), ++walked) base.ReadMsg(&small);
    base.SeekMsg(1);
    if (base.Found() && base.ReadMsg(&msg) == 0) {
      base.RewriteHeader(1, msg.Header);
      base.WriteMsg(&msg);
    }
    base.DeleteMsg(1);
    base.SetLastRead(1, 5);
    base.Close();
  }
  fuzzinput::RemoveFiles(boardDir);
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
