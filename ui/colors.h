#pragma once
// Colours of the views. A window has one of three palettes; the views inside
// it take their colours from that palette.
#include <cstdint>

namespace ui {

enum class TWindowPalette : uint8_t { BlueWindow, CyanWindow, GrayWindow };

struct TColors {
  uint8_t framePassive;
  uint8_t frameActive;
  uint8_t frameIcon;
  uint8_t text;            // window interior, static text
  uint8_t labelNormal;
  uint8_t labelSelected;
  uint8_t labelShortcut;
  uint8_t inputNormal;
  uint8_t inputSelected;   // selected text block
  uint8_t inputArrow;
  uint8_t buttonNormal;
  uint8_t buttonDefault;
  uint8_t buttonSelected;
  uint8_t buttonShortcut;
  uint8_t buttonShadow;
  uint8_t clusterNormal;
  uint8_t clusterSelected;
  uint8_t clusterShortcut;
  uint8_t listNormal;
  uint8_t listFocused;
  uint8_t listSelected;
  uint8_t scrollBar;
  uint8_t scrollIcons;
  uint8_t historyButton;
};

const TColors& PaletteColors(TWindowPalette palette);

// Colours outside windows.
namespace color {
inline constexpr uint8_t kDesktop = 0x71;
inline constexpr uint8_t kMenuNormal = 0x70;
inline constexpr uint8_t kMenuShortcut = 0x74;
inline constexpr uint8_t kMenuSelected = 0x20;
inline constexpr uint8_t kMenuSelectedShortcut = 0x24;
inline constexpr uint8_t kMenuDisabled = 0x78;
}  // namespace color

}  // namespace ui
