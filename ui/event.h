#pragma once
// Events travel from the program through the view tree: key presses and
// mouse clicks go along the focused chain, commands likewise, broadcasts to
// every view of a group. A view that has dealt with an event clears it.
#include <cstdint>

#include "ui/geometry.h"

namespace ui {

enum TEventWhat : uint16_t {
  evNothing = 0x0000,
  evMouseDown = 0x0001,
  evKeyDown = 0x0010,
  evCommand = 0x0100,
  evBroadcast = 0x0200,
  evMouse = evMouseDown,
  evMessage = evCommand | evBroadcast,
  evAll = 0xFFFF,
};

enum TMouseButton : uint8_t { mbLeftButton = 0x01, mbRightButton = 0x02 };

struct TEvent {
  uint16_t what = evNothing;
  // evKeyDown
  uint16_t keyCode = 0;
  // evMouseDown: screen position
  TPoint where;
  uint8_t buttons = 0;
  bool doubleClick = false;
  // evCommand, evBroadcast
  uint16_t command = 0;
  void* infoPtr = nullptr;

  static TEvent Key(uint16_t code) {
    TEvent e;
    e.what = evKeyDown;
    e.keyCode = code;
    return e;
  }
  static TEvent Command(uint16_t command, void* info = nullptr) {
    TEvent e;
    e.what = evCommand;
    e.command = command;
    e.infoPtr = info;
    return e;
  }
  static TEvent Broadcast(uint16_t command, void* info = nullptr) {
    TEvent e = Command(command, info);
    e.what = evBroadcast;
    return e;
  }
  static TEvent Mouse(TPoint where, uint8_t buttons, bool doubleClick = false) {
    TEvent e;
    e.what = evMouseDown;
    e.where = where;
    e.buttons = buttons;
    e.doubleClick = doubleClick;
    return e;
  }
};

}  // namespace ui
