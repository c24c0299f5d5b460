/*
 * The status line holds definitions, each tied to a range of help contexts. Update chooses the
 * first definition whose range holds the context. Draw lays out that definition's items left to
 * right and puts the hint for the context after them. HandleEvent turns a matching key, or a click
 * on an item, into that item's command. Draw and the click test use the same layout: each item
 * with text takes its hot text length plus 2 columns.
 */
#include "ui/status_line.h"

namespace ui {

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs_)
    : TView(bounds), defs(std::move(defs_)) {
  options |= ofPreProcess;
  Update(hcNoContext);
}

std::string TStatusLine::Hint(uint16_t) { return {}; }

void TStatusLine::Update(uint16_t helpCtx) {
  helpCtx_ = helpCtx;
  currentDef_ = nullptr;
  for (const TStatusDef& def : defs) {
    // Ranges include both ends, and earlier definitions win where ranges overlap. With no match,
    // currentDef_ stays null and nothing is drawn or handled.
    if (helpCtx >= def.min && helpCtx <= def.max) {
      currentDef_ = &def;
      return;
    }
  }
}

void TStatusLine::Draw(TCanvas& canvas) {
  canvas.Fill(GetExtent(), ' ', color::kMenuNormal);
  int x = 0;
  if (currentDef_) {
    for (const TStatusItem& item : currentDef_->items) {
      if (item.text.empty()) continue;
      int len = HotTextLength(item.text);
      // Items that no longer fit end the row; later ones are neither drawn nor clickable.
      if (x + len + 2 > size.x) break;
      canvas.HotText(x + 1, 0, item.text, color::kMenuNormal, color::kMenuShortcut);
      x += len + 2;
    }
  }
  // The hint appears only when at least three columns remain, and it is clipped to them.
  if (x < size.x - 2) {
    std::string hint = Hint(helpCtx_);
    if (!hint.empty()) {
      canvas.Text(x, 0, "\xB3 ", color::kMenuNormal);
      canvas.Text(x + 2, 0, hint, color::kMenuNormal, size.x - x - 2);
    }
  }
}

void TStatusLine::HandleEvent(TEvent& event) {
  if (!currentDef_) return;
  if (event.what == evKeyDown) {
    for (const TStatusItem& item : currentDef_->items) {
      // A keyCode of 0 means the item has no key. An item without text is hidden but still answers
      // its key.
      if (item.keyCode != 0 && item.keyCode == event.keyCode) {
        event = TEvent::Command(item.command);
        return;
      }
    }
  } else if (event.what == evMouseDown && MouseInView(event.where)) {
    int clickX = MakeLocal(event.where).x;
    int x = 0;
    for (const TStatusItem& item : currentDef_->items) {
      if (item.text.empty()) continue;
      int len = HotTextLength(item.text) + 2;
      // "~F1~ Hilfe" takes columns 0–9, so the next item starts at 10, the same place Draw put it.
      if (clickX >= x && clickX < x + len) {
        event = TEvent::Command(item.command);
        return;
      }
      x += len;
    }
    // A click on the line that misses every item is consumed; a click outside the line is left
    // alone.
    ClearEvent(event);
  }
}

}  // namespace ui
