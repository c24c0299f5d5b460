/*
 * Keeps a list of entered texts per history number for the whole run, and lets a small button
 * beside an input line pick one. The button opens a window whose list viewer shows the entries
 * newest first and runs it modally in the button's owner. On cmOK it copies the chosen entry into
 * the linked line, then removes the window. A cmRecordHistory broadcast stores the line's current
 * text.
 */
#include "ui/history.h"

#include <algorithm>
#include <map>

#include "ui/group.h"
#include "ui/keys.h"
#include "ui/list_viewer.h"
#include "ui/window.h"

namespace ui {
namespace {

constexpr size_t kMaxHistoryEntries = 20;

std::map<uint8_t, std::vector<std::string>>& Lists() {
  // A function-local static built on first use; operator[] in callers creates an empty list for an
  // unknown number.
  static std::map<uint8_t, std::vector<std::string>> lists;
  return lists;
}

// The entries, newest first; Enter or a double click takes one.
class THistoryViewer : public TListViewer {
 public:
  THistoryViewer(const TRect& bounds, TScrollBar* bar, uint8_t id)
      : TListViewer(bounds, bar), id_(id) {
    SetRange(static_cast<int>(HistoryList(id).size()));
  }
  std::string GetText(int item, int maxLen) override {
    const auto& list = HistoryList(id_);
    // item counts from the newest: with three entries, item 0 is element 2; a negative maxLen
    // gives an empty text.
    return list[list.size() - 1 - static_cast<size_t>(item)].substr(
        0, static_cast<size_t>(std::max(0, maxLen)));
  }
  void HandleEvent(TEvent& event) override {
    if ((event.what == evMouseDown && event.doubleClick) ||
        (event.what == evKeyDown && event.keyCode == kbEnter)) {
      EndModal(cmOK);
      ClearEvent(event);
      return;
    }
    if (event.what == evKeyDown && event.keyCode == kbEsc) {
      EndModal(cmCancel);
      ClearEvent(event);
      return;
    }
    TListViewer::HandleEvent(event);
  }

 private:
  uint8_t id_;
};

class THistoryWindow : public TWindow {
 public:
  THistoryWindow(const TRect& bounds, uint8_t id) : TWindow(bounds, "", wnNoNumber) {
    palette = TWindowPalette::CyanWindow;
    flags = wfClose;
    // The drop-down window has no shadow.
    state &= static_cast<uint16_t>(~sfShadow);
    TRect inner = Interior();
    // The scroll bar takes the column just right of the interior, as tall as it.
    auto* bar = Add(std::make_unique<TScrollBar>(TRect(inner.b.x, inner.a.y, inner.b.x + 1, inner.b.y)));
    viewer = Add(std::make_unique<THistoryViewer>(inner, bar, id));
    viewer->Select();
  }
  THistoryViewer* viewer;
};

}  // namespace

const std::vector<std::string>& HistoryList(uint8_t id) { return Lists()[id]; }

void HistoryAdd(uint8_t id, const std::string& text) {
  if (text.empty()) return;
  auto& list = Lists()[id];
  // An equal older entry moves to the end instead of being kept twice: [a,b,c] plus a gives
  // [b,c,a].
  list.erase(std::remove(list.begin(), list.end(), text), list.end());
  list.push_back(text);
  // One entry is added per call, so dropping the single oldest keeps the list at 20 at most.
  if (list.size() > kMaxHistoryEntries) list.erase(list.begin());
}

void HistoryClear(uint8_t id) { Lists()[id].clear(); }

THistory::THistory(const TRect& bounds, TInputLine* link_, uint8_t historyId_)
    : TView(bounds), link(link_), historyId(historyId_) {
  options |= ofPostProcess;
  eventMask |= evBroadcast;
}

void THistory::Draw(TCanvas& canvas) {
  const TColors& c = Colors();
  canvas.Put(0, 0, 0xDE, c.historyButton);
  canvas.Put(1, 0, box::kSmallArrowDown, c.historyButton);
  canvas.Put(2, 0, 0xDD, c.historyButton);
}

void THistory::RecordHistory(const std::string& text) { HistoryAdd(historyId, text); }

TRect THistory::HistoryWindowBounds() const {
  TRect r = link->GetBounds();
  // The window reaches one column left and two right of the line and starts one row above it. Its
  // height is the entry count plus two, at least 3: a line at (10,4)-(30,5) with 2 entries gives
  // (9,3)-(32,7).
  r.a.x -= 1;
  r.b.x += 2;
  r.a.y -= 1;
  r.b.y = r.a.y + std::max(3, static_cast<int>(HistoryList(historyId).size()) + 2);
  if (owner) {
    // The bottom is cut to one row inside the owner's extent; the top does not move.
    TRect limit = owner->GetExtent();
    limit.Grow(-1, -1);
    if (r.b.y > limit.b.y) r.b.y = limit.b.y;
  }
  return r;
}

void THistory::ShowList() {
  if (!owner || !link) return;
  link->Select();
  // The line gets the focus even when there is nothing to show.
  if (HistoryList(historyId).empty()) return;
  auto window = std::make_unique<THistoryWindow>(HistoryWindowBounds(), historyId);
  THistoryWindow* shown = owner->Add(std::move(window));
  uint16_t result = owner->ExecView(shown);
  if (result == cmOK) {
    const auto& list = HistoryList(historyId);
    // focused counts from the newest, as in GetText.
    link->SetText(list[list.size() - 1 - static_cast<size_t>(shown->viewer->focused)]);
  }
  // The returned owning pointer is dropped here, which destroys the window.
  owner->Remove(shown);
  link->Select();
}

void THistory::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  // A click reaches this view only when it lies on it. The focused input line leaves Down
  // uncleared, so Down arrives here through ofPostProcess.
  if (event.what == evMouseDown ||
      (event.what == evKeyDown && event.keyCode == kbDown && link && link->Focused())) {
    ShowList();
    ClearEvent(event);
  } else if (event.what == evBroadcast && event.command == cmRecordHistory && link) {
    RecordHistory(link->Text());
  }
}

}  // namespace ui
