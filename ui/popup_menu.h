#pragma once
// A pop-up list of menu items opened anywhere on the screen (the lists'
// command menus, the global link settings): it runs until an item is
// chosen by Enter, its hot key or a click, or the user leaves it with Esc
// or a click outside.
#include <cstdint>
#include <vector>

#include "ui/menu.h"

namespace ui {

// The box's top-left corner at (x, y) of the screen; the chosen item's
// command, 0 for none (also without an application).
uint16_t PopupMenu(int x, int y, const std::vector<TMenuItem>& items);

}  // namespace ui
