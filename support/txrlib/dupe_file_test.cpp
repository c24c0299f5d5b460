/*
 * Checks the duplicate-check file codec against byte images written by hand, field by field, from
 * the layout in dupe_file.cpp. Fixture appends little-endian fields and returns itself, so each
 * image is built in the same order as the layout. The encoder is held to exact bytes. The decoder
 * is fed good files and damaged or cut ones, and both its result code and the areas it kept before
 * the fault are compared. DupeBlocksHolding runs on raw blocks that span more than one read chunk.
 */
#include "support/txrlib/dupe_file.h"

#include <gtest/gtest.h>

#include <string>

namespace txrcrc {
namespace {

// Hand-made fixtures, field by field as the file layout gives them.
struct Fixture {
  std::vector<uint8_t> bytes;
  Fixture& Text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  Fixture& Word(uint16_t v) {
    // Low byte first, as the file is little-endian: 14 becomes the bytes 14, 0.
    bytes.push_back(v & 0xFF);
    bytes.push_back(v >> 8);
    return *this;
  }
  Fixture& Long(int32_t v) {
    // Going through uint32_t makes a negative value write its two's-complement bytes: -1 becomes
    // FF FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back((u >> (8 * i)) & 0xFF);
    return *this;
  }
  Fixture& Frame() { return Text("TXRDUPEREC").Word(14).Word(15); }
  Fixture& AreaRecord(int32_t crc, int32_t hits, int32_t blocks) {
    return Long(crc).Long(hits).Long(blocks);
  }
  Fixture& Block(int32_t count, int32_t date, std::initializer_list<int32_t> crcs) {
    Long(count).Long(date);
    for (int32_t c : crcs) Long(c);
    // Unused places are filled with zeros, so every block comes to 8 + 15 * 4 = 68 bytes.
    for (size_t i = crcs.size(); i < 15; ++i) Long(0);
    return *this;
  }
  // The end record is an area record of three zero LongInts.
  Fixture& End() { return AreaRecord(0, 0, 0); }
};

TEST(DupeFile, EmptyListIsFrameEndRecordFrame) {
  // 14 header bytes, 12 zero bytes of end record, then the header again as the trailer: 40 bytes.
  const std::vector<uint8_t> expected = {
      'T', 'X', 'R', 'D', 'U', 'P', 'E', 'R', 'E', 'C', 14, 0, 15, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      'T', 'X', 'R', 'D', 'U', 'P', 'E', 'R', 'E', 'C', 14, 0, 15, 0};
  EXPECT_EQ(EncodeDupeFile({}), expected);
}

TEST(DupeFile, RoundTripIsByteExact) {
  const std::vector<uint8_t> file = Fixture()
      .Frame()
      .AreaRecord(-12345, 4, 2)
      .Block(15, 150000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -15})
      .Block(2, 150010, {0x7FFFFFFF, -1})
      .AreaRecord(777, 0, 1)
      .Block(1, 149000, {42})
      .End()
      .Frame()
      .bytes;
  // Header 14, first area 12 + 136, second area 12 + 68, end record 12, trailer 14: 268 bytes.
  ASSERT_EQ(file.size(), 14u + 12 + 2 * 68 + 12 + 68 + 12 + 14);

  const DupeFileContents contents = DecodeDupeFile(file);
  EXPECT_EQ(contents.Result, DupeFileResult::kComplete);
  ASSERT_EQ(contents.Areas.size(), 2u);
  const DupeArea& first = contents.Areas[0];
  EXPECT_EQ(first.AreaCrc, -12345);
  EXPECT_EQ(first.HitCount, 4);
  ASSERT_EQ(first.Blocks.size(), 2u);
  EXPECT_EQ(first.Blocks[1].Count, 2);
  EXPECT_EQ(first.Blocks[1].Date, 150010);
  EXPECT_EQ(first.Blocks[1].Crcs[1], -1);
  EXPECT_EQ(contents.Areas[1].Blocks[0].Crcs[0], 42);

