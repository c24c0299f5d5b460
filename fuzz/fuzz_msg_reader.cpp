// Fuzz target: a *.MSG file and a lastread file of arbitrary bytes are read,
// the header rewritten and read again. Reading must never run past a buffer.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/message_proc.h"
#include "shared/msgbase/fido_msg_base.h"
#include "shared/msgbase/mem_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::ScratchDirForTests dir;
  static const bool quiet = [] {
    MessageProc = [](int, const std::string&, int) {};
    return true;
  }();
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::WriteWholeFile(dir / "1.msg", bytes);
  platform::WriteWholeFile(dir / "lastread", bytes);

  TFidoMsgBase base;
  base.SetPath(dir.Path());
  if (base.Open() == 0) {
    for (uint16_t user : {0, 1, 7, 100}) base.GetLastRead(user);
    base.SeekMsg(1);
    TMemMsg small(200);
    base.ReadMsg(&small);
    base.SeekMsg(1);
    TMemMsg msg;
    if (base.Found() && base.ReadMsg(&msg) == 0) {
      base.RewriteHeader(1, msg.Header);
      base.SeekMsg(1);
      base.ReadMsg(&msg);
      base.WriteMsg(&msg);
    }
  }
  for (const platform::FileInfo& f : platform::ListDirectory(dir / "*.*")) {
    platform::RemoveFile(dir / f.name);
  }
  return 0;
}
