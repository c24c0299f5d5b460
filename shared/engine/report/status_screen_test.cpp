/*
 * Checks the status screen against a fake terminal. Draw lays out the title, the hint, the field
 * captions and a dividing line. The field setters write values into fixed columns, and Message
 * reports scroll in a window below the line, with an attribute for each code. When the fake is not
 * a terminal, nothing is drawn and each report becomes a plain line with a code prefix; a run of
 * identical reports is printed once and then summed up in a count line.
 */
#include "shared/engine/report/status_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shared/engine/report/fake_terminal_for_tests.h"

namespace {

// The screen is built on the terminal, so term is declared first and is constructed before screen.
class StatusScreen : public ::testing::Test {
 protected:
  TFakeTerminal term;
  TStatusScreen screen{term};
};

TEST_F(StatusScreen, DrawnWithTitleHintCaptionsAndLine) {
  screen.Draw("Tavrix v2.40B01 Linux");
  EXPECT_EQ(term.Row(1).find("Tavrix v2.40B01 Linux"), 28u);
  EXPECT_EQ(term.AttributeAt(1, 1), 0x1E);
  EXPECT_EQ(term.At(36, 2, 43), " ESC-Taste beenden (nach aktuellem Packet) ");
  EXPECT_EQ(term.AttributeAt(40, 2), 0x71);
  EXPECT_EQ(term.Row(4), "Pkt in Arbeit");
  EXPECT_EQ(term.Row(9), "Area-Typ/Name");
  EXPECT_EQ(term.At(40, 11, 15), "Msgs exportiert");
  EXPECT_EQ(term.At(40, 13, 8), "Badmails");
  // The dividing line is 80 copies of the byte \xC4 and fills the whole of row 14.
  EXPECT_EQ(term.Row(14), std::string(80, '\xC4'));
  EXPECT_EQ(term.AttributeAt(80, 14), 0x01);
}

TEST_F(StatusScreen, MessagesScrollInTheWindowWithTheirColours) {
  screen.Draw("T");
  screen.Message(0, "erste");
  screen.Message(1, "zweite");
  // A 100-character text with code -1 shows only its first 78 characters in the window, as row 23
  // below checks.
  screen.Message(-1, std::string(100, 'x'));
  // Each report is written on the last row and its line end scrolls it up.
  EXPECT_EQ(term.Row(21), "erste");
  EXPECT_EQ(term.AttributeAt(1, 21), 0x07);
  EXPECT_EQ(term.Row(22), "zweite");
  EXPECT_EQ(term.AttributeAt(1, 22), 0x0F);
  EXPECT_EQ(term.Row(23), std::string(78, 'x'));
  EXPECT_EQ(term.AttributeAt(1, 23), 0x0C);
  // Row 24, the last one, is empty because the line end after the last report scrolled it up.
  EXPECT_EQ(term.Row(24), "");
  // The window scrolls alone: the fields above stay.
  EXPECT_EQ(term.Row(14), std::string(80, '\xC4'));
  EXPECT_EQ(term.Row(13).substr(0, 5), "Dupes");
  // On a terminal, reports go only to the screen and never into the fake's plain lines.
  EXPECT_TRUE(term.lines.empty());
}

TEST_F(StatusScreen, FieldsInTheirPlaces) {
  screen.Draw("T");
  screen.PacketTotal(12);
  EXPECT_EQ(term.At(20, 4, 12), "    0 von 12");
  // PacketIndex counts from 0, so index 2 is shown as packet 3 of 12.
  screen.PacketIndex(2);
  EXPECT_EQ(term.At(20, 4, 13), "    3 von 12 ");
  EXPECT_EQ(term.AttributeAt(24, 4), 0x0A);
  EXPECT_EQ(term.AttributeAt(30, 4), 0x0E);
  // 25 and 3 divided by 10 give the 2.5 and 0.3 per second shown with one decimal, 2048 is shown
  // as kB of free memory, and the directory is dropped from the name.
  screen.PacketName("/in/0000ABCD.PKT", 25, 3, 10, 2048);
  EXPECT_EQ(term.At(20, 5, 12), "0000ABCD.PKT");
  EXPECT_EQ(term.At(55, 5, 24), "     2.5 Msgs/sec import");
  EXPECT_EQ(term.At(55, 6, 24), "     0.3 Msgs/sec export");
  EXPECT_EQ(term.At(55, 7, 20), "    2048 kB Mem frei");
  EXPECT_EQ(term.AttributeAt(60, 6), 0x08);
  // An empty sysop name shows a placeholder in parentheses, and the field is padded with blanks to
  // 35 columns.
  screen.PacketFrom({2, 240, 5, 0}, "");
  EXPECT_EQ(term.At(20, 6, 35), std::string("2:240/5 (unbekannt)") + std::string(16, ' '));
  // A long name is cut so the field stays 35 columns wide, and the closing parenthesis is lost.
  screen.PacketFrom({2, 240, 5, 0}, "Ein sehr langer Name eines Sysops hier");
  EXPECT_EQ(term.At(20, 6, 35), "2:240/5 (Ein sehr langer Name eine ");
  screen.PacketTo({2, 240, 100, 1});
  EXPECT_EQ(term.At(20, 7, 11), "2:240/100.1");
  screen.Area(MsgBaseType::Jam, "FIDO.GER", 1234, 56);
  EXPECT_EQ(term.Row(9).substr(19), " JAM    FIDO.GER");
  EXPECT_EQ(term.At(20, 11, 12), "        1234");
  EXPECT_EQ(term.At(55, 11, 12), "          56");
  // BaseTypeOfLetter maps a lowercase 's' to Squish, while an unknown letter such as 'Q' shows
  // dashes in the type column.
  screen.Area(BaseTypeOfLetter('s'), "Y", 0, 0);
  EXPECT_EQ(term.Row(9).substr(19), "Squish  Y");
  screen.Area(BaseTypeOfLetter('Q'), "X", 0, 0);
  EXPECT_EQ(term.Row(9).substr(19), "------  X");
  // Each count row has its own attribute: the netmail and dupe counts differ, as the checks at
  // column 31 show.
  screen.Count(StatusRow::Netmails, 7);
  screen.Count(StatusRow::Dupes, 8);
  screen.Count(StatusRow::Bad, 9);
  EXPECT_EQ(term.At(20, 12, 12), "           7");
  EXPECT_EQ(term.AttributeAt(31, 12), 0x0E);
  EXPECT_EQ(term.At(20, 13, 12), "           8");
  EXPECT_EQ(term.AttributeAt(31, 13), 0x0C);
  EXPECT_EQ(term.At(55, 13, 12), "           9");
}

TEST(StatusScreenOffTerminal, ReportsArePlainLinesAndFieldsStayUnwritten) {
  // Constructed with false, the fake acts as a pipe rather than a terminal.
  TFakeTerminal pipe(false);
  TStatusScreen screen(pipe);
  screen.Draw("T");
  screen.PacketTotal(3);
  screen.Area(MsgBaseType::Jam, "FIDO.GER", 1, 2);
  screen.Message(0, "gut");
  screen.Message(-1, std::string(100, 'y'));
  EXPECT_EQ(pipe.Row(1), "");
  EXPECT_EQ(pipe.Row(9), "");
  // Only the two reports reach the lines, with O: for code 0 and E: for -1, and the 100-character
  // text is not cut here.
  ASSERT_EQ(pipe.lines.size(), 2u);
  EXPECT_EQ(pipe.lines[0], "O:gut");
  EXPECT_EQ(pipe.lines[1], "E:" + std::string(100, 'y'));
}

TEST(StatusScreenOffTerminal, ARepeatedReportIsShownOnceAndThenCounted) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> reports;
    std::vector<std::string> lines;  // after the end of the reports
  };
  // Each case lists code and text pairs and the lines expected once the screen is gone; for
  // example, three identical errors give the line once and then a count of 2 further ones.
  const std::vector<Case> cases{
      {"a run of one error",
       {{-1, "Limit"}, {-1, "Limit"}, {-1, "Limit"}},
       {"E:Limit", "E:Limit (noch 2 mal)"}},
      {"the count comes before the next different report",
       {{-1, "Limit"}, {-1, "Limit"}, {0, "Dupe"}, {0, "Dupe"}, {-1, "Limit"}},
       {"E:Limit", "E:Limit (noch 1 mal)", "O:Dupe", "O:Dupe (noch 1 mal)", "E:Limit"}},
      {"the same text as error and as comment is no repeat",
       {{-1, "x"}, {0, "x"}},
       {"E:x", "O:x"}},
      {"nothing repeated, nothing counted",
       {{0, "a"}, {0, "b"}, {0, "a"}},
       {"O:a", "O:b", "O:a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeTerminal pipe(false);
    {
      TStatusScreen screen(pipe);
      for (const auto& [code, text] : c.reports) screen.Message(code, text);
    }
    EXPECT_EQ(pipe.lines, c.lines);
  }
}

TEST(StatusScreenOffTerminal, TheCountOfARepeatIsShownWhenTheReportsEnd) {
  TFakeTerminal pipe(false);
  TStatusScreen screen(pipe);
  // Of four identical errors the first is printed, and the other three are held as a count until
  // EndReports.
  for (int i = 0; i < 4; ++i) screen.Message(-1, "Limit");
  EXPECT_EQ(pipe.lines, (std::vector<std::string>{"E:Limit"}));
  screen.EndReports();
  EXPECT_EQ(pipe.lines, (std::vector<std::string>{"E:Limit", "E:Limit (noch 3 mal)"}));
  // A second EndReports finds no pending count and adds no line.
  screen.EndReports();
  EXPECT_EQ(pipe.lines.size(), 2u) << "a count is shown once";
}

}  // namespace
