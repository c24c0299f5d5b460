/*
 * Lists the members of a ZIP, ARJ, ARC or LHA archive by walking the archive's own headers,
 * without running an archiver. ArchiveFile opens the file once and hands out byte ranges clamped
 * to its end. Each walker reads headers from those ranges with bytes::Reader and appends each
 * member's name and declared unpacked size to the caller's vector, returning Damaged at the first
 * header that does not fit. ListArchiveMembers picks the walker by DetectArchive and empties the
 * vector on any result but Listed. UnpackedSize and CollidingMemberName work only on the resulting
 * list.
 */
#include "shared/engine/arcmail/archive_members.h"

#include <algorithm>
#include <set>

#include "platform/byte_codec.h"
#include "platform/file.h"
#include "shared/fileio/archive_type.h"
#include "support/znlib/znstring.h"

namespace {

// Longest header the walkers read in one piece; more is damage.
constexpr size_t kMaxHeader = 4096;
// Bytes at the end of a ZIP that may hold its end record (record and comment).
constexpr size_t kZipTailSearch = 22 + 65535;

// A read-only view of one archive file; size_ stays -1 when Open fails, and Ok() reports that to
// the caller.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path) {
    if (file_.Open(path, platform::OpenMode::kRead) == 0) size_ = file_.Size();
  }
  bool Ok() const { return size_ >= 0; }
  uint64_t Size() const { return static_cast<uint64_t>(size_); }
  // `count` bytes from `offset`; fewer only at the end of the file.
  std::vector<uint8_t> At(uint64_t offset, size_t count) {
    std::vector<uint8_t> data;
    if (offset >= Size()) return data;
    // Clamped so a read near the end returns what is there: in a 100-byte file, At(90, 29) asks
    // for 10 bytes.
    count = static_cast<size_t>(std::min<uint64_t>(count, Size() - offset));
    data.resize(count);
    size_t done = 0;
    // A failed seek or read gives an empty vector rather than a buffer of unread bytes.
    if (file_.Seek(static_cast<int64_t>(offset)) != 0 || file_.Read(data.data(), count, done) != 0)
      done = 0;
    data.resize(done);
    return data;
  }

 private:
  platform::File file_;
  int64_t size_ = -1;
};

// The central directory, found through the end record.
MemberListing ListZip(ArchiveFile& f, std::vector<ArchiveMember>& out) {
  // The window covers the 22-byte end record plus the longest comment; a smaller file is searched
  // whole from offset 0.
  const uint64_t tailStart = f.Size() > kZipTailSearch ? f.Size() - kZipTailSearch : 0;
  const std::vector<uint8_t> tail = f.At(tailStart, kZipTailSearch);
  size_t end = std::string::npos;
  // Scans backwards so the last signature wins. The first i is tail.size() - 22, so a whole
  // 22-byte record follows any match and the i + 3 reads stay in bounds. A tail shorter than 22
  // bytes runs no iteration and ends as Damaged.
  for (size_t i = tail.size() >= 22 ? tail.size() - 22 + 1 : 0; i-- > 0;) {
    if (tail[i] == 'P' && tail[i + 1] == 'K' && tail[i + 2] == 5 && tail[i + 3] == 6) {
      end = i;
      break;
    }
  }
  if (end == std::string::npos) return MemberListing::Damaged;
  bytes::Reader eocd(tail.data() + end, tail.size() - end);
  // Skips the signature, both disk numbers and the per-disk entry count, so entries is the total
  // count.
  eocd.skip(10);
  const uint16_t entries = eocd.u16();
  const uint32_t dirSize = eocd.u32();
  const uint32_t dirOffset = eocd.u32();
  if (static_cast<uint64_t>(dirOffset) + dirSize > f.Size()) return MemberListing::Damaged;
  const std::vector<uint8_t> dir = f.At(dirOffset, dirSize);
  bytes::Reader r(dir);
  for (uint16_t n = 0; n < entries; ++n) {
    if (r.u32() != 0x02014B50) return MemberListing::Damaged;
    r.skip(20);
    uint64_t size = r.u32();
    const uint16_t nameLength = r.u16();
    const uint16_t extraLength = r.u16();
    const uint16_t commentLength = r.u16();
    r.skip(12);
    std::string name = r.raw(nameLength);
    const std::string extraBytes = r.raw(extraLength);
    bytes::Reader extra(extraBytes);
    r.skip(commentLength);
    // One ok() check after all reads of the record catches a name, extra block or comment running
    // past the directory.
    if (!r.ok()) return MemberListing::Damaged;
    // A size too large for the field stands in the 64-bit extra block.
    while (size == 0xFFFFFFFF && extra.remaining() >= 4) {
      // Each extra block is an id word and a length word; block 1 with at least 8 bytes holds the
      // 64-bit unpacked size first.
      const uint16_t id = extra.u16();
      const uint16_t length = extra.u16();
      if (id == 1 && length >= 8) size = static_cast<uint64_t>(extra.u32()) | static_cast<uint64_t>(extra.u32()) << 32;
      else extra.skip(length);
    }
    if (!name.empty() && name.back() == '/') continue;  // a directory
    out.push_back({std::move(name), size});
  }
  return MemberListing::Listed;
}

