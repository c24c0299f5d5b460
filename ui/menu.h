#pragma once
// The menu tree: the bar's entries each hold a pop-up list of items; an
// item has a command, an optional key that runs it from anywhere (Alt-X),
// the text shown for that key, and a help context for the status line.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct TMenuItem {
  std::string name;    // "~E~nde"; empty for a separator line
  uint16_t command = 0;
  uint16_t keyCode = 0;
  uint16_t helpCtx = 0;
  std::string param;   // "Alt-X"
  std::vector<TMenuItem> subMenu;

  bool IsSeparator() const { return name.empty(); }
};

TMenuItem MenuItem(std::string name, uint16_t command, uint16_t keyCode = 0,
                   uint16_t helpCtx = 0, std::string param = {});
TMenuItem SubMenu(std::string name, std::vector<TMenuItem> items, uint16_t helpCtx = 0);
TMenuItem MenuLine();

}  // namespace ui
