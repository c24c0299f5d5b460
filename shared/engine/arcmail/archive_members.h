#pragma once
// What an inbound ARCmail bundle says it holds, read from the archive's own
// headers before any archiver runs: the member names and their unpacked
// sizes. A bundle comes from outside, so the unpack (bundle_unpack.h) uses
// this to refuse a bundle that would unpack to far more than it is, or whose
// members would land on one file name (the archivers extract without
// directories); the pack (bundle_pack.h) reads which packets a bundle of
// its own already holds.
//
// Read are ZIP (its central directory), ARJ, ARC and LHA (header levels 0,
// 1 and 2); other types are not listed.
#include <cstdint>
#include <string>
#include <vector>

struct ArchiveMember {
  std::string name;  // as stored, with any directory part
  uint64_t size = 0;  // unpacked size the header declares
};

// Result of ListArchiveMembers.
enum class MemberListing {
  Listed,       // members holds every member
  OtherType,    // a type whose headers are not read here
  Damaged,      // the headers cannot be walked: the bundle is no archive of its type
};

MemberListing ListArchiveMembers(const std::string& path, std::vector<ArchiveMember>& members);

// The sum of the declared unpacked sizes.
uint64_t UnpackedSize(const std::vector<ArchiveMember>& members);

// The first name (without its directory, compared in any case) that two
// members share; '' when every member lands on a file of its own.
std::string CollidingMemberName(const std::vector<ArchiveMember>& members);
