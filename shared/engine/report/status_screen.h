#pragma once
// The toss status screen of the mail processor, 80 by 25 cells:
//
//   row  1      title, yellow on blue
//   row  2      ESC hint, blue on light grey
//   rows 4-7    packet count, name, origin with sysop, destination;
//               import and export rates and free memory at column 55
//   row  9      base type and tag of the current area
//   rows 11-13  imported / exported, netmails, dupes / bad messages
//   row 14      a horizontal box line
//   rows 15-24  the scrolling window of reports
//
// Only a terminal gets the screen. Elsewhere (a pipe, cron) the fields stay
// unwritten and each report is one plain line; a report the same as the one
// before is counted instead, as the log counts it, and shown once as
// "<report> (noch N mal)" before the next different one and at the end of
// the reports: a full base trimmed by many thousand messages reports each,
// which would otherwise fill the sysop's cron mail line by line.
//
// StatusRow names the fields by code, and TStatusData is what a run hands
// a field to show.
#include <cstdint>
#include <string>
#include <variant>

#include "shared/engine/report/screen_output.h"
#include "shared/fileio/repeat_fold.h"
#include "shared/msgbase/msg_base_type.h"
#include "support/znlib/nodeaddr.h"

namespace StatusRow {
inline constexpr uint8_t PacketTotal = 4;
inline constexpr uint8_t PacketName = 5;
inline constexpr uint8_t PacketFrom = 6;
inline constexpr uint8_t PacketTo = 7;
inline constexpr uint8_t Area = 9;
inline constexpr uint8_t Counters = 11;
inline constexpr uint8_t Netmails = 12;
inline constexpr uint8_t Dupes = 13;
// Codes that are no rows.
inline constexpr uint8_t PacketIndex = 41;
inline constexpr uint8_t Bad = 131;
}  // namespace StatusRow

class TArea;

// What a status update shows: a counter, a packet file name, a node address
// or an area, by code (StatusRow).
using TStatusData = std::variant<int32_t, std::string, TNodeAddr, const TArea*>;

class TStatusScreen {
 public:
  explicit TStatusScreen(TScreenOutput& out) : out_(out) {}
  ~TStatusScreen() { EndReports(); }
  TStatusScreen(const TStatusScreen&) = delete;
  TStatusScreen& operator=(const TStatusScreen&) = delete;

  // Draws the empty screen with its title.
  void Draw(const std::string& title);
  // Shows one report: in the window at the bottom on a terminal (white for
  // code 1, light red for code -1), else as a plain line.
  void Message(int code, const std::string& text);
  // Shows how often the last plain report repeated, if it did.
  void EndReports();

  // The fields; each leaves the cursor behind what it wrote.
  void PacketTotal(uint16_t total);
  // index counts from 0; the screen counts from 1.
  void PacketIndex(uint16_t index);
  void PacketName(const std::string& fileName, int32_t imported, int32_t exported,
                  int32_t seconds, int64_t freeKilobytes);
  // An empty sysop name shows the sender as unknown.
  void PacketFrom(const TNodeAddr& addr, const std::string& sysop);
  void PacketTo(const TNodeAddr& addr);
  void Area(MsgBaseType baseType, const std::string& tag, int32_t imported, int32_t exported);
  // The imported and exported counters alone, as they stand at a toss's end.
  void Counters(int32_t imported, int32_t exported);
  void Count(uint8_t code, int32_t value);
  // Codes that name no field only move the cursor to column 20 of that row.
  void MoveTo(uint8_t code);

 private:
  void Attribute(uint8_t attribute);
  void GotoXY(int column, int row);
  void Write(const std::string& text);
  void ClearToEndOfLine();
  void BoxLine();

  TScreenOutput& out_;
  uint8_t attribute_ = 7;
  uint16_t packetTotal_ = 0;
  bool windowLineDrawn_ = false;
  // The last plain report, whether it was an error, and how often it came
  // again since it was shown.
  TRepeatFold repeats_;
  bool lastError_ = false;
};