MemberListing ListArj(ArchiveFile& f, std::vector<ArchiveMember>& out) {
  constexpr uint8_t kMainHeader = 2, kDirectory = 3, kVolumeLabel = 4;
  uint64_t pos = 0;
  for (bool first = true;; first = false) {
    const std::vector<uint8_t> headBytes = f.At(pos, 4);
    bytes::Reader head(headBytes);
    if (head.u16() != 0xEA60) return MemberListing::Damaged;
    const uint16_t basicSize = head.u16();
    if (!head.ok()) return MemberListing::Damaged;
    // A zero basic size is the end mark; if the very first header has it, there is no archive.
    if (basicSize == 0) return first ? MemberListing::Damaged : MemberListing::Listed;
    if (basicSize > kMaxHeader) return MemberListing::Damaged;
    const std::vector<uint8_t> basic = f.At(pos + 4, basicSize);
    if (basic.size() != basicSize) return MemberListing::Damaged;
    bytes::Reader b(basic);
    // The name starts at the offset given by the first byte, past the fixed fields read at bytes
    // 6, 12 and 16.
    const uint8_t firstSize = b.u8();
    b.seek(6);
    const uint8_t fileType = b.u8();
    b.seek(12);
    const uint32_t compressed = b.u32();
    const uint32_t original = b.u32();
    b.seek(firstSize);
    std::string name = b.cstring(basicSize);
    if (!b.ok()) return MemberListing::Damaged;
    pos += 4 + basicSize + 4;  // the header and its CRC
    // Extended headers: a size word each, 0 ends them.
    for (;;) {
      const std::vector<uint8_t> extBytes = f.At(pos, 2);
      bytes::Reader ext(extBytes);
      const uint16_t size = ext.u16();
      if (!ext.ok()) return MemberListing::Damaged;
      pos += 2;
      if (size == 0) break;
      // Each extended header is its size bytes plus a 4-byte CRC: size 10 moves pos by 2 + 10 + 4
      // = 16.
      pos += size + 4;
    }
    if (first) continue;  // the archive's own header carries no data
    pos += compressed;
    if (pos > f.Size()) return MemberListing::Damaged;
    if (fileType != kMainHeader && fileType != kDirectory && fileType != kVolumeLabel)
      out.push_back({std::move(name), original});
  }
}

MemberListing ListArc(ArchiveFile& f, std::vector<ArchiveMember>& out) {
  constexpr uint8_t kOldMethod = 1;  // its header lacks the unpacked size
  uint64_t pos = 0;
  for (;;) {
    // Reaching the exact file end without an end mark is accepted only after at least one member,
    // so an empty file is Damaged.
    if (pos == f.Size()) return out.empty() ? MemberListing::Damaged : MemberListing::Listed;
    const std::vector<uint8_t> headerBytes = f.At(pos, 29);
    bytes::Reader h(headerBytes);
    if (h.u8() != 0x1A) return MemberListing::Damaged;
    const uint8_t method = h.u8();
    if (!h.ok()) return MemberListing::Damaged;
    if (method == 0) return MemberListing::Listed;
    std::string name = h.zstring(13);
    const uint32_t compressed = h.u32();
    h.skip(6);
    // A header of this method is 4 bytes shorter and has no unpacked-size field, so the packed
    // size stands in for it.
    const uint32_t original = method == kOldMethod ? compressed : h.u32();
    if (!h.ok()) return MemberListing::Damaged;
    pos += (method == kOldMethod ? 25 : 29) + static_cast<uint64_t>(compressed);
    if (pos > f.Size()) return MemberListing::Damaged;
    out.push_back({std::move(name), original});
  }
}

// Extended headers of LHA levels 1 and 2: a file name header (type 1)
// replaces the name of the base header.
bool ReadLhaExtensions(ArchiveFile& f, uint64_t pos, uint16_t size, std::string& name) {
  // n caps the chain at 65 headers, so a cycle of size words cannot loop forever. Each header
  // needs at least a type byte and a 2-byte next size.
  for (int n = 0; size != 0; ++n) {
    if (size < 3 || n > 64) return false;
    const std::vector<uint8_t> ext = f.At(pos, size);
    if (ext.size() != size) return false;
    if (ext[0] == 1) name.assign(ext.begin() + 1, ext.end() - 2);
    pos += size;
    // The last two bytes of each header give the little-endian size of the next one, and 0 ends
    // the chain.
    size = static_cast<uint16_t>(ext[size - 2] | ext[size - 1] << 8);
  }
  return true;
}