  // Encoding what was decoded must give back the same bytes, dates and zero places included.
  EXPECT_EQ(EncodeDupeFile(contents.Areas), file);
}

// An area without blocks would read back as the end record: it is left
// out, and the file is as long as what remains.
TEST(DupeFile, AnAreaWithoutBlocksIsLeftOut) {
  DupeArea empty;
  empty.AreaCrc = 5;
  DupeArea kept;
  kept.AreaCrc = 9;
  kept.HitCount = 1;
  kept.Blocks.push_back(DupeBlock{1, 150000, {77}});
  const std::vector<uint8_t> expected =
      Fixture().Frame().AreaRecord(9, 1, 1).Block(1, 150000, {77}).End().Frame().bytes;
  // The empty areas before and after kept both vanish; only kept's record and its block are
  // written.
  EXPECT_EQ(EncodeDupeFile({empty, kept, empty}), expected);
}

TEST(DupeFile, LevelAndBlockSizeWordsAreNotChecked) {
  // Level 13 and block size 99 in the header and zeros in the trailer: only the ten signature
  // letters are compared.
  const auto file = Fixture().Text("TXRDUPEREC").Word(13).Word(99).End()
                        .Text("TXRDUPEREC").Word(0).Word(0).bytes;
  EXPECT_EQ(DecodeDupeFile(file).Result, DupeFileResult::kComplete);
}

TEST(DupeFile, DamagedFilesNeverReadPastTheirBytes) {
  // Every case starts with area 5 holding one block, so a kept area is known by its checksum.
  const auto good_area = [](Fixture f) {
    return f.AreaRecord(5, 0, 1).Block(1, 100, {9});
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    DupeFileResult result;
    size_t areas_kept;
  };
  const std::vector<Case> cases = {
      {"empty file", {}, DupeFileResult::kBadSignature, 0},
      {"short header", Fixture().Text("TXRDUPE").bytes, DupeFileResult::kBadSignature, 0},
      {"wrong signature",
       Fixture().Text("TXRAREACFG").Word(14).Word(15).End().Frame().bytes,
       DupeFileResult::kBadSignature, 0},
      {"cut inside the block data",
       [&] { auto b = good_area(Fixture().Frame()).AreaRecord(6, 0, 2).Block(1, 1, {1}).bytes;
             // The second area promises two blocks but holds one, and 30 of that block's 68 bytes
             // are cut off: the scan stops inside it and keeps area 5 alone.
             b.resize(b.size() - 30); return b; }(),
       DupeFileResult::kIncomplete, 1},
      {"cut inside an area record",
       [&] { auto b = good_area(Fixture().Frame()).AreaRecord(6, 0, 1).bytes;
             // Cutting five bytes leaves 7 of the second area's 12-byte record, too few to take.
             b.resize(b.size() - 5); return b; }(),
       DupeFileResult::kIncomplete, 1},
      {"no end record, no trailer", good_area(Fixture().Frame()).bytes,
       DupeFileResult::kIncomplete, 1},
      {"cut inside the trailer",
       [&] { auto b = good_area(Fixture().Frame()).End().Frame().bytes;
             // The areas and the end record are whole and only the trailer's last byte is missing,
             // which still counts as incomplete.
             b.resize(b.size() - 1); return b; }(),
       DupeFileResult::kIncomplete, 1},
      {"trailer with another signature",
       good_area(Fixture().Frame()).End().Text("TXRLINKCFG").Word(14).Word(15).bytes,
       DupeFileResult::kIncomplete, 1},
      {"huge block count",
       good_area(Fixture().Frame()).AreaRecord(6, 0, 0x7FFFFFFF).Block(1, 1, {1}).bytes,
       DupeFileResult::kIncomplete, 1},
      {"negative block count",
       good_area(Fixture().Frame()).AreaRecord(6, 0, -1).End().Frame().bytes,
       DupeFileResult::kDamaged, 1},
      {"block count above 15",
       good_area(Fixture().Frame()).AreaRecord(6, 0, 1).Block(16, 1, {1}).End().Frame().bytes,
       DupeFileResult::kDamaged, 1},
      {"negative block count field",
       good_area(Fixture().Frame()).AreaRecord(6, 0, 1).Block(-1, 1, {1}).End().Frame().bytes,
       DupeFileResult::kDamaged, 1},
  };
  for (const Case& c : cases) {
    const DupeFileContents contents = DecodeDupeFile(c.file);
    EXPECT_EQ(contents.Result, c.result) << c.what;
    // The areas before the fault must be kept, and none after it.
    ASSERT_EQ(contents.Areas.size(), c.areas_kept) << c.what;
    if (c.areas_kept > 0) {
      EXPECT_EQ(contents.Areas[0].AreaCrc, 5) << c.what;
    }
  }
}

TEST(DupeFile, AreasComeInFileOrder) {
  const auto file = Fixture().Frame()
                        .AreaRecord(900, 0, 1).Block(1, 1, {1})
                        .AreaRecord(-900, 0, 1).Block(1, 1, {2})
                        .End().Frame().bytes;
  const DupeFileContents contents = DecodeDupeFile(file);
  EXPECT_EQ(contents.Result, DupeFileResult::kComplete);
  ASSERT_EQ(contents.Areas.size(), 2u);
  EXPECT_EQ(contents.Areas[0].AreaCrc, 900);
  EXPECT_EQ(contents.Areas[1].AreaCrc, -900);
}

// Blocks are read as they lie: only used places count, a count beyond the
// places is taken as all of them, and blocks past the first chunk are read.
TEST(DupeFile, BlocksHoldingFindsTheWantedInUsedPlacesOnly) {
  Fixture blocks;
  // Counts 2, -1 and 99 are clamped to 0..15: 12 lies past the two used places, 13 sits in a block
  // taken as empty, and 14 is found because 99 means all fifteen places.
  blocks.Block(2, 1, {10, 11, 12}).Block(-1, 1, {13}).Block(99, 1, {14});
  // The 1000 blocks of 7 push the last block past the first chunk of 960 blocks.
  for (int i = 0; i < 1000; ++i) blocks.Block(1, 1, {7});
  blocks.Block(1, 1, {-20});
  const DupeFileSource file(blocks.bytes);
  // Three special blocks, a thousand of 7 and the last one: 1004 blocks.
  const int32_t count = 1004;
  const struct {
    std::vector<int32_t> wanted;
    std::vector<int32_t> found;
  } cases[] = {
      {{10}, {10}},              {{11}, {11}},         {{12}, {}},  // beyond the count
      {{13}, {}},                {{14}, {14}},         {{-20}, {-20}},  // in the last block
      {{-20, 7, 12, 14}, {-20, 7, 14}}, {{}, {}},
      {{1}, {}},  // the bytes of counts and dates, in no place
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.wanted));
    EXPECT_EQ(DupeBlocksHolding(file, 0, count, c.wanted), c.found);
  }
  // Starting one block in skips the only block that holds 10.
  EXPECT_EQ(DupeBlocksHolding(file, kDupeBlockBytes, count - 1, {10}), std::vector<int32_t>{})
      << "from the second block on";
  // Asking for one block more makes the read of the second chunk fail, so -20, which lies only in
  // that chunk, is not found.
  EXPECT_EQ(DupeBlocksHolding(file, 0, count + 1, {-20}), std::vector<int32_t>{})
      << "a range past the end cannot be read whole";
}

}  // namespace
}  // namespace txrcrc
