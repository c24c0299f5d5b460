/*
 * Tests archive recognition on raw heads, on files and in the name and letter tables. The
 * signature table feeds DetectArchiveHead through Detect and checks each type together with near
 * misses that must stay unknown: heads that are too short, an ARJ second word at its limit, and a
 * RAR mark without its last byte. The file test writes into a randomly named temporary directory
 * and removes it at the end.
 */
#include "shared/fileio/archive_type.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

ArchiveType Detect(const std::string& head) {
  return DetectArchiveHead(reinterpret_cast<const uint8_t*>(head.data()), head.size());
}

TEST(ArchiveType, SignaturesInTheirOrder) {
  struct Case {
    std::string head;
    ArchiveType type;
  };
  // Heads are built with explicit lengths because several contain a zero byte that would end a
  // plain C string early.
  const Case cases[] = {
      {std::string("PK\x03\x04rest", 8), arcZIP},
      {std::string("\x60\xEA\x10\x00", 4), arcARJ},
      {std::string("\x60\xEA\x54\x0B", 4), arcUnknown},  // second word 2900: not ARJ
      {std::string("\x1A\x08", 2), arcARC},
      {std::string("\x1A", 1), arcUnknown},  // ARC needs two bytes
      {std::string("\x1AHPxx", 5), arcHYP},
      {std::string("\x1ASTxx", 5), arcHYP},
      {std::string("xx-lh5-", 7), arcLHA},
      {std::string("xx-lh0-", 7), arcLHA},
      {std::string("xx-lz4-", 7), arcUnknown},
      {std::string("Rar!\x1A\x07\x00", 7), arcRAR},
      {std::string("Rar!\x1A\x07", 6), arcUnknown},
      {"HLSQZ", arcSQZ},
      {std::string("UC2\x1A", 4), arcUC2},
      {"ZOO 2.10 Archive", arcZOO},
      {"", arcUnknown},
      {"plain text", arcUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(Detect(c.head), c.type) << "head of " << c.head.size() << " bytes";
}

TEST(ArchiveType, DetectsByContentNotByName) {
  // A random number in the directory name keeps repeated or parallel runs from sharing files.
  const auto dir = std::filesystem::temp_directory_path() / ("arctype." + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const std::string bundle = (dir / "xyz.MO0").string();
  std::ofstream(bundle, std::ios::binary) << std::string("PK\x03\x04\x14\x00", 6);
  EXPECT_EQ(DetectArchive(bundle), arcZIP);
  const std::string empty = (dir / "empty.TU1").string();
  // Constructing the stream creates the file with no bytes; DetectArchive then reads none and
  // returns unknown.
  std::ofstream(empty, std::ios::binary).flush();
  EXPECT_EQ(DetectArchive(empty), arcUnknown);
  EXPECT_EQ(DetectArchive((dir / "missing").string()), arcUnknown);
  std::filesystem::remove_all(dir);
}

TEST(ArchiveType, NamesAndLetters) {
  // LZH is found by name even though detection never yields it, and both LHA and LZH map to 'L'.
  EXPECT_EQ(ArcTypeFromName("lzh"), arcLZH);
  EXPECT_EQ(ArcTypeFromName("Zip"), arcZIP);
  EXPECT_EQ(ArcTypeFromName("TAR"), arcUnknown);
  EXPECT_EQ(ArcTypeToLetter(arcLZH), 'L');
  EXPECT_EQ(ArcTypeToLetter(arcLHA), 'L');
  EXPECT_EQ(ArcTypeToLetter(0), ' ');
  EXPECT_EQ(ArcTypeToLetter(42), ' ');
  EXPECT_EQ(ArcLetterToType('L'), arcLHA);
  EXPECT_EQ(ArcLetterToType('O'), arcZOO);
  EXPECT_EQ(ArcLetterToType('X'), arcUnknown);
  EXPECT_EQ(ArcLetterToName('L'), "LHA");
  EXPECT_EQ(ArcLetterToName('Q'), "");
  EXPECT_EQ(ArcTypeToName(arcRAR), "RAR");
  EXPECT_EQ(ArcTypeToName(0), "");
  EXPECT_EQ(ArcTypeToName(11), "");
}

}  // namespace
