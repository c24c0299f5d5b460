#pragma once
// The help index "TXRCFG.idx" that the help compiler makes from the help
// source "TXRCFG.hlp" (help_compiler.h), little-endian:
//
//   0   dword  KeywordOffset: 16 + 12 * Count
//   4   dword  NotesOffset
//   8   word   Root: table index of the tree root, 0xFFFF for none
//   10  word   Count: topic entries
//   12  4 bytes the colours: normal text, reference to a topic, reference
//              to a definition, background of the selected reference
//   16  12 * Count topic entries, sorted by topic number:
//          word number, dword position in the source (the title's first
//          byte), byte kind ('T', 'D'; 'R' only while compiling), byte note
//          flag, word left child, word right child (0xFFFF for none); the
//          middle entry of each range is the parent of the two halves
//   KeywordOffset: keyword records in ascending byte order: byte n, n words
//          (table indexes of the topics listing the keyword, the topic
//          listed last first), the keyword as length byte plus text; a
//          byte 0 ends the section
//   NotesOffset: note records: word L, L bytes of text, word topic number;
//          a record with L = 0 and a zero word ends the section
//
// The reader trusts nothing of the file: every count, offset, child index
// and length is checked against the file, so a damaged or hostile index
// gives an error text, never a loop or a read outside the data.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint16_t kNoTopic = 0xFFFF;
inline constexpr size_t kMaxHelpTopics = 1000;
inline constexpr size_t kMaxHelpKeywords = 255;
inline constexpr std::array<uint8_t, 4> kDefaultHelpColors = {0x70, 0x7F, 0x7A, 0x20};

struct THelpTopic {
  uint16_t number = 0;
  uint32_t position = 0;
  char kind = 'T';
  uint8_t note = 0;
  uint16_t left = kNoTopic;
  uint16_t right = kNoTopic;
};

struct THelpKeyword {
  std::string word;
  std::vector<uint16_t> topics;  // table indexes, newest first
};

struct THelpNote {
  std::string text;
  uint16_t topic = 0;
};

struct THelpIndex {
  uint16_t root = kNoTopic;
  std::array<uint8_t, 4> colors = kDefaultHelpColors;
  std::vector<THelpTopic> topics;
  std::vector<THelpKeyword> keywords;
  std::vector<THelpNote> notes;

  // The table index of a topic number found by walking the tree from the
  // root; -1 when it is not there.
  int Find(uint16_t number) const;
};

// Sets the children of topics (sorted by number) to the balanced tree and
// returns the root's index (kNoTopic for no topics).
uint16_t BalanceHelpTree(std::vector<THelpTopic>& topics);

// The whole file.
std::string EncodeHelpIndex(const THelpIndex& index);
// Reads a whole file; false with a German error text for a damaged one.
bool DecodeHelpIndex(const std::string& data, THelpIndex& index, std::string& error);
