/*
 * Compiles help source into a THelpIndex in one forward pass. Run scans for '{' and lets Command
 * dispatch on the letter that follows. Topic and Keywords collect numbers and words into ordered
 * maps, while pos_, an alias of the cursor's position, tracks the scan. The first error stops the
 * scan. Finish then turns the collected topics into a sorted, balanced topic table and builds the
 * keyword table. BuildHelpIndex reads the file, compiles it and writes the encoded index
 * atomically.
 */
#include "programs/configurator/help_compiler.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "programs/configurator/help_source_cursor.h"

namespace {

constexpr char kBar = kHelpSeparator;
constexpr int kMaxColor = 255;
constexpr int kMaxIndent = 70;
constexpr size_t kMaxKeywordLength = 250;

// position is the offset just after the separator, where the title begins; kind stays 'R' until a
// T or D of the number is seen.
struct WorkTopic {
  uint32_t position = 0;
  char kind = 'R';
  size_t line = 0;  // where the number was first seen
};

class Compiler {
 public:
  explicit Compiler(const std::string& source) : s_(source), c_{source, 0} {}

  THelpCompileResult Run() {
    // Text outside braces is skipped, and pos_++ consumes the '{' before Command runs. Any error
    // ends the loop.
    while (ok_ && pos_ < s_.size()) {
      if (s_[pos_++] == '{') Command();
    }
    if (ok_ && topics_.empty()) Error("Kein Hilfethema vorhanden");
    if (ok_) Finish();
    result_.ok = ok_;
    return std::move(result_);
  }

 private:
  char Peek() const { return c_.Peek(); }
  size_t Line(size_t at) const {
    const auto end = s_.begin() + static_cast<std::ptrdiff_t>(std::min(at, s_.size()));
    return 1 + static_cast<size_t>(std::count(s_.begin(), end, '\n'));
  }
  void Error(const std::string& text, size_t at) {
    result_.errors.push_back("Zeile " + std::to_string(Line(at)) + ": Fehler : " + text);
    ok_ = false;
  }
  void Error(const std::string& text) { Error(text, pos_); }

  void Command() {
    c_.SkipBlanks();
    const char letter = Peek();
    // Peek does not advance, so the letter is consumed here. Each handler must leave the cursor on
    // the closing brace.
    ++pos_;
    switch (letter) {
      case 'T':
      case 'D':
      case 'R': Topic(letter); break;
      case 'K': Keywords(); break;
      case 'C': Color(); break;
      case 'N': Colors(); break;
      case 'I': Indent(); break;
      default: Error("Ungültiges Zeichen nach {"); return;
    }
    if (!ok_) return;
    if (Peek() != '}') {
      Error("Fehlendes }");
      return;
    }
    ++pos_;
  }

  void Topic(char kind) {
    const size_t at = pos_;
    const long n = c_.Number();
    // Numbers must fit a uint16_t below 0xFFFF; n < 0 is refused as well.
    if (n < 0 || n > 0xFFFE) {
      Error("Ungültige Hilfenummer", at);
      return;
    }
    if (Peek() != kBar) {
      Error("\xB3 erwartet.");
      return;
    }
    ++pos_;
    const uint16_t number = static_cast<uint16_t>(n);
    auto it = topics_.find(number);
    // The first sighting stores the number with its kind and line. A later T or D upgrades a
    // reference and takes this position. A second T or D is an error, and a later R changes
    // nothing.
    if (it == topics_.end()) {
      if (topics_.size() >= kMaxHelpTopics) {
        Error("Mehr als 1000 Hilfenummern", at);
        return;
      }
      it = topics_.emplace(number, WorkTopic{static_cast<uint32_t>(pos_), kind, Line(at)}).first;
    } else if (kind != 'R') {
      if (it->second.kind != 'R') {
        Error("Hilfenummer schon verwendet", at);
        return;
      }
      it->second.kind = kind;
      it->second.position = static_cast<uint32_t>(pos_);
    }
    // Only T and D set the current topic, so keywords attach to the last defined topic, never to a
    // reference.
    if (kind != 'R') current_ = number;
    c_.SkipToBrace();
  }

