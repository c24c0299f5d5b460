/*
 * Converts a help index between the in-memory THelpIndex and its little-endian file bytes, and
 * finds topics by number. BalanceHelpTree links a table sorted by topic number into a balanced
 * search tree through each entry's left and right child indexes, and Find walks that tree from
 * root. EncodeHelpIndex writes the header, topic table, keyword records and note records, patching
 * the notes offset once it is known. DecodeHelpIndex rebuilds the structure, checking each count,
 * offset, child and keyword index before use, and reports a damaged file through an error text.
 */
#include "programs/configurator/help_index.h"

#include "platform/byte_codec.h"

namespace {

// Header: two dword offsets, the root and count words, four colour bytes. Each topic entry is
// 2+4+1+1+2+2 bytes.
constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 12;

// Makes the middle of the half-open range [low, high) the parent of its two halves and returns its
// index. For three topics the middle of [0,3) is 1; its left is [0,1), giving 0, and its right is
// [2,3), giving 2, so the root is 1. An empty range gives kNoTopic, which marks a missing child.
uint16_t Balance(std::vector<THelpTopic>& topics, size_t low, size_t high) {
  if (low >= high) return kNoTopic;
  const size_t mid = (low + high) / 2;
  topics[mid].left = Balance(topics, low, mid);
  topics[mid].right = Balance(topics, mid + 1, high);
  return static_cast<uint16_t>(mid);
}

// Always returns false, so a check can report and leave in one statement.
bool Fail(std::string& error, const std::string& text) {
  error = "Hilfeindex beschädigt: " + text;
  return false;
}

}  // namespace

int THelpIndex::Find(uint16_t number) const {
  uint16_t at = root;
  // A sound tree is never deeper than the table is long.
  for (size_t steps = 0; at < topics.size() && steps <= topics.size(); ++steps) {
    const THelpTopic& t = topics[at];
    if (t.number == number) return at;
    // Smaller numbers lie to the left. A kNoTopic child ends the loop at the bound check for any
    // table shorter than 0xFFFF entries.
    at = number < t.number ? t.left : t.right;
  }
  return -1;
}

uint16_t BalanceHelpTree(std::vector<THelpTopic>& topics) { return Balance(topics, 0, topics.size()); }

std::string EncodeHelpIndex(const THelpIndex& index) {
  bytes::Writer w;
  // Keywords start right after the table, for example 16 + 12 * 3 = 52 for three topics. The
  // decoder demands exactly this value.
  const uint32_t keywordOffset = static_cast<uint32_t>(kHeaderSize + kEntrySize * index.topics.size());
  w.u32(keywordOffset);
  w.u32(0);  // NotesOffset, set below
  w.u16(index.root);
  w.u16(static_cast<uint16_t>(index.topics.size()));
  for (uint8_t c : index.colors) w.u8(c);
  for (const THelpTopic& t : index.topics) {
    w.u16(t.number);
    w.u32(t.position);
    w.u8(static_cast<uint8_t>(t.kind));
    w.u8(t.note);
    w.u16(t.left);
    w.u16(t.right);
  }
  for (const THelpKeyword& k : index.keywords) {
    w.u8(static_cast<uint8_t>(k.topics.size()));
    for (uint16_t topic : k.topics) w.u16(topic);
    w.u8(static_cast<uint8_t>(k.word.size()));
    w.raw(k.word);
  }
  // A zero count byte ends the keyword section, so the notes start at least one byte after
  // keywordOffset, which the decoder checks.
  w.u8(0);
  const uint32_t notesOffset = static_cast<uint32_t>(w.data().size());
  for (const THelpNote& n : index.notes) {
    w.u16(static_cast<uint16_t>(n.text.size()));
    w.raw(n.text);
    w.u16(n.topic);
  }
  // A zero length word and a zero topic word end the note section.
  w.u16(0);
  w.u16(0);
  // Bytes 4 to 7 held the zero placeholder until the start of the note section was known.
  w.patch_u32(4, notesOffset);
  return std::string(w.data().begin(), w.data().end());
}

