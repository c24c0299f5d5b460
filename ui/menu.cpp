/*
 * Builds menu tree nodes. Items carry a command, submenus keep command 0 and hold a list of items,
 * and separators are items with an empty name.
 */
#include "ui/menu.h"

namespace ui {

TMenuItem MenuItem(std::string name, uint16_t command, uint16_t keyCode, uint16_t helpCtx,
                   std::string param) {
  TMenuItem item;
  item.name = std::move(name);
  item.command = command;
  item.keyCode = keyCode;
  item.helpCtx = helpCtx;
  item.param = std::move(param);
  return item;
}

TMenuItem SubMenu(std::string name, std::vector<TMenuItem> items, uint16_t helpCtx) {
  TMenuItem item;
  item.name = std::move(name);
  item.helpCtx = helpCtx;
  item.subMenu = std::move(items);
  return item;
}

TMenuItem MenuLine() { return TMenuItem{}; }

}  // namespace ui