  void Keywords() {
    do {
      if (Peek() == kBar) ++pos_;
      c_.SkipBlanks();
      const size_t at = pos_;
      std::string word = c_.Word();
      while (!word.empty() && word.back() == ' ') word.pop_back();
      // This check comes before empty words are skipped, so even an empty {K} ahead of every topic
      // is an error.
      if (!current_) {
        Error("Schlüsselwort steht vor Hilfethema", at);
        return;
      }
      if (word.empty()) continue;
      if (word.size() > kMaxKeywordLength) word.resize(kMaxKeywordLength);
      // operator[] inserts the word first, so the count check includes a new word and fails on the
      // word one beyond kMaxHelpKeywords.
      auto& topics = keywords_[word];
      if (keywords_.size() > kMaxHelpKeywords) {
        Error("Mehr als 255 Schlüsselwörter", at);
        return;
      }
      if (topics.size() >= 255) {
        Error("Mehr als 255 Themen zu einem Schlüsselwort", at);
        return;
      }
      topics.insert(topics.begin(), *current_);
    } while (Peek() == kBar);
  }

  void Color() {
    if (c_.Number() > kMaxColor) {
      Error("Ungültige Farbenzahl [0..255]");
      return;
    }
    c_.SkipToBrace();
  }

  void Colors() {
    for (size_t i = 0; i < 4; ++i) {
      const long n = c_.Number();
      if (n > kMaxColor) {
        Error("Ungültige Farbenzahl [0..255]");
        return;
      }
      // A negative result leaves that colour unchanged. Fewer than four numbers are accepted; the
      // loop ends at the first missing separator.
      if (n >= 0) result_.index.colors[i] = static_cast<uint8_t>(n);
      if (Peek() != kBar) return;
      ++pos_;
    }
  }

  void Indent() {
    if (c_.Number() > kMaxIndent) Error("Zu großer Einzugwert [0..70]");
  }

  void Finish() {
    THelpIndex& index = result_.index;
    std::map<uint16_t, uint16_t> tableIndex;
    // topics_ is ordered by number, so the table comes out sorted and tableIndex maps each number
    // to its row: numbers 5, 9, 20 get rows 0, 1, 2. Every reference-only number is reported
    // before Finish gives up.
    for (const auto& [number, topic] : topics_) {
      if (topic.kind == 'R') {
        result_.errors.push_back("Zeile " + std::to_string(topic.line) +
                                 ": Fehler : Nur als Verweis vorhanden. (Nr. " + std::to_string(number) + ")");
        ok_ = false;
        continue;
      }
      tableIndex[number] = static_cast<uint16_t>(index.topics.size());
      index.topics.push_back({number, topic.position, topic.kind, 0, kNoTopic, kNoTopic});
    }
    if (!ok_) return;
    index.root = BalanceHelpTree(index.topics);
    for (const auto& [word, numbers] : keywords_) {
      THelpKeyword keyword{word, {}};
      // Keywords store rows, not numbers: "alpha" collected as {20, 9} becomes {2, 1}.
      for (uint16_t number : numbers) keyword.topics.push_back(tableIndex[number]);
      index.keywords.push_back(std::move(keyword));
    }
  }

  const std::string& s_;
  THelpSourceCursor c_;
  // Declared after c_, so the alias binds to an initialised cursor. s_ refers to the caller's
  // source, which must outlive the Compiler.
  size_t& pos_ = c_.pos;
  bool ok_ = true;
  std::optional<uint16_t> current_;
  std::map<uint16_t, WorkTopic> topics_;
  std::map<std::string, std::vector<uint16_t>> keywords_;
  THelpCompileResult result_;
};

}  // namespace

THelpCompileResult CompileHelp(const std::string& source) { return Compiler(source).Run(); }

bool BuildHelpIndex(const std::string& sourceFile, const std::string& indexFile, std::vector<std::string>& errors) {
  std::string source;
  if (platform::ReadWholeFile(sourceFile, source) != 0) {
    errors = {sourceFile + ": Hilfetext nicht lesbar"};
    return false;
  }
  THelpCompileResult result = CompileHelp(source);
  errors.clear();
  for (const std::string& e : result.errors) errors.push_back(sourceFile + ", " + e);
  if (!result.ok) {
    // A failed compile also removes any earlier index, so no index of an older source stays
    // behind.
    platform::RemoveFile(indexFile);
    return false;
  }
  platform::AtomicFileWriter out;
  // Open, Write and Commit run in this order and stop at the first non-zero code.
  if (out.Open(indexFile) != 0 || out.Write(EncodeHelpIndex(result.index)) != 0 || out.Commit() != 0) {
    errors.push_back(indexFile + ": Hilfeindex nicht geschrieben");
    return false;
  }
  return true;
}
