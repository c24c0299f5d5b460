// Fuzz target: a *.MSG file and a lastread file of arbitrary bytes are read,
// the header rewritten and read again. Reading must never run past a buffer.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/msgbase/fido_msg_base.h"
#include "shared/msgbase/mem_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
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
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