bool DecodeHelpIndex(const std::string& data, THelpIndex& index, std::string& error) {
  // The index is reset first, so after a failure it holds only what was read before the failing
  // check.
  index = THelpIndex{};
  bytes::Reader r(data);
  const uint32_t keywordOffset = r.u32();
  const uint32_t notesOffset = r.u32();
  index.root = r.u16();
  const uint16_t count = r.u16();
  for (size_t i = 0; i < index.colors.size(); ++i) index.colors[i] = r.u8();
  // One ok check after the fixed header covers all of its reads, so a file shorter than 16 bytes
  // fails here.
  if (!r.ok()) return Fail(error, "Kopf zu kurz");
  if (count > kMaxHelpTopics) return Fail(error, "mehr als 1000 Themen");
  // keywordOffset equals the end of the table and lies within the file, so every entry read in the
  // loop below is inside the data.
  if (keywordOffset != kHeaderSize + kEntrySize * count || keywordOffset > data.size())
    return Fail(error, "Tabelle passt nicht zur Datei");
  // The keyword section needs at least its terminating byte before the notes begin.
  if (notesOffset < keywordOffset + 1 || notesOffset > data.size()) return Fail(error, "Notizen außerhalb der Datei");
  // An empty table must have no root, and a non-empty one needs a root inside it.
  if (count == 0 ? index.root != kNoTopic : index.root >= count) return Fail(error, "Wurzel außerhalb der Tabelle");
  for (uint16_t i = 0; i < count; ++i) {
    THelpTopic t;
    t.number = r.u16();
    t.position = r.u32();
    t.kind = static_cast<char>(r.u8());
    t.note = r.u8();
    t.left = r.u16();
    t.right = r.u16();
    // Only kinds T and D are accepted from a file. Each child must be kNoTopic or a table index,
    // so Find and the layout never index past the table.
    if ((t.kind != 'T' && t.kind != 'D') || (t.left != kNoTopic && t.left >= count) ||
        (t.right != kNoTopic && t.right >= count))
      return Fail(error, "Thema " + std::to_string(i) + " ungültig");
    index.topics.push_back(t);
  }
  // This reader is limited to the bytes before notesOffset, so keyword records cannot run into the
  // note section. A missing terminator fails here instead of reading notes as keywords.
  bytes::Reader k(std::string_view(data).substr(0, notesOffset));
  k.seek(keywordOffset);
  for (;;) {
    const uint8_t n = k.u8();
    if (!k.ok()) return Fail(error, "Schlüsselwörter ohne Ende");
    if (n == 0) break;
    if (index.keywords.size() >= kMaxHelpKeywords) return Fail(error, "mehr als 255 Schlüsselwörter");
    THelpKeyword keyword;
    for (uint8_t i = 0; i < n; ++i) {
      const uint16_t topic = k.u16();
      // Keyword topics are table indexes, not topic numbers, and the keyword dialog indexes the
      // table with them directly.
      if (topic >= count) return Fail(error, "Schlüsselwort verweist außerhalb der Tabelle");
      keyword.topics.push_back(topic);
    }
    const uint8_t len = k.u8();
    keyword.word = k.raw(len);
    if (!k.ok()) return Fail(error, "Schlüsselwort über das Ende");
    index.keywords.push_back(std::move(keyword));
  }
  // The note reader runs to the end of the file, and every record must end within it. The topic
  // number of a note is taken as stored.
  bytes::Reader nr(data);
  nr.seek(notesOffset);
  for (;;) {
    const uint16_t len = nr.u16();
    if (!nr.ok()) return Fail(error, "Notizen ohne Ende");
    if (len == 0) break;
    THelpNote note;
    note.text = nr.raw(len);
    note.topic = nr.u16();
    if (!nr.ok()) return Fail(error, "Notiz über das Ende");
    index.notes.push_back(std::move(note));
  }
  return true;
}
