#pragma once
// Command numbers of the window layer. The window programs number their own
// commands from 1000 on; a few of theirs that the layer's views answer
// (cmShowLog, cmReportText) are listed here as well.
#include <cstdint>

namespace ui {

inline constexpr uint16_t cmValid = 0;
inline constexpr uint16_t cmQuit = 1;
inline constexpr uint16_t cmError = 2;
inline constexpr uint16_t cmMenu = 3;
inline constexpr uint16_t cmClose = 4;
inline constexpr uint16_t cmZoom = 5;
inline constexpr uint16_t cmResize = 6;
inline constexpr uint16_t cmNext = 7;
inline constexpr uint16_t cmPrev = 8;
inline constexpr uint16_t cmHelp = 9;
// Commands that end a dialog.
inline constexpr uint16_t cmOK = 10;
inline constexpr uint16_t cmCancel = 11;
inline constexpr uint16_t cmYes = 12;
inline constexpr uint16_t cmNo = 13;
inline constexpr uint16_t cmDefault = 14;
// Broadcasts between views.
inline constexpr uint16_t cmReceivedFocus = 50;
inline constexpr uint16_t cmReleasedFocus = 51;
inline constexpr uint16_t cmScrollBarChanged = 53;
inline constexpr uint16_t cmListItemSelected = 56;
inline constexpr uint16_t cmRecordHistory = 60;

// Asks the log window to show itself.
inline constexpr uint16_t cmShowLog = 1098;
// A report for the log and message windows; infoPtr points to the text
// (a std::string), nullptr asks them to hide.
inline constexpr uint16_t cmReportText = 1099;

// Help contexts.
inline constexpr uint16_t hcNoContext = 0;

}  // namespace ui