MemberListing ListLha(ArchiveFile& f, std::vector<ArchiveMember>& out) {
  uint64_t pos = 0;
  for (;;) {
    if (pos == f.Size()) return out.empty() ? MemberListing::Damaged : MemberListing::Listed;
    const std::vector<uint8_t> base = f.At(pos, 26);
    if (!base.empty() && base[0] == 0) return MemberListing::Listed;  // the end mark
    if (base.size() < 22 || base[2] != '-' || base[6] != '-') return MemberListing::Damaged;
    bytes::Reader b(base);
    b.seek(7);
    const uint32_t compressed = b.u32();
    const uint32_t original = b.u32();
    b.seek(20);
    const uint8_t level = b.u8();
    std::string name;
    uint64_t next = 0;
    if (level == 0 || level == 1) {
      // For levels 0 and 1, the first byte counts the header after its two leading bytes, so the
      // whole header is 2 + headerSize bytes, with the name at 22.
      const uint8_t headerSize = base[0];
      const uint8_t nameLength = base[21];
      const std::vector<uint8_t> header = f.At(pos, 2 + headerSize);
      if (header.size() != 2u + headerSize || 22u + nameLength > header.size())
        return MemberListing::Damaged;
      name.assign(header.begin() + 22, header.begin() + 22 + nameLength);
      // Level 1: the compressed size counts the extended headers too.
      next = pos + 2 + headerSize + compressed;
      if (level == 1) {
        const uint16_t first = static_cast<uint16_t>(header[headerSize] | header[headerSize + 1] << 8);
        if (!ReadLhaExtensions(f, pos + 2 + headerSize, first, name)) return MemberListing::Damaged;
      }
    } else if (level == 2) {
      if (base.size() < 26) return MemberListing::Damaged;
      // Level 2 stores the full header length, extended headers included, in its first two bytes,
      // and the first extended size at bytes 24 and 25.
      const uint16_t total = static_cast<uint16_t>(base[0] | base[1] << 8);
      const uint16_t first = static_cast<uint16_t>(base[24] | base[25] << 8);
      if (total < 26 || !ReadLhaExtensions(f, pos + 26, first, name)) return MemberListing::Damaged;
      // In the tests, the level 2 header for "SUB/0000ABCE.PKT" totals 48 bytes and has 4 packed
      // bytes, so next is pos + 52.
      next = pos + total + compressed;
    } else {
      return MemberListing::Damaged;
    }
    if (next > f.Size()) return MemberListing::Damaged;
    pos = next;
    out.push_back({std::move(name), original});
  }
}

std::string BaseName(const std::string& name) {
  // Keeps what follows the last separator of the set: "X/A.PKT" gives "A.PKT" and "Y\\a.Pkt" gives
  // "a.Pkt".
  const size_t cut = name.find_last_of("/\\:\xFF");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

MemberListing ListArchiveMembers(const std::string& path, std::vector<ArchiveMember>& members) {
  members.clear();
  ArchiveFile f(path);
  if (!f.Ok()) return MemberListing::Damaged;
  MemberListing result = MemberListing::OtherType;
  // The type comes from DetectArchive on the path; any type without a walker here stays OtherType.
  switch (DetectArchive(path)) {
    case arcZIP: result = ListZip(f, members); break;
    case arcARJ: result = ListArj(f, members); break;
    case arcARC: result = ListArc(f, members); break;
    case arcLHA: result = ListLha(f, members); break;
    default: break;
  }
  // A walker may have appended members before it failed, so only a complete walk leaves members
  // filled.
  if (result != MemberListing::Listed) members.clear();
  return result;
}

uint64_t UnpackedSize(const std::vector<ArchiveMember>& members) {
  uint64_t total = 0;
  for (const ArchiveMember& m : members) total += m.size;
  return total;
}

std::string CollidingMemberName(const std::vector<ArchiveMember>& members) {
  std::set<std::string> seen;
  for (const ArchiveMember& m : members) {
    // Base names are compared upper-cased because members extract without directories, so "A.PKT"
    // and "a.pkt" collide.
    const std::string name = znstring::STUPCASE(BaseName(m.name));
    // Returns the later member's base name in its stored case; an empty list or all-distinct names
    // fall through to "".
    if (!seen.insert(name).second) return BaseName(m.name);
  }
  return "";
}
