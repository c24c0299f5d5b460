#pragma once
// The top row of the program: menu titles that open pop-up lists. F10
// (cmMenu) or Alt with a title's hot key opens it; the chosen item's command
// is put into the program's event queue. A title without a list is an entry
// itself: opening it chooses its command.
#include <vector>

#include "ui/menu.h"
#include "ui/view.h"

namespace ui {

class TMenuBox;

class TMenuBar : public TView {
 public:
  TMenuBar(const TRect& bounds, std::vector<TMenuItem> menus);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;
  // Runs the menu from the title `menu` (opened or not) until an item is
  // chosen or the user leaves; the item's command, 0 for none.
  uint16_t Execute(int menu, bool open);
  // While the menu runs: the help context of the highlighted entry.
  bool Active() const { return active_; }
  uint16_t ActiveHelpCtx() const;

  std::vector<TMenuItem> menus;

 private:
  int TitleX(int index) const;
  int TitleAt(int x) const;
  const TMenuItem* FindKey(uint16_t keyCode) const;
  int NextItem(int from, int step) const;
  void OpenBox();
  void CloseBox();

  bool active_ = false;
  int selectedMenu_ = 0;
  TMenuBox* box_ = nullptr;
};

}  // namespace ui
