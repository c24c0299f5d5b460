/*
 * Runs its own event loop instead of the program's. It adds a TMenuBox to the application, reads
 * raw events with ReadEvent, moves the box's selected index on keys, and ends on a choice, Esc, a
 * click outside or a failed read. The box is removed on every one of these paths before the
 * command, or 0, is returned.
 */
#include "ui/popup_menu.h"

#include <memory>

#include "ui/application.h"
#include "ui/keys.h"
#include "ui/menu_box.h"

namespace ui {
namespace {

// Steps from `from` with wrap-around, skipping separators. The double modulo keeps negative sums
// in range: with n=4, from=0 and step=-1 it gives 3. If every item is a separator, from comes back
// unchanged.
int NextItem(const std::vector<TMenuItem>& items, int from, int step) {
  const int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    if (!items[static_cast<size_t>(i)].IsSeparator()) return i;
  }
  return from;
}

}  // namespace

uint16_t PopupMenu(int x, int y, const std::vector<TMenuItem>& items) {
  TApplication* app = TApplication::application;
  if (!app || items.empty()) return 0;
  TMenuBox* box = app->Add(std::make_unique<TMenuBox>(x, y, items, app->GetExtent()));
  // Starting from -1 and stepping forward finds the first non-separator. The End branch below
  // starts at 0 and steps back, wrapping to the last one.
  box->selected = NextItem(items, -1, 1);
  uint16_t result = 0;
  for (bool done = false; !done;) {
    TEvent e;
    if (!app->ReadEvent(e)) break;
    if (e.what == evKeyDown) {
      const uint16_t k = e.keyCode;
      if (k == kbEsc) {
        done = true;
      } else if (k == kbUp || k == kbDown) {
        box->selected = NextItem(items, box->selected, k == kbUp ? -1 : 1);
      } else if (k == kbHome || k == kbEnd) {
        box->selected = k == kbHome ? NextItem(items, -1, 1) : NextItem(items, 0, -1);
      } else if (k == kbEnter) {
        result = items[static_cast<size_t>(box->selected)].command;
        done = true;
      } else if (const uint8_t typed = UpperChar(TypedChar(k))) {
        for (const TMenuItem& item : items) {
          if (item.IsSeparator() || HotKeyOf(item.name) != typed) continue;
          result = item.command;
          done = true;
          break;
        }
      }
    } else if (e.what == evMouseDown) {
      // A click on a frame or separator row inside the box chooses nothing and does not close it.
      // Only a click outside ends the loop without a result.
      const int i = box->MouseInView(e.where) ? box->ItemAtRow(box->MakeLocal(e.where).y) : -1;
      if (i >= 0) result = items[static_cast<size_t>(i)].command;
      if (i >= 0 || !box->MouseInView(e.where)) done = true;
    }
  }
  app->Remove(box);
  return result;
}

}  // namespace ui
