/*
 * Draws the bar of menu titles and runs its own modal loop in Execute, reading events from the
 * application while a TMenuBox for the open title sits in the owner group. HandleEvent starts that
 * loop from cmMenu, an Alt hot key or a click on a title, and turns an item's key straight into
 * its command. Execute returns the chosen command or 0, and HandleEvent posts a nonzero result as
 * a new command. OpenBox and CloseBox keep box_ in step with the owner, and the loop always ends
 * by removing the box.
 */
#include "ui/menu_bar.h"

#include "ui/group.h"
#include "ui/keys.h"
#include "ui/menu_box.h"
#include "ui/application.h"

namespace ui {

TMenuBar::TMenuBar(const TRect& bounds, std::vector<TMenuItem> menus_)
    : TView(bounds), menus(std::move(menus_)) {
  options |= ofPreProcess;
}

int TMenuBar::TitleX(int index) const {
  int x = 1;
  // Each title takes its hot-text length plus two spaces. Example: with titles of lengths 5 and 7,
  // the third starts at 1+7+9 = 17.
  for (int i = 0; i < index; ++i) x += HotTextLength(menus[static_cast<size_t>(i)].name) + 2;
  return x;
}

int TMenuBar::TitleAt(int x) const {
  for (size_t i = 0; i < menus.size(); ++i) {
    int start = TitleX(static_cast<int>(i));
    if (x >= start && x < start + HotTextLength(menus[i].name) + 2) return static_cast<int>(i);
  }
  // -1 when x lies left of the first title or past the last one.
  return -1;
}

void TMenuBar::Draw(TCanvas& canvas) {
  canvas.Fill(GetExtent(), ' ', color::kMenuNormal);
  for (size_t i = 0; i < menus.size(); ++i) {
    int x = TitleX(static_cast<int>(i));
    int len = HotTextLength(menus[i].name);
    // A title that would not fit whole is left off, and so are all titles after it.
    if (x + len + 2 > size.x) break;
    bool sel = active_ && static_cast<int>(i) == selectedMenu_;
    uint8_t attr = sel ? color::kMenuSelected : color::kMenuNormal;
    uint8_t hot = sel ? color::kMenuSelectedShortcut : color::kMenuShortcut;
    canvas.Fill(TRect(x, 0, x + len + 2, 1), ' ', attr);
    canvas.HotText(x + 1, 0, menus[i].name, attr, hot);
  }
}

const TMenuItem* TMenuBar::FindKey(uint16_t keyCode) const {
  for (const TMenuItem& menu : menus)
    for (const TMenuItem& item : menu.subMenu)
      if (!item.IsSeparator() && item.keyCode != 0 && item.keyCode == keyCode) return &item;
  return nullptr;
}

uint16_t TMenuBar::ActiveHelpCtx() const {
  // An idle bar has no context. With a list open the selected item's context is used, otherwise
  // the title's.
  if (!active_ || menus.empty()) return hcNoContext;
  const TMenuItem& menu = menus[static_cast<size_t>(selectedMenu_)];
  if (box_ && box_->selected >= 0 && box_->selected < static_cast<int>(menu.subMenu.size()))
    return menu.subMenu[static_cast<size_t>(box_->selected)].helpCtx;
  return menu.helpCtx;
}

int TMenuBar::NextItem(int from, int step) const {
  const auto& items = menus[static_cast<size_t>(selectedMenu_)].subMenu;
  const int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    // Wraps both ways. With 5 items, from 0 with step -1 it gives 4. Separators are skipped, and
    // if all items are separators the start comes back.
    int i = ((from + step * k) % n + n) % n;
    if (!items[static_cast<size_t>(i)].IsSeparator()) return i;
  }
  return from;
}

void TMenuBar::OpenBox() {
  CloseBox();
  const auto& items = menus[static_cast<size_t>(selectedMenu_)].subMenu;
  if (items.empty() || !owner) return;
  // The box starts one column left of the title, right below the bar.
  auto box = std::make_unique<TMenuBox>(origin.x + TitleX(selectedMenu_) - 1, origin.y + 1, items,
                                        owner->GetExtent());
  // The first item that is not a separator starts selected.
  box->selected = NextItem(-1, 1);
  box_ = owner->Add(std::move(box));
}

void TMenuBar::CloseBox() {
  // box_ is nulled after removal, so a second call does nothing.
  if (box_ && owner) owner->Remove(box_);
  box_ = nullptr;
}

