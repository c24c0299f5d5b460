/*
 * Lays out one help topic from the source text as lines of coloured cells. Layout shares one
 * position with a THelpSourceCursor, because pos_ is a reference to the cursor's pos, so the
 * cursor's reads and the layout's own steps advance together. Run reads the title, then copies
 * text and handles line breaks and the I, C and R brace commands until the next T or D command or
 * the line limit. Put wraps lines at kHelpWidth and moves references that crossed a break.
 * LayoutHelpTopic trims the title and drops a leading empty line.
 */
#include "programs/configurator/help_page.h"

#include <algorithm>

#include "programs/configurator/help_source_cursor.h"
#include "support/znlib/padtrim.h"

namespace {

constexpr char kBar = kHelpSeparator;

class Layout {
 public:
  // The page starts with one empty line, so Current always has a line to return.
  Layout(const std::string& s, const THelpIndex& index) : s_(s), c_{s, 0}, index_(index) {
    normal_ = index.colors[0];
    color_ = normal_;
    page_.lines.emplace_back();
  }

  THelpPage Run(size_t pos) {
    pos_ = pos;
    page_.title = c_.Word();
    c_.SkipToBrace();
    // Steps over the '}' that ends the topic's own command.
    if (pos_ < s_.size()) ++pos_;
    // The line cap bounds a page even for a huge source.
    while (pos_ < s_.size() && page_.lines.size() < kMaxHelpLines) {
      const char c = s_[pos_];
      if (c == '{') {
        // Command returns false at a T or D command after rewinding to its brace, which ends this
        // topic.
        if (!Command()) break;
        continue;
      }
      ++pos_;
      if (c == '\r') {
        // A CR LF pair gives one line break, and a lone CR or LF gives one each.
        if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
        NewLine();
      } else if (c == '\n') {
        NewLine();
      } else if (c != '\v' && c != '\f' && c != '\x0E') {
        Put(static_cast<uint8_t>(c), color_);
      }
    }
    return std::move(page_);
  }

