/*
 * Sends reports to the log window and the message window through the desktop, the way a program's
 * reports arrive, and checks the terminal lines and the drawn screen. A report is a cmReportText
 * broadcast carrying a string pointer or nullptr. Report is the one entry point the tests share,
 * and the bounds used here fix the terminal width at 74.
 */
#include "ui/log_window.h"

#include <gtest/gtest.h>

#include "ui/app_for_tests.h"
#include "ui/message_window.h"

namespace ui {
namespace {

// The broadcast slot takes a non-const pointer, so the const is cast away. The log window reads
// the text through a const pointer.
void Report(TApplication& app, const std::string* text) {
  Message(app.desktop, evBroadcast, cmReportText, const_cast<std::string*>(text));
}

TEST(LogWindow, AppendsEveryReportAsOneLineOfTheTerminalWidth) {
  TAppForTests t;
  auto* log = t.app.desktop->Add(std::make_unique<TLogWindow>(TRect(2, 15, 78, 23)));
  EXPECT_EQ(log->title, "Meldungen");
  const int width = log->terminal->size.x;
  // The padding checks below depend on this width.
  ASSERT_EQ(width, 74);
  std::string first = "Area FIDO.GER angelegt";
  std::string longOne(300, 'x');
  std::string nul(1, '\0');
  Report(t.app, &first);
  Report(t.app, &longOne);
  Report(t.app, &nul);  // a lone NUL adds nothing
  const auto& lines = log->terminal->Lines();
  ASSERT_EQ(lines.size(), 3u);  // two lines and the empty one being written
  // 22 characters padded with 52 spaces to a width of 74.
  EXPECT_EQ(lines[0], first + std::string(width - first.size(), ' '));
  EXPECT_EQ(lines[1], std::string(width, 'x'));
  t.app.Redraw();
  // Window at desktop row 15, screen row 16; text inside the frame.
  EXPECT_EQ(t.screen.Text(3, 17, static_cast<int>(first.size())), first) << t.screen.Dump();
  EXPECT_EQ(t.screen.Text(3, 18, 3), "xxx");
}

TEST(LogWindow, ControlCharactersShowEscapedAndKeepTheReportOnOneLine) {
  TAppForTests t;
  auto* log = t.app.desktop->Add(std::make_unique<TLogWindow>(TRect(2, 15, 78, 23)));
  const int width = log->terminal->size.x;
  // CR, LF, ESC, DEL and NUL would each end or move the line unescaped. The NUL is appended on its
  // own because a string literal would end there.
  std::string hostile = std::string("Area FIDO\r\nGER\x1B[2J\x7F") + '\0' + "X angelegt";
  std::string next = "danach";
  Report(t.app, &hostile);
  Report(t.app, &next);
  const auto& lines = log->terminal->Lines();
  // The CR LF inside the report did not start a line of its own: still two lines plus the one
  // being written.
  ASSERT_EQ(lines.size(), 3u);
  const std::string shown = "Area FIDO\\x0D\\x0AGER\\x1B[2J\\x7F\\x00X angelegt";
  EXPECT_EQ(lines[0], shown + std::string(width - shown.size(), ' '));
  EXPECT_EQ(lines[1].substr(0, next.size()), next);
}

TEST(LogWindow, KeepsTheNewestLinesWhenTheBufferIsFull) {
  TAppForTests t;
  // A 20 by 5 window gets a small buffer, so the ten reports below overflow it and the oldest
  // lines must be dropped.
  auto* log = t.app.desktop->Add(std::make_unique<TLogWindow>(TRect(0, 10, 20, 15)));
  for (int i = 1; i <= 10; ++i) {
    std::string line = "Zeile " + std::to_string(i);
    Report(t.app, &line);
  }
  t.app.Redraw();
  // Three rows inside the frame show the last three reports.
  EXPECT_EQ(t.screen.Text(1, 12, 8), "Zeile 8 ") << t.screen.Dump();
  EXPECT_EQ(t.screen.Text(1, 13, 8), "Zeile 9 ");
  EXPECT_EQ(t.screen.Text(1, 14, 8), "Zeile 10");
  // At most the three shown rows and the one being written remain.
  EXPECT_LE(log->terminal->Lines().size(), 4u);
}

TEST(LogWindow, NullReportHidesAndAReportOrShowLogShowsItAgain) {
  TAppForTests t;
  auto* log = t.app.desktop->Add(std::make_unique<TLogWindow>(TRect(2, 15, 78, 23)));
  // A null report hides the window even before any text arrived.
  Report(t.app, nullptr);
  EXPECT_FALSE(log->GetState(sfVisible));
  std::string text = "Fehler";
  Report(t.app, &text);
  EXPECT_TRUE(log->GetState(sfVisible));
  Report(t.app, nullptr);
  // The menu command "Infofenster zeigen" reaches the hidden window too.
  TEvent show = TEvent::Command(cmShowLog);
  // The command goes through the application, not as a broadcast, and must come back consumed.
  t.app.HandleEvent(show);
  EXPECT_TRUE(log->GetState(sfVisible));
  EXPECT_EQ(show.what, evNothing);
  // Hiding kept the earlier text.
  EXPECT_EQ(log->terminal->Lines().front().substr(0, 6), "Fehler");
}

TEST(LogWindow, IgnoresEverythingElse) {
  TAppForTests t;
  auto* log = t.app.desktop->Add(std::make_unique<TLogWindow>(TRect(2, 15, 78, 23)));
  // Close, zoom and a plain key all stay uncleared, and the window keeps its place and bounds.
  for (TEvent e : {TEvent::Command(cmClose), TEvent::Command(cmZoom), TEvent::Key('a')}) {
    TEvent copy = e;
    log->HandleEvent(copy);
    EXPECT_NE(copy.what, evNothing);
  }
  EXPECT_TRUE(t.app.desktop->Contains(log));
  EXPECT_EQ(log->GetBounds(), TRect(2, 15, 78, 23));
}

TEST(MessageWindow, SizeFollowsTheTextAndReportsReplaceIt) {
  TAppForTests t;
  // The size follows from the 70-character text and the second argument. The test pins it at 37 by
  // 7.
  auto* w = t.app.desktop->Add(std::make_unique<TMessageWindow>(std::string(70, 'm'), 5));
  EXPECT_EQ(w->size.x, 37);
  EXPECT_EQ(w->size.y, 7);
  EXPECT_EQ(w->title, "Meldung");
  // (80-37)/2 = 21.
  EXPECT_EQ(w->origin.x, (80 - 37) / 2);  // centred on the desktop
  std::string report = "Export fertig";
  Report(t.app, &report);
  t.app.Redraw();
  EXPECT_NE(t.screen.Dump().find("Export fertig"), std::string::npos);
  // The message window hides and shows on reports as the log window does.
  Report(t.app, nullptr);
  EXPECT_FALSE(w->GetState(sfVisible));
  Report(t.app, &report);
  EXPECT_TRUE(w->GetState(sfVisible));
}

TEST(MessageWindow, BothWindowsHearTheSameReport) {
  TAppForTests t;
  auto* log = t.app.desktop->Add(std::make_unique<TLogWindow>(TRect(2, 15, 78, 23)));
  auto* w = t.app.desktop->Add(std::make_unique<TMessageWindow>("alt", 5));
  std::string report = "neu";
  Report(t.app, &report);
  EXPECT_EQ(log->terminal->Lines().front().substr(0, 3), "neu");
  // The text of the message window holds the report behind a leading \x03 byte, which the test
  // expects as is.
  EXPECT_EQ(w->messageText->Text(), "\x03neu");
}

}  // namespace
}  // namespace ui
