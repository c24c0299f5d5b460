/*
 * Draws the toss status screen onto a TScreenOutput, or, when the output is no terminal, turns
 * reports into plain lines with repeats folded. Every drawing step positions the cursor with an
 * ANSI sequence and sets colour through Attribute, so attribute_ mirrors the terminal; then it
 * writes and flushes. Draw lays out the title, hint, captions and box line. The field methods then
 * write values at column 20 or 55 of their rows, and Message scrolls reports through rows 15 to 24
 * under the box line.
 */
#include "shared/engine/report/status_screen.h"

#include "platform/console.h"
#include "support/znlib/znstring.h"

namespace {

// PC text attributes carry the background in the high nibble: 0x1E is yellow on blue, 0x71 blue on
// light grey.
constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kTitle = 0x1E;
constexpr uint8_t kHint = 0x71;
constexpr uint8_t kBoxLine = 0x01;
constexpr uint8_t kGreen = 0x0A;
constexpr uint8_t kRed = 0x0C;
constexpr uint8_t kYellow = 0x0E;
constexpr uint8_t kWhite = 0x0F;
constexpr uint8_t kGrey = 0x08;
// Captions at column 1 end by column 15 and those at column 40 by column 54. Values therefore
// start at 20 and 55.
constexpr int kValueColumn = 20;
constexpr int kRightColumn = 55;
constexpr int kWindowTop = 15;
constexpr int kWindowBottom = 24;
constexpr size_t kWindowWidth = 78;

struct Caption {
  int column, row;
  const char* text;
};
constexpr Caption kCaptions[] = {
    {1, 4, "Pkt in Arbeit"},    {1, 5, "Pkt Name"},         {1, 6, "Pkt von"},
    {1, 7, "Pkt an"},           {1, 9, "Area-Typ/Name"},    {1, 11, "Msgs importiert"},
    {40, 11, "Msgs exportiert"}, {1, 12, "Netmails"},        {1, 13, "Dupes"},
    {40, 13, "Badmails"},
};

// Each name is eight characters wide, so the tag written after it always starts at column 28.
std::string BaseTypeName(MsgBaseType baseType) {
  switch (baseType) {
    case MsgBaseType::Ezycom: return "Ezycom  ";
    case MsgBaseType::Hudson: return "Hudson  ";
    case MsgBaseType::Jam: return " JAM    ";
    case MsgBaseType::Squish: return "Squish  ";
    case MsgBaseType::FidoMsg: return " *.MSG  ";
    default: return "------  ";
  }
}

std::string Number(int64_t n, uint8_t width) {
  return znstring::LEFTPAD(std::to_string(n), width);
}

}  // namespace

void TStatusScreen::Attribute(uint8_t attribute) {
  attribute_ = attribute;
  // Keeps attribute_ in step with the terminal, so BoxLine and Message can restore the colour they
  // found.
  out_.Control(platform::AnsiTextAttribute(attribute));
}

void TStatusScreen::GotoXY(int column, int row) {
  out_.Control(platform::AnsiGotoXY(column, row));
}

void TStatusScreen::Write(const std::string& text) { out_.Text(text); }

void TStatusScreen::ClearToEndOfLine() { out_.Control(platform::AnsiClearToEndOfLine()); }

void TStatusScreen::BoxLine() {
  const uint8_t previous = attribute_;
  GotoXY(1, 14);
  Attribute(kBoxLine);
  // 0xC4 is the CP437 horizontal line; 80 of them span row 14.
  Write(std::string(80, '\xC4'));
  Attribute(previous);
}

void TStatusScreen::Draw(const std::string& title) {
  // On a pipe nothing is drawn and windowLineDrawn_ stays false.
  if (!out_.IsTerminal()) return;
  // Drops any window a previous Message left set, so clearing and positioning reach the whole
  // screen.
  out_.Control(platform::AnsiResetScrollRegion());
  out_.Control(platform::AnsiClearScreen());
  Attribute(kTitle);
  GotoXY(1, 1);
  ClearToEndOfLine();
  Write(znstring::CENTER(title, 78));
  Attribute(kHint);
  GotoXY(1, 2);
  ClearToEndOfLine();
  GotoXY(36, 2);
  Write(" ESC-Taste beenden (nach aktuellem Packet) ");
  Attribute(kNormal);
  for (const Caption& c : kCaptions) {
    GotoXY(c.column, c.row);
    Write(c.text);
  }
  BoxLine();
  // Keeps Message from drawing the box line again.
  windowLineDrawn_ = true;
  out_.Flush();
}

void TStatusScreen::Message(int code, const std::string& text) {
  if (!out_.IsTerminal()) {
    const bool error = code < 0;
    // A report equal to the last one, and of the same kind, is only counted. A different text, or
    // a switch between error and normal, ends the run: the pending "noch N mal" line goes out
    // first, before the new report.
    if (error == lastError_ && repeats_.Repeats(text)) return;
    EndReports();
    out_.Line(text, error);
    repeats_.Shown(text);
    lastError_ = error;
    return;
  }
  const uint8_t previous = attribute_;
  // On a terminal, a report that comes before Draw still gets the box line above its window.
  if (!windowLineDrawn_) {
    BoxLine();
    windowLineDrawn_ = true;
  }
  // Writing at row 24 and then sending a newline scrolls only rows 15..24. Resetting the region
  // afterwards lets the field writes reach rows 1 to 14 again.
  out_.Control(platform::AnsiScrollRegion(kWindowTop, kWindowBottom));
  // Code 1 is white, code -1 light red, and any other code grey.
  Attribute(code == 1 ? kWhite : code == -1 ? kRed : kNormal);
  GotoXY(1, kWindowBottom);
  // Text past 78 characters is cut, so it never wraps out of the window.
  Write(text.substr(0, kWindowWidth));
  ClearToEndOfLine();
  out_.Control("\n");
  out_.Control(platform::AnsiResetScrollRegion());
  Attribute(previous);
  out_.Flush();
}