 private:
  std::vector<THelpCell>& Current() { return page_.lines.back(); }
  char Peek() const { return c_.Peek(); }
  long Number() { return std::max(0L, c_.Number()); }
  void NewLine() {
    page_.lines.emplace_back();
    Indent();
  }
  void Indent() {
    while (static_cast<int>(Current().size()) < indent_) Current().push_back({' ', normal_});
  }
  // Adds a cell; a line over the width breaks at its last blank, or hard.
  void Put(uint8_t ch, uint8_t attr) {
    if (Current().empty()) Indent();
    Current().push_back({ch, attr});
    if (static_cast<int>(Current().size()) <= kHelpWidth) return;
    std::vector<THelpCell>& line = Current();
    int cut = kHelpWidth;
    // The search stops above the indent, so indent blanks never become a break point. With indent
    // 2, "  wort " plus 70 letters fills 77 cells. The blank that follows is cell 78, found at i =
    // 77, so cut is 78, the blank is dropped and the next word starts a new line. With no blank,
    // cut stays 77 and the 78th cell moves on.
    for (int i = static_cast<int>(line.size()) - 1; i > indent_; --i)
      if (line[static_cast<size_t>(i)].ch == ' ') {
        cut = i + 1;
        break;
      }
    // The cells after the cut move on. Blanks left at the end of the old line are dropped.
    std::vector<THelpCell> rest(line.begin() + cut, line.end());
    line.resize(static_cast<size_t>(cut));
    while (!line.empty() && line.back().ch == ' ') line.pop_back();
    page_.lines.emplace_back();
    Indent();
    // References move before the cells do, with the width of the new line's indent as their base
    // column.
    MoveReferences(static_cast<int>(page_.lines.size()) - 2, cut, static_cast<int>(Current().size()));
    Current().insert(Current().end(), rest.begin(), rest.end());
  }
  // References that ran past a break continue on the next line.
  void MoveReferences(int line, int cut, int newCol) {
    for (THelpReference& r : page_.refs) {
      // Only references that start at or past the cut move. One starting earlier keeps its start
      // and spans both lines through endLine.
      if (r.line == line && r.col >= cut) {
        r.line += 1;
        r.col = r.col - cut + newCol;
      }
    }
  }
  // False at the next topic.
  bool Command() {
    const size_t start = pos_;
    ++pos_;
    c_.SkipBlanks();
    const char letter = Peek();
    // Rewinding to the brace leaves the position at the next topic's command.
    if (letter == 'T' || letter == 'D') {
      pos_ = start;
      return false;
    }
    ++pos_;
    if (letter == 'I') {
      // The indent is capped at 70 so that text still fits beside it. A missing number gives 0
      // through the clamp in Number.
      indent_ = static_cast<int>(std::min(Number(), 70L));
      if (Current().empty()) Indent();
    } else if (letter == 'C') {
      const uint8_t color = static_cast<uint8_t>(Number() & 0xFF);
      // With the separator, only the word after it is drawn in that colour. Without it, the colour
      // applies to all following text.
      if (Peek() == kBar) {
        ++pos_;
        for (char c : c_.Word()) Put(static_cast<uint8_t>(c), color);
      } else {
        color_ = color;
      }
    } else if (letter == 'R') {
      const uint16_t topic = static_cast<uint16_t>(Number());
      if (Peek() == kBar) ++pos_;
      c_.SkipBlanks();
      const int found = index_.Find(topic);
      // A number missing from the index is drawn in the definition colour, like a D topic.
      const bool toTopic = found >= 0 && index_.topics[static_cast<size_t>(found)].kind == 'T';
      const uint8_t attr = toTopic ? index_.colors[1] : index_.colors[2];
      const std::string text = c_.Word();
      if (Current().empty()) Indent();
      // The start is taken from the line end before the text is put, so a reference whose first
      // letter wraps is moved by MoveReferences. The end is read afterwards, from wherever Put
      // left the last cell.
      THelpReference ref{topic, static_cast<int>(page_.lines.size()) - 1, static_cast<int>(Current().size())};
      page_.refs.push_back(ref);
      const size_t me = page_.refs.size() - 1;
      for (char c : text) Put(static_cast<uint8_t>(c), attr);
      THelpReference& r = page_.refs[me];
      r.endLine = static_cast<int>(page_.lines.size()) - 1;
      r.endCol = static_cast<int>(Current().size()) - 1;
    }
    // The rest of the command up to its '}', and any unknown letter, is skipped.
    c_.SkipToBrace();
    if (pos_ < s_.size()) ++pos_;
    return true;
  }

  const std::string& s_;
  THelpSourceCursor c_;
  size_t& pos_ = c_.pos;
  const THelpIndex& index_;
  int indent_ = 0;
  uint8_t normal_ = 0;
  uint8_t color_ = 0;
  THelpPage page_;
};

}  // namespace

// Stops at the first '}' or separator. A position past the source gives an empty title.
std::string HelpTopicTitle(const std::string& source, uint32_t position) {
  if (position >= source.size()) return "";
  size_t end = position;
  while (end < source.size() && source[end] != '}' && source[end] != kBar) ++end;
  return znstring::TRIM(source.substr(position, end - position));
}

THelpPage LayoutHelpTopic(const std::string& source, uint32_t position, const THelpIndex& index) {
  if (position >= source.size()) return {};
  THelpPage page = Layout(source, index).Run(position);
  page.title = znstring::TRIM(page.title);
  // The line break right after the command starts no empty line.
  if (page.lines.size() > 1 && page.lines.front().empty()) {
    // The dropped first line is empty and holds no reference. Decrementing line and endLine keeps
    // every reference on the same cells.
    page.lines.erase(page.lines.begin());
    for (THelpReference& r : page.refs) {
      --r.line;
      --r.endLine;
    }
  }
  return page;
}
