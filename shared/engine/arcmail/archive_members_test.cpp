/*
 * Builds small archives of each walked type in memory from member lists, writes them to a scratch
 * directory, and checks what ListArchiveMembers, UnpackedSize and CollidingMemberName report. Each
 * member's declared size is set apart from its stored bytes, so the checks see header values
 * rather than data lengths. Truncated copies check for Damaged and an emptied list. A file of
 * another type and a missing file check the remaining results.
 */
#include "shared/engine/arcmail/archive_members.h"

#include <gtest/gtest.h>

#include "platform/byte_codec.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

// size is written into the headers as the declared unpacked size; the length of data becomes the
// packed size.
struct Member {
  std::string name;
  uint32_t size;
  std::string data;  // stored bytes
};

// Archives built from the layouts, members stored.
std::string Zip(const std::vector<Member>& members) {
  bytes::Writer local, dir;
  for (const Member& m : members) {
    // The offset of this member's local header, taken before it is written, for its central
    // record.
    const uint32_t offset = static_cast<uint32_t>(local.size());
    local.u32(0x04034B50);
    local.u16(10);
    local.u16(0);
    local.u16(0);
    local.u32(0);
    local.u32(0);
    local.u32(static_cast<uint32_t>(m.data.size()));
    local.u32(m.size);
    local.u16(static_cast<uint16_t>(m.name.size()));
    local.u16(0);
    local.raw(m.name);
    local.raw(m.data);
    // Mirrors what ListZip skips: 20 bytes from the versions to the packed size, then the unpacked
    // size and name length, then 12 zero bytes of lengths and attributes before the offset.
    dir.u32(0x02014B50);
    dir.u16(20);
    dir.u16(10);
    dir.zeros(12);
    dir.u32(static_cast<uint32_t>(m.data.size()));
    dir.u32(m.size);
    dir.u16(static_cast<uint16_t>(m.name.size()));
    dir.zeros(12);
    dir.u32(offset);
    dir.raw(m.name);
  }
  std::vector<uint8_t> d = dir.release();
  bytes::Writer w;
  std::vector<uint8_t> l = local.release();
  w.raw(std::string(l.begin(), l.end()));
  w.raw(std::string(d.begin(), d.end()));
  // The end record has zero disk numbers, the count twice, and the directory size and offset; the
  // offset equals the local headers' length because the directory follows them directly.
  w.u32(0x06054B50);
  w.zeros(4);
  w.u16(static_cast<uint16_t>(members.size()));
  w.u16(static_cast<uint16_t>(members.size()));
  w.u32(static_cast<uint32_t>(d.size()));
  w.u32(static_cast<uint32_t>(l.size()));
  w.u16(0);
  std::vector<uint8_t> out = w.release();
  return std::string(out.begin(), out.end());
}

void ArjHeader(bytes::Writer& w, uint8_t fileType, const std::string& name, uint32_t packed,
               uint32_t size) {
  bytes::Writer b;
  // 30 is the length of the fixed fields written below, so ListArj finds the name right after
  // them.
  b.u8(30);  // first header size
  b.u8(11);
  b.u8(1);
  b.u8(2);
  b.u8(0);
  b.u8(0);  // stored
  b.u8(fileType);
  b.u8(0);
  b.u32(0);
  b.u32(packed);
  b.u32(size);
  b.u32(0);
  b.u16(0);
  b.u16(0);
  b.u16(0);
  b.raw(name);
  b.u8(0);
  b.u8(0);  // comment
  std::vector<uint8_t> basic = b.release();
  w.u16(0xEA60);
  w.u16(static_cast<uint16_t>(basic.size()));
  w.raw(std::string(basic.begin(), basic.end()));
  w.u32(0);  // CRC
  w.u16(0);  // no extended header
}

std::string Arj(const std::vector<Member>& members) {
  bytes::Writer w;
  // Type 2 marks the main header, which ListArj skips; its packed size 0 means no data follows it.
  ArjHeader(w, 2, "BUNDLE.ARJ", 0, 0);
  for (const Member& m : members) {
    ArjHeader(w, 0, m.name, static_cast<uint32_t>(m.data.size()), m.size);
    w.raw(m.data);
  }
  w.u16(0xEA60);
  w.u16(0);
  std::vector<uint8_t> out = w.release();
  return std::string(out.begin(), out.end());
}

std::string Arc(const std::vector<Member>& members) {
  bytes::Writer w;
  for (const Member& m : members) {
    w.u8(0x1A);
    w.u8(2);  // stored
    // Names are cut to 12 characters and nul-padded to 13 bytes, which is why the second ARC
    // member loses ".PKT".
    std::string name = m.name.substr(0, 12);
    name.resize(13, '\0');
    w.raw(name);
    w.u32(static_cast<uint32_t>(m.data.size()));
    w.zeros(6);
    w.u32(m.size);
    w.raw(m.data);
  }
  w.u8(0x1A);
  w.u8(0);
  std::vector<uint8_t> out = w.release();
  return std::string(out.begin(), out.end());
}