void TStatusScreen::EndReports() {
  // TakeCountLine is empty when the last report did not repeat. The count line goes to the same
  // stream as the report it counts.
  const std::string count = repeats_.TakeCountLine();
  if (count.empty()) return;
  out_.Line(count, lastError_);
  out_.Flush();
}

void TStatusScreen::MoveTo(uint8_t code) {
  if (!out_.IsTerminal()) return;
  Attribute(kNormal);
  GotoXY(kValueColumn, code);
}

void TStatusScreen::PacketTotal(uint16_t total) {
  // Stored before the terminal check, so PacketIndex can show the total later.
  packetTotal_ = total;
  if (!out_.IsTerminal()) return;
  MoveTo(StatusRow::PacketTotal);
  // "    0" fills the same five columns that PacketIndex later writes.
  Write("    0 von " + std::to_string(total));
  out_.Flush();
}

void TStatusScreen::PacketIndex(uint16_t index) {
  if (!out_.IsTerminal()) return;
  MoveTo(StatusRow::PacketTotal);
  Attribute(kGreen);
  Write(Number(index + 1, 5));
  Attribute(kNormal);
  Write(" von ");
  Attribute(kYellow);
  Write(std::to_string(packetTotal_));
  Attribute(kNormal);
  // The trailing blanks cover digits left over from a longer number written earlier.
  Write("   ");
  out_.Flush();
}

void TStatusScreen::PacketName(const std::string& fileName, int32_t imported, int32_t exported,
                               int32_t seconds, int64_t freeKilobytes) {
  if (!out_.IsTerminal()) return;
  MoveTo(StatusRow::PacketName);
  Write(znstring::JUSTFILENAME(fileName) + "   ");
  // A packet read in under a second counts as one second, so its rates show the plain counts
  // instead of dividing by zero: 120 imported at 0 seconds shows 120.0.
  if (seconds < 1) seconds = 1;
  Attribute(kGrey);
  // The rates and free memory sit at column 55 of rows 5, 6 and 7, beside the name, origin and
  // destination.
  GotoXY(kRightColumn, StatusRow::PacketName);
  Write(znstring::REAL2STR(static_cast<double>(imported) / seconds, 8, 1) + " Msgs/sec import");
  GotoXY(kRightColumn, StatusRow::PacketFrom);
  Write(znstring::REAL2STR(static_cast<double>(exported) / seconds, 8, 1) + " Msgs/sec export");
  GotoXY(kRightColumn, StatusRow::PacketTo);
  Write(Number(freeKilobytes, 8) + " kB Mem frei");
  Attribute(kNormal);
  out_.Flush();
}

void TStatusScreen::PacketFrom(const TNodeAddr& addr, const std::string& sysop) {
  if (!out_.IsTerminal()) return;
  MoveTo(StatusRow::PacketFrom);
  const std::string text = znstring::ADDRTOADDRSTR(addr) + " (" +
                           (sysop.empty() ? std::string("unbekannt") : sysop) + ")";
  Attribute(kGreen);
  // Cut and padded to 34 columns (20 to 53), so a shorter sender hides a longer one and never
  // reaches the rates at column 55.
  Write(znstring::PAD(text.substr(0, 34), 34) + " ");
  Attribute(kNormal);
  out_.Flush();
}

void TStatusScreen::PacketTo(const TNodeAddr& addr) {
  if (!out_.IsTerminal()) return;
  MoveTo(StatusRow::PacketTo);
  // Padded to 24 columns, so a shorter address overwrites a longer one.
  Write(znstring::PAD(znstring::ADDRTOADDRSTR(addr), 24));
  out_.Flush();
}

void TStatusScreen::Area(MsgBaseType baseType, const std::string& tag, int32_t imported,
                         int32_t exported) {
  if (!out_.IsTerminal()) return;
  MoveTo(StatusRow::Area);
  Write(BaseTypeName(baseType) + tag);
  // Clears the rest of the row, so a shorter tag hides a longer one.
  ClearToEndOfLine();
  Counters(imported, exported);
}

void TStatusScreen::Counters(int32_t imported, int32_t exported) {
  if (!out_.IsTerminal()) return;
  // Row 11 holds imported at column 20 and exported at column 55, each 12 wide.
  GotoXY(kValueColumn, StatusRow::Counters);
  Write(Number(imported, 12));
  GotoXY(kRightColumn, StatusRow::Counters);
  Write(Number(exported, 12));
  out_.Flush();
}

void TStatusScreen::Count(uint8_t code, int32_t value) {
  if (!out_.IsTerminal()) return;
  // Netmails and Dupes are values at column 20 of their own rows. Bad has no row (code 131) and
  // goes at column 55 of the dupes row, after the "Badmails" caption. Any other code only moves
  // the cursor and writes nothing.
  switch (code) {
    case StatusRow::Netmails:
      MoveTo(code);
      Attribute(kYellow);
      break;
    case StatusRow::Dupes:
      MoveTo(code);
      Attribute(kRed);
      break;
    case StatusRow::Bad:
      Attribute(kNormal);
      GotoXY(kRightColumn, StatusRow::Dupes);
      Attribute(kRed);
      break;
    default:
      MoveTo(code);
      return;
  }
  Write(Number(value, 12));
  Attribute(kNormal);
  out_.Flush();
}
