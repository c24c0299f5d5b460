/*
 * Turns a hot-key character, after UpperChar, into its Alt code when it is a letter or digit, else
 * 0.
 */
#include "ui/keys.h"

#include "ui/canvas.h"

namespace ui {

uint16_t AltKeyOf(uint8_t hotKey) {
  uint8_t up = UpperChar(hotKey);
  if ((up >= 'A' && up <= 'Z') || (up >= '0' && up <= '9')) return AltKey(static_cast<char>(up));
  return 0;
}

}  // namespace ui
