/*
 * Holds the text as a vector of lines that is never empty, the cursor as column curX_ and line
 * curY_, and the visible part as topLine_ and leftCol_. SetText splits the text and resets all of
 * these; the editing helpers change lines_ and set modified. HandleEvent moves or edits, clamps
 * the cursor into the text, then calls ScrollToCursor, which shifts the visible part and updates
 * the scroll bar. Each line break counts as one character against bufSize.
 */
#include "ui/editor.h"

#include <algorithm>

#include "ui/keys.h"

namespace ui {

TEditor::TEditor(const TRect& bounds, TScrollBar* vScrollBar, int bufSize_)
    : TView(bounds), bufSize(bufSize_), vScrollBar_(vScrollBar) {
  options |= ofSelectable;
  // Broadcasts are needed to hear the scroll bar's changes.
  eventMask |= evBroadcast;
  ShowCursor();
}

void TEditor::SetText(std::string_view text) {
  // Starting with one empty line gives empty text a line for the cursor, and each break adds a
  // line: "a\r\nb\n" gives "a", "b" and a final empty line.
  lines_.assign(1, std::string());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF makes one break; a lone CR or LF also ends a line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines_.emplace_back();
    } else {
      lines_.back() += c;
    }
  }
  curX_ = curY_ = topLine_ = leftCol_ = 0;
  modified = false;
  ScrollToCursor();
}

std::string TEditor::Text(std::string_view lineBreak) const {
  std::string text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) text += lineBreak;
    text += lines_[i];
  }
  return text;
}

int TEditor::TextLength() const {
  // lines_.size() - 1 breaks, one character each: lines "ab" and "c" give 1 + 3 = 4.
  int n = static_cast<int>(lines_.size()) - 1;
  for (const std::string& line : lines_) n += static_cast<int>(line.size());
  return n;
}

void TEditor::ScrollToCursor() {
  if (curY_ < topLine_) topLine_ = curY_;
  if (curY_ >= topLine_ + size.y) topLine_ = curY_ - size.y + 1;
  if (curX_ < leftCol_) leftCol_ = curX_;
  if (curX_ >= leftCol_ + size.x) leftCol_ = curX_ - size.x + 1;
  if (vScrollBar_) {
    vScrollBar_->SetParams(curY_, 0, static_cast<int>(lines_.size()) - 1, std::max(1, size.y - 1), 1);
  }
}

void TEditor::Draw(TCanvas& canvas) {
  const uint8_t attr = TextAttr();
  canvas.Fill(GetExtent(), ' ', attr);
  for (int y = 0; y < size.y; ++y) {
    int line = topLine_ + y;
    if (line >= static_cast<int>(lines_.size())) break;
    const std::string& s = lines_[static_cast<size_t>(line)];
    // A line no longer than leftCol_ stays blank, and substr is never given a start past the end.
    if (leftCol_ < static_cast<int>(s.size()))
      canvas.Text(0, y, std::string_view(s).substr(static_cast<size_t>(leftCol_)), attr, size.x);
  }
  SetCursor(curX_ - leftCol_, curY_ - topLine_);
}

void TEditor::InsertChar(uint8_t ch) {
  std::string& line = lines_[static_cast<size_t>(curY_)];
  // Overwrite mode replaces a character only inside the line; at the line's end it inserts.
  // Overwriting leaves the length unchanged, so it needs no limit check.
  bool over = GetState(sfCursorIns) && curX_ < static_cast<int>(line.size());
  if (over) {
    line[static_cast<size_t>(curX_++)] = static_cast<char>(ch);
  } else {
    // At the limit the character is dropped without notice.
    if (TextLength() >= bufSize) return;
    line.insert(static_cast<size_t>(curX_++), 1, static_cast<char>(ch));
  }
  modified = true;
}

void TEditor::NewLine() {
  // A break counts as a character, so it too is refused at the limit.
  if (TextLength() >= bufSize) return;
  std::string& line = lines_[static_cast<size_t>(curY_)];
  std::string rest = line.substr(static_cast<size_t>(curX_));
  line.erase(static_cast<size_t>(curX_));
  lines_.insert(lines_.begin() + curY_ + 1, rest);
  ++curY_;
  curX_ = 0;
  modified = true;
}

