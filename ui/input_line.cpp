/*
 * Holds the text of a one-line field with a cursor, a first shown position and a selection range,
 * all indices into data. HandleEvent applies a key, lets the validator undo it, then clears the
 * selection and calls AdjustFirstPos so the cursor stays within the shown columns. SelectAll,
 * reached from SetText, focus changes and resizing, resets cursor and scrolling. Valid checks the
 * whole text before a command is accepted.
 */
#include "ui/input_line.h"

#include <algorithm>

#include "ui/keys.h"

namespace ui {

TInputLine::TInputLine(const TRect& bounds, int maxLen_, std::unique_ptr<TValidator> validator)
    : TView(bounds), maxLen(maxLen_), validator_(std::move(validator)) {
  options |= ofSelectable;
  ShowCursor();
}

void TInputLine::SetValidator(std::unique_ptr<TValidator> validator) {
  validator_ = std::move(validator);
}

void TInputLine::SetText(const std::string& text) {
  // A negative maxLen is taken as 0, so the text becomes empty.
  data = text.substr(0, static_cast<size_t>(std::max(0, maxLen)));
  SelectAll(true);
}

void TInputLine::SelectAll(bool enable) {
  selStart = 0;
  selEnd = enable ? static_cast<int>(data.size()) : 0;
  // A text longer than the field shows its beginning, which tells what it
  // is ("/usr/bin/unzip ...", not "...d %p"); one that fits keeps the
  // cursor behind it.
  curPos = selEnd <= Visible() ? selEnd : 0;
  // Scrolling restarts at 0 and AdjustFirstPos follows curPos; with 16 columns a selected
  // 36-character text gets curPos 0, a 5-character one curPos 5.
  firstPos = 0;
  AdjustFirstPos();
}

// Two columns are kept for the arrow marks at both ends; a field narrower than 3 still gets 1.
int TInputLine::Visible() const { return std::max(1, size.x - 2); }

void TInputLine::AdjustFirstPos() {
  const int visible = Visible();
  const int len = static_cast<int>(data.size());
  // A text that fits stays in view whole: the cursor behind its end may
  // stand on the arrow column, which is empty then.
  const int cursorRoom = (curPos == len && len <= visible) ? visible : visible - 1;
  // With 16 columns and 36 characters, End sets curPos 36 and cursorRoom 15, so firstPos becomes
  // 21 and positions 21..35 fill 15 columns, leaving the last for the cursor.
  if (curPos < firstPos) firstPos = curPos;
  if (curPos - firstPos > cursorRoom) firstPos = curPos - cursorRoom;
  firstPos = std::max(0, firstPos);
}

void TInputLine::ChangeBounds(const TRect& bounds) {
  TView::ChangeBounds(bounds);
  // A line may get its text before its width: what is shown follows the
  // new width.
  SelectAll(selEnd > 0);
}

void TInputLine::Draw(TCanvas& canvas) {
  const TColors& c = Colors();
  canvas.Fill(GetExtent(), ' ', c.inputNormal);
  const int visible = size.x - 2;
  for (int i = 0; i < visible && firstPos + i < static_cast<int>(data.size()); ++i) {
    int pos = firstPos + i;
    // The selection is highlighted only while the field has the focus.
    bool selected = Focused() && pos >= selStart && pos < selEnd;
    canvas.Put(1 + i, 0, static_cast<uint8_t>(data[static_cast<size_t>(pos)]),
               selected ? c.inputSelected : c.inputNormal);
  }
  if (firstPos > 0) canvas.Put(0, 0, box::kArrowLeft, c.inputArrow);
  if (static_cast<int>(data.size()) - firstPos > visible)
    canvas.Put(size.x - 1, 0, box::kArrowRight, c.inputArrow);
  // Column 0 holds the left arrow mark, hence the +1.
  SetCursor(curPos - firstPos + 1, 0);
}

void TInputLine::SetState(uint16_t flags, bool enable) {
  TView::SetState(flags, enable);
  // Gaining the focus selects all text; losing it clears the selection and resets the cursor
  // through SelectAll.
  if ((flags & sfSelected)) SelectAll(enable);
}

bool TInputLine::Valid(uint16_t command) {
  // Cancelling or a plain validity check lets any text pass; on refusal the field takes the focus
  // so it can be corrected.
  if (validator_ && command != cmCancel && command != cmValid) {
    if (!validator_->Validate(data)) {
      Select();
      return false;
    }
  }
  return true;
}

void TInputLine::DeleteSelection() {
  if (selStart < selEnd) {
    data.erase(static_cast<size_t>(selStart), static_cast<size_t>(selEnd - selStart));
    curPos = selStart;
  }
  selStart = selEnd = 0;
}

void TInputLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  // Only the selected field takes events; others leave them for their siblings.
  if (!GetState(sfSelected)) return;
  if (event.what == evMouseDown) {
    // Column 1 shows firstPos: a click at local column 5 with firstPos 10 puts the cursor at 14,
    // clamped to the text length.
    curPos = std::clamp(MakeLocal(event.where).x + firstPos - 1, 0, static_cast<int>(data.size()));
    selStart = selEnd = 0;
    AdjustFirstPos();
    ClearEvent(event);
    return;
  }
  if (event.what != evKeyDown) return;
  // Text and cursor before the key, restored if the validator refuses the result.
  const std::string saved = data;
  const int savedPos = curPos;
  const int len = static_cast<int>(data.size());
  bool edited = false;
  switch (event.keyCode) {
    case kbLeft: curPos = std::max(0, curPos - 1); break;
    case kbRight: curPos = std::min(len, curPos + 1); break;
    case kbHome: curPos = 0; break;
    case kbEnd: curPos = len; break;
    case kbBack:
      if (selStart < selEnd) {
        DeleteSelection();
      } else if (curPos > 0) {
        // Back removes the character before the cursor and moves the cursor onto its place.
        data.erase(static_cast<size_t>(--curPos), 1);
      }
      edited = true;
      break;
    case kbDel:
      if (selStart < selEnd) {
        DeleteSelection();
      } else if (curPos < len) {
        data.erase(static_cast<size_t>(curPos), 1);
      }
      edited = true;
      break;
    case kbIns: SetState(sfCursorIns, !GetState(sfCursorIns)); break;
    default: {
      uint8_t ch = TypedChar(event.keyCode);
      // A key that types nothing leaves the event uncleared for other views, such as a history
      // button's Down.
      if (!ch) return;
      DeleteSelection();
      // Overwrite replaces the character under the cursor; at the end of the text it falls back to
      // inserting. Characters beyond maxLen are dropped.
      if (GetState(sfCursorIns) && curPos < static_cast<int>(data.size())) {
        data[static_cast<size_t>(curPos++)] = static_cast<char>(ch);
      } else if (static_cast<int>(data.size()) < maxLen) {
        data.insert(static_cast<size_t>(curPos++), 1, static_cast<char>(ch));
      }
      edited = true;
    }
  }
  // A refusal restores text and cursor; the selection is cleared anyway below.
  if (edited && validator_ && !validator_->IsValidInput(data, false)) {
    data = saved;
    curPos = savedPos;
  }
  selStart = selEnd = 0;
  // A deletion or restore may leave curPos past the end.
  curPos = std::clamp(curPos, 0, static_cast<int>(data.size()));
  AdjustFirstPos();
  ClearEvent(event);
}

}  // namespace ui
