/*
 * Drives a dialog with one input line and a default OK button. Direct key events check editing,
 * scrolling and the length limit. Scripted events run the dialog modally to check validators.
 */
#include "ui/input_line.h"

#include <gtest/gtest.h>

#include "ui/app_for_tests.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/upper_validator.h"

namespace ui {
namespace {

// Builds the dialog on the desktop without running it; the line is the first selectable child
// inserted, so it becomes current.
struct LineDialog {
  LineDialog(TAppForTests& t, std::unique_ptr<TValidator> validator, int maxLen = 10) {
    auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 8), "Test");
    line = d->Add(std::make_unique<TInputLine>(TRect(2, 2, 20, 3), maxLen, std::move(validator)));
    d->Add(std::make_unique<TButton>(TRect(2, 5, 12, 7), "O~K~", cmOK, bfDefault));
    dialog = t.app.desktop->Add(std::move(d));
  }
  TDialog* dialog;
  TInputLine* line;
};

TEST(InputLine, EditingKeysAndMaximumLength) {
  struct Case {
    std::string start;
    std::vector<uint16_t> keys;
    std::string result;
  } cases[] = {
      {"", {'a', 'b', 'c'}, "abc"},
      {"alt", {'n'}, "n"},                                  // focused text is replaced
      {"abc", {kbEnd, kbLeft, kbBack}, "ac"},
      {"abc", {kbHome, kbDel, 'x'}, "xbc"},
      {"abc", {kbHome, kbIns, 'x', 'y'}, "xyc"},            // overwrite mode
      {"", {'1', '2', '3', '4', '5', '6'}, "12345"},        // maxLen 5
      {"\x84", {kbEnd, 0x94}, "\x84\x94"},                  // CP437 umlauts
  };
  // Each case gets a fresh application and a line of at most 5 characters, so the sixth digit is
  // dropped.
  for (const Case& c : cases) {
    TAppForTests t;
    LineDialog d(t, nullptr, 5);
    d.line->SetText(c.start);
    d.line->Select();
    // The whole start text is selected, so the first typed key replaces it, as the "alt" case
    // shows.
    d.line->SelectAll(true);
    for (uint16_t k : c.keys) {
      TEvent e = TEvent::Key(k);
      d.dialog->HandleEvent(e);
    }
    EXPECT_EQ(d.line->Text(), c.result) << c.start;
  }
}

TEST(InputLine, LongTextScrollsWithArrowMarks) {
  TAppForTests t;
  LineDialog d(t, nullptr, 40);
  // 36 characters in an 18-column line leave 16 text columns at screen columns 3..18, with the
  // arrow marks at 2 and 19.
  d.line->SetText("ABC" + std::string(30, 'a') + "XYZ");  // wider than the 16 visible columns
  t.app.Redraw();
  // The dialog stands at (0,0) of the desktop, so the line is at (2,3); a
  // text that does not fit shows its beginning, focused or not.
  for (bool focused : {false, true}) {
    if (focused) d.line->Select();
    t.app.Redraw();
    EXPECT_EQ(t.screen.Text(3, 3, 3), "ABC") << focused << "\n" << t.screen.Dump();
    EXPECT_EQ(t.screen.Get(2, 3).ch, ' ') << focused;
    EXPECT_EQ(t.screen.Get(19, 3).ch, 0x10) << focused;
  }
  TEvent end = TEvent::Key(kbEnd);
  // End scrolls to firstPos 21, so XYZ at positions 33..35 lands on columns 15..17, and the left
  // mark appears.
  d.dialog->HandleEvent(end);
  t.app.Redraw();
  EXPECT_EQ(t.screen.Get(2, 3).ch, 0x11) << t.screen.Dump();
  EXPECT_EQ(t.screen.Text(15, 3, 3), "XYZ");
  TEvent home = TEvent::Key(kbHome);
  // Home returns to firstPos 0: the left mark goes and the right one stays.
  d.dialog->HandleEvent(home);
  t.app.Redraw();
  EXPECT_EQ(t.screen.Get(19, 3).ch, 0x10);
  EXPECT_EQ(t.screen.Get(2, 3).ch, ' ');
}

TEST(InputLine, RangeValidatorRefusesKeysAndKeepsTheDialogOpenUntilValid) {
  TAppForTests t;
  LineDialog d(t, std::make_unique<TRangeValidator>(1, 100));
  // Three Backs clear 500 because the refused text stays in the line with the cursor at its end.
  t.events.Type("a5").Type("00")  // 'a' refused by the filter
      .Key(kbEnter)               // OK: 500 is out of range -> error box
      .Key(kbEnter)               // closes the error box; the dialog stays
      .Key(kbBack).Key(kbBack).Key(kbBack).Type("50")
      .Key(kbEnter);
  // ExecView returns only once Valid accepts, so the refused first Enter still ends in cmOK.
  EXPECT_EQ(t.app.desktop->ExecView(d.dialog), cmOK);
  EXPECT_EQ(d.line->Text(), "50");
  EXPECT_TRUE(t.events.Empty());
  bool errorShown = false;
  // The error must have shown in at least one frame kept in t.events.frames.
  for (const std::string& frame : t.events.frames)
    errorShown |= frame.find("Value not in the range 1 to 100") != std::string::npos;
  EXPECT_TRUE(errorShown);
}

TEST(InputLine, CancelNeedsNoValidText) {
  TAppForTests t;
  LineDialog d(t, std::make_unique<TRangeValidator>(1, 100));
  // 500 is out of range, yet Esc ends the run, since TInputLine::Valid skips the validator for
  // cmCancel.
  t.events.Type("500").Key(kbEsc);
  EXPECT_EQ(t.app.desktop->ExecView(d.dialog), cmCancel);
  EXPECT_TRUE(t.events.Empty());
}

TEST(UpperValidator, UpperCasesWhileTypingAndAcceptsEverything) {
  TAppForTests t;
  LineDialog d(t, std::make_unique<TUpperValidator>(), 20);
  // Typed lower-case letters come out upper-case; digits, the dot, the space and ! are kept.
  t.events.Type("fido.ger 1!").Key(kbEnter);
  EXPECT_EQ(t.app.desktop->ExecView(d.dialog), cmOK);
  EXPECT_EQ(d.line->Text(), "FIDO.GER 1!");
}

}  // namespace
}  // namespace ui