void TEditor::Backspace() {
  if (curX_ > 0) {
    lines_[static_cast<size_t>(curY_)].erase(static_cast<size_t>(--curX_), 1);
    modified = true;
  } else if (curY_ > 0) {
    // At column 0 the line joins the one above, and the cursor lands where that line used to end.
    curX_ = static_cast<int>(lines_[static_cast<size_t>(curY_ - 1)].size());
    lines_[static_cast<size_t>(curY_ - 1)] += lines_[static_cast<size_t>(curY_)];
    lines_.erase(lines_.begin() + curY_);
    --curY_;
    modified = true;
  }
}

void TEditor::DeleteChar() {
  std::string& line = lines_[static_cast<size_t>(curY_)];
  if (curX_ < static_cast<int>(line.size())) {
    line.erase(static_cast<size_t>(curX_), 1);
    modified = true;
  } else if (curY_ + 1 < static_cast<int>(lines_.size())) {
    line += lines_[static_cast<size_t>(curY_ + 1)];
    lines_.erase(lines_.begin() + curY_ + 1);
    modified = true;
  }
}

void TEditor::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  const int lastLine = static_cast<int>(lines_.size()) - 1;
  if (event.what == evMouseDown) {
    TPoint p = MakeLocal(event.where);
    curY_ = std::clamp(topLine_ + p.y, 0, lastLine);
    // The column may fall past the line's end; the clamp below pulls it back.
    curX_ = leftCol_ + p.x;
  } else if (event.what == evBroadcast) {
    // Only this editor's own bar counts, and only when its value differs from the cursor line, so
    // the value the editor set itself changes nothing.
    if (event.command == cmScrollBarChanged && vScrollBar_ && event.infoPtr == vScrollBar_ &&
        vScrollBar_->value != curY_) {
      curY_ = std::clamp(vScrollBar_->value, 0, lastLine);
    } else {
      // Other broadcasts leave the cursor and the event untouched.
      return;
    }
  } else if (event.what == evKeyDown && GetState(sfSelected)) {
    // A page moves one line less than the view's height, so one line stays in sight; a view of 10
    // rows moves 9.
    const int page = std::max(1, size.y - 1);
    switch (event.keyCode) {
      case kbUp: --curY_; break;
      case kbDown: ++curY_; break;
      case kbLeft:
        if (curX_ > 0) {
          --curX_;
        } else if (curY_ > 0) {
          --curY_;
          curX_ = static_cast<int>(lines_[static_cast<size_t>(curY_)].size());
        }
        break;
      case kbRight: ++curX_; break;
      case kbHome: curX_ = 0; break;
      case kbEnd: curX_ = static_cast<int>(lines_[static_cast<size_t>(curY_)].size()); break;
      case kbPgUp: curY_ -= page; break;
      case kbPgDn: curY_ += page; break;
      case kbCtrlPgUp: curY_ = 0; curX_ = 0; break;
      case kbCtrlPgDn: curY_ = lastLine; break;
      case kbEnter: NewLine(); break;
      case kbBack: Backspace(); break;
      case kbDel: DeleteChar(); break;
      case kbIns: SetState(sfCursorIns, !GetState(sfCursorIns)); break;
      default: {
        uint8_t ch = TypedChar(event.keyCode);
        // Keys that type no character leave the event uncleared for other views.
        if (!ch) return;
        InsertChar(ch);
      }
    }
  } else {
    return;
  }
  // Moves that run past the text stop at its edges; the column may stand one past the last
  // character, and Right there does not go on to the next line.
  curY_ = std::clamp(curY_, 0, static_cast<int>(lines_.size()) - 1);
  curX_ = std::clamp(curX_, 0, static_cast<int>(lines_[static_cast<size_t>(curY_)].size()));
  ScrollToCursor();
  // Broadcasts stay uncleared so other views still receive them.
  if (event.what != evBroadcast) ClearEvent(event);
}

}  // namespace ui