uint16_t TMenuBar::Execute(int menu, bool open) {
  TApplication* app = TApplication::application;
  if (menus.empty() || !app) return 0;
  // While active_ is set, Draw highlights the selected title and ActiveHelpCtx answers for it.
  active_ = true;
  selectedMenu_ = menu;
  // Entered by an Alt key or a click, the list opens at once. cmMenu only highlights the first
  // title.
  bool opened = open;
  uint16_t result = 0;
  bool done = false;
  auto switchMenu = [&](int index) {
    selectedMenu_ = index;
    if (opened) OpenBox();
  };
  while (!done) {
    // A title without a list is an entry of its own: opening it chooses it.
    if (opened && menus[static_cast<size_t>(selectedMenu_)].subMenu.empty()) {
      result = menus[static_cast<size_t>(selectedMenu_)].command;
      break;
    }
    // Covers Enter or Down on a closed title, which set opened without building the box.
    if (opened && !box_) OpenBox();
    TEvent e;
    // A failed read ends the loop with no command.
    if (!app->ReadEvent(e)) break;
    const int n = static_cast<int>(menus.size());
    if (app->IsHelpKey(e)) {
      // The help opens on the desktop, below the open list, which would
      // cover the start of its lines: the list steps aside meanwhile.
      if (box_) box_->Hide();
      app->HandleHelpKey(e);
      if (box_) box_->Show();
      continue;
    }
    if (e.what == evKeyDown) {
      uint16_t k = e.keyCode;
      const auto& items = menus[static_cast<size_t>(selectedMenu_)].subMenu;
      if (k == kbLeft || k == kbRight) {
        // Left adds n-1 so the modulo wraps. Example: with 4 titles, Left from 0 goes to 3.
        switchMenu((selectedMenu_ + (k == kbLeft ? n - 1 : 1)) % n);
      } else if (k == kbEsc) {
        // The first Esc closes the list, and a second one leaves the bar.
        if (opened) {
          opened = false;
          CloseBox();
        } else {
          done = true;
        }
      } else if (k == kbF10) {
        done = true;
      } else if (!opened && (k == kbEnter || k == kbDown)) {
        opened = true;
      } else if (opened && box_ && (k == kbUp || k == kbDown)) {
        box_->selected = NextItem(box_->selected, k == kbUp ? -1 : 1);
      } else if (opened && box_ && (k == kbHome || k == kbEnd)) {
        // Home takes the first non-separator and End the last, because NextItem(0, -1) wraps from
        // 0 to the end.
        box_->selected = k == kbHome ? NextItem(-1, 1) : NextItem(0, -1);
      } else if (opened && box_ && k == kbEnter) {
        result = items[static_cast<size_t>(box_->selected)].command;
        done = true;
      } else {
        // A hot key: an item's letter in the open list, a title's letter
        // (with Alt, or plain on the bar).
        uint8_t typed = UpperChar(TypedChar(k));
        bool found = false;
        // Item letters are tried first, and only while a list is open. Then come title letters,
        // then any item's key across all menus.
        if (opened && typed) {
          for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i].IsSeparator() && HotKeyOf(items[i].name) == typed) {
              result = items[i].command;
              done = found = true;
              break;
            }
          }
        }
        for (int i = 0; !found && i < n; ++i) {
          uint8_t hot = HotKeyOf(menus[static_cast<size_t>(i)].name);
          // A plain letter picks a title only while no list is open. Alt with the letter works
          // either way.
          if (hot && (k == AltKeyOf(hot) || (!opened && typed == hot))) {
            opened = true;
            switchMenu(i);
            found = true;
          }
        }
        if (!found) {
          if (const TMenuItem* item = FindKey(k)) {
            result = item->command;
            done = true;
          }
        }
      }
    } else if (e.what == evMouseDown) {
      TPoint p = MakeLocal(e.where);
      // A click on a title opens it and a click on an item chooses it. A click in the box but off
      // the items does nothing, and a click anywhere else closes the menus.
      if (MouseInView(e.where) && TitleAt(p.x) >= 0) {
        opened = true;
        switchMenu(TitleAt(p.x));
      } else if (box_ && box_->MouseInView(e.where)) {
        int i = box_->ItemAtRow(box_->MakeLocal(e.where).y);
        if (i >= 0) {
          result = menus[static_cast<size_t>(selectedMenu_)].subMenu[static_cast<size_t>(i)].command;
          done = true;
        }
      } else {
        done = true;
      }
    }
  }
  // Every way out of the loop, a failed read included, removes the box and clears active_.
  CloseBox();
  active_ = false;
  return result;
}

void TMenuBar::HandleEvent(TEvent& event) {
  int start = -1;
  bool open = false;
  if (event.what == evCommand && event.command == cmMenu) {
    start = 0;
  } else if (event.what == evKeyDown) {
    if (const TMenuItem* item = FindKey(event.keyCode)) {
      // The event is rewritten in place and left uncleared, so it travels on as the command
      // without entering the loop.
      event = TEvent::Command(item->command);
      return;
    }
    for (size_t i = 0; i < menus.size(); ++i) {
      uint8_t hot = HotKeyOf(menus[i].name);
      if (hot && event.keyCode == AltKeyOf(hot)) {
        // There is no break, so the last title with that Alt key wins.
        start = static_cast<int>(i);
        open = true;
      }
    }
  } else if (event.what == evMouseDown && MouseInView(event.where)) {
    start = TitleAt(MakeLocal(event.where).x);
    open = true;
    // A click on the bar but not on a title is consumed.
    if (start < 0) {
      ClearEvent(event);
      return;
    }
  }
  if (start < 0) return;
  ClearEvent(event);
  uint16_t command = Execute(start, open);
  // The command is posted, not handled here, so it arrives as a fresh event after the loop has
  // removed its box.
  if (command != 0 && TApplication::application) TApplication::application->PutEvent(TEvent::Command(command));
}

}  // namespace ui