// Level 0 for the first member, level 2 with a name header for the rest.
std::string Lha(const std::vector<Member>& members) {
  bytes::Writer w;
  for (size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    if (i == 0) {
      // The header length counts the bytes after these first two: 22 fixed bytes, including the
      // trailing CRC, plus the name.
      w.u8(static_cast<uint8_t>(22 + m.name.size()));
      w.u8(0);
      w.raw("-lh0-");
      w.u32(static_cast<uint32_t>(m.data.size()));
      w.u32(m.size);
      w.u32(0);
      w.u8(0x20);
      w.u8(0);
      w.u8(static_cast<uint8_t>(m.name.size()));
      w.raw(m.name);
      w.u16(0);  // CRC
    } else {
      const uint16_t ext = static_cast<uint16_t>(3 + m.name.size());
      // The total counts the 26-byte base, the name extension and the 3-byte directory extension:
      // 26 + 19 + 3 = 48 for "SUB/0000ABCE.PKT".
      w.u16(static_cast<uint16_t>(26 + ext + 3));
      w.raw("-lh0-");
      w.u32(static_cast<uint32_t>(m.data.size()));
      w.u32(m.size);
      w.u32(0);
      w.u8(0);
      w.u8(2);
      w.u16(0);
      w.u8('U');
      w.u16(ext);
      w.u8(1);
      w.raw(m.name);
      w.u16(3);  // one more: a directory header
      w.u8(2);
      w.u16(0);
    }
    w.raw(m.data);
  }
  w.u8(0);
  std::vector<uint8_t> out = w.release();
  return std::string(out.begin(), out.end());
}

TEST(ArchiveMembers, NamesAndDeclaredSizesOfEveryType) {
  platform::ScratchDirForTests dir;
  // The declared sizes 1234 and 7 sum to the 1241 checked below, while only 3 and 4 bytes are
  // stored; the second name carries a directory part.
  const std::vector<Member> members = {{"0000ABCD.PKT", 1234, "abc"}, {"SUB/0000ABCE.PKT", 7, "defg"}};
  struct Case {
    const char* type;
    std::string bytes;
  } cases[] = {{"zip", Zip(members)}, {"arj", Arj(members)}, {"arc", Arc(members)}, {"lha", Lha(members)}};
  for (const Case& c : cases) {
    const std::string path = dir / (std::string("b.") + c.type);
    ASSERT_EQ(platform::WriteWholeFile(path, c.bytes), 0);
    std::vector<ArchiveMember> listed;
    ASSERT_EQ(ListArchiveMembers(path, listed), MemberListing::Listed) << c.type;
    ASSERT_EQ(listed.size(), 2u) << c.type;
    EXPECT_EQ(listed[0].name, "0000ABCD.PKT") << c.type;
    EXPECT_EQ(listed[0].size, 1234u) << c.type;
    // ARC keeps 12 characters of a name.
    EXPECT_EQ(listed[1].name, std::string(c.type) == "arc" ? "SUB/0000ABCE" : "SUB/0000ABCE.PKT") << c.type;
    EXPECT_EQ(UnpackedSize(listed), 1241u) << c.type;
    EXPECT_EQ(CollidingMemberName(listed), "") << c.type;

    // Cut short inside the second member: the headers cannot be walked.
    ASSERT_EQ(platform::WriteWholeFile(path, c.bytes.substr(0, c.bytes.size() - 8)), 0);
    EXPECT_EQ(ListArchiveMembers(path, listed), MemberListing::Damaged) << c.type;
    EXPECT_TRUE(listed.empty()) << c.type;
  }
}

TEST(ArchiveMembers, MembersThatLandOnOneFileAreFound) {
  struct Case {
    std::vector<ArchiveMember> members;
    std::string collision;
  } cases[] = {
      {{{"A.PKT", 1}, {"B.PKT", 1}}, ""},
      {{{"A.PKT", 1}, {"A.PKT", 1}}, "A.PKT"},
      {{{"A.PKT", 1}, {"a.pkt", 1}}, "a.pkt"},
      {{{"X/A.PKT", 1}, {"Y\\a.Pkt", 1}}, "a.Pkt"},
  };
  // Directory parts are dropped and case is ignored, but the returned name keeps the later
  // member's stored case, as "a.Pkt" shows.
  for (const Case& c : cases) EXPECT_EQ(CollidingMemberName(c.members), c.collision);
}

TEST(ArchiveMembers, OtherTypesAndMissingFiles) {
  platform::ScratchDirForTests dir;
  // These bytes are detected as none of the four walked types, so OtherType comes back.
  ASSERT_EQ(platform::WriteWholeFile(dir / "r.rar", std::string("Rar!\x1A\x07\x00", 7) + "xxxx"), 0);
  std::vector<ArchiveMember> listed;
  EXPECT_EQ(ListArchiveMembers(dir / "r.rar", listed), MemberListing::OtherType);
  EXPECT_EQ(ListArchiveMembers(dir / "missing.zip", listed), MemberListing::Damaged);
}

}  // namespace
