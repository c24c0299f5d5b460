// Fuzz target: an inbound ARCmail bundle of arbitrary bytes is listed from
// its own headers (ZIP central directory, ARJ, ARC, LHA), as the unpack
// task does before any archiver runs. Listing must stay within the file and
// end on any input, however its headers chain.
//
// Input: the bundle's bytes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/engine/arcmail/archive_members.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  const std::string path = dir / "0000FFFE.MO0";
  platform::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<ArchiveMember> members;
  if (ListArchiveMembers(path, members) == MemberListing::Listed) {
    UnpackedSize(members);
    CollidingMemberName(members);
  }
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
