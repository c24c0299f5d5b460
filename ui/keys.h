#pragma once
// Key codes of key events. A typed character is its own CP437 byte
// (0x20..0xFF); Back, Tab, Enter and Esc keep their control codes; the other
// keys have codes above 0xFF. Alt with a letter or digit is kbAltBase plus the
// upper-case character.
#include <cstdint>

namespace ui {

enum TKey : uint16_t {
  kbNoKey = 0,
  kbBack = 0x08,
  kbTab = 0x09,
  kbEnter = 0x0D,
  kbEsc = 0x1B,
  kbSpace = 0x20,

  kbUp = 0x100,
  kbDown,
  kbLeft,
  kbRight,
  kbHome,
  kbEnd,
  kbPgUp,
  kbPgDn,
  kbIns,
  kbDel,
  kbShiftTab,
  kbCtrlEnter,
  kbCtrlPgUp,
  kbCtrlPgDn,
  kbAltSpace,
  kbAltMinus,
  kbGrayPlus,
  kbGrayMinus,
  kbAltF3,
  kbF1 = 0x120,
  kbF2,
  kbF3,
  kbF4,
  kbF5,
  kbF6,
  kbF7,
  kbF8,
  kbF9,
  kbF10,

  kbAltBase = 0x200,
};

constexpr uint16_t AltKey(char upperLetterOrDigit) {
  return static_cast<uint16_t>(kbAltBase + static_cast<uint8_t>(upperLetterOrDigit));
}
inline constexpr uint16_t kbAltX = AltKey('X');

// The Alt key code of a hot-key character, 0 for none.
uint16_t AltKeyOf(uint8_t hotKey);
// The character a key code types, 0 for keys that type nothing.
inline uint8_t TypedChar(uint16_t keyCode) {
  return keyCode >= 0x20 && keyCode <= 0xFF ? static_cast<uint8_t>(keyCode) : 0;
}

}  // namespace ui
