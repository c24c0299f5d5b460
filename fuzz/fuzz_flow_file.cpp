// Fuzz target: a flow file of arbitrary bytes (the mailer writes and marks
// them too) is searched for a bundle, as the ZIP task does before it adds
// to a bundle or lists it anew.
//
// Input: the flow file's bytes.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/config/outbound_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  const std::string flo = dir / "00f00005.flo";
  platform::WriteWholeFile(flo, std::string_view(reinterpret_cast<const char*>(data), size));
  for (const char* bundle : {"/var/fido/out/00f00005.mo0", "00F00005.MO0", ""})
    FloListsFile(flo, bundle);
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
