/*
 * Tests the input lines that are bound to a record field. Each test builds lines over local
 * variables and checks three things: the text shown when a line is built, what reaches the
 * variable through Transfer, Valid or the destructor, and how a picker refills the text. Where a
 * write-back on destruction is tested, the lines live in an inner block so that the variables can
 * be checked after it closes. The last two tests run lines inside a real dialog under
 * TAppForTests, for the picker and for drawing.
 */
#include "ui/bound_input_line.h"

#include <gtest/gtest.h>

#include "ui/app_for_tests.h"
#include "ui/dialog.h"
#include "ui/keys.h"

namespace ui {
namespace {

// One row, 28 columns wide, shared by every line that is not drawn.
const TRect kLine(2, 2, 30, 3);

// Each case starts again from 1234 on a fresh line, so a text that does not convert shows up as an
// unchanged 1234 and a false return.
TEST(WordInputLine, StoresOnlyConvertedTextAndKeepsTheLow16Bits) {
  struct Case {
    std::string text;
    uint16_t result;
    bool converted;
  } cases[] = {
      {"abc", 1234, false}, {"70000", 4464, true}, {"42", 42, true},
      {"-1", 65535, true},  {"", 1234, false},
  };
  // "70000" stores 70000 - 65536 = 4464, and "-1" wraps to 65535; both count as converted. "abc"
  // and the empty text do not.
  for (const Case& c : cases) {
    uint16_t w = 1234;
    TWordInputLine line(kLine, 10, w);
    EXPECT_EQ(line.Text(), "1234");
    // The text is written directly, as if typed, before the transfer is asked for.
    line.data = c.text;
    EXPECT_EQ(line.Transfer(TTransferDirection::ToVariable), c.converted) << c.text;
    EXPECT_EQ(w, c.result) << c.text;
  }
}

TEST(BoundInputLines, FillTheTextFromTheFieldAndBackOnDestruction) {
  std::string s = "Fido Netz";
  int32_t l = -5;
  char c = 'J';
  TNodeAddr a{2, 240, 100, 7};
  {
    // dataSize 6 leaves one byte for the length and 5 for characters, so "Echomail" comes back as
    // "Echom" when the line is destroyed.
    TBoundInputLine sl(kLine, 20, s, 6);  // 5 characters fit the field
    TLongInputLine ll(kLine, 12, l);
    TCharInputLine cl(kLine, 1, c);
    TAddrInputLine al(kLine, a);
    EXPECT_EQ(sl.Text(), "Fido Netz");
    EXPECT_EQ(ll.Text(), "-5");
    EXPECT_EQ(cl.Text(), "J");
    EXPECT_TRUE(cl.GetState(sfCursorIns)) << "a character line types over";
    EXPECT_EQ(al.Text(), "2:240/100.7");
    EXPECT_EQ(al.maxLen, 24);
    // No transfer is asked for here; the values checked after the block reach the variables only
    // through the destructors.
    sl.data = "Echomail";
    ll.data = "100000";
    cl.data = "S";
    al.data = "1:2/3";
  }
  EXPECT_EQ(s, "Echom");
  EXPECT_EQ(l, 100000);
  EXPECT_EQ(c, 'S');
  EXPECT_EQ(a, (TNodeAddr{1, 2, 3, 0}));
}

// maxLen 4 shortens the field's text when the line is built, and the shortened text is written
// back on destruction.
TEST(BoundInputLines, TextIsCutToTheLinesMaximumAndEmptyCharLineKeepsTheCharacter) {
  std::string s = "abcdefghij";
  char c = 'H';
  {
    TBoundInputLine sl(kLine, 4, s, 20);
    TCharInputLine cl(kLine, 1, c);
    EXPECT_EQ(sl.Text(), "abcd");
    // An empty character line has no character to store, so c keeps 'H'.
    cl.data.clear();
  }
  EXPECT_EQ(s, "abcd");
  EXPECT_EQ(c, 'H');
}

// SetData changes both the variable and the text, with no transfer in between.
TEST(BoundInputLines, SetDataReplacesFieldAndText) {
  uint16_t w = 1;
  TNodeAddr a{};
  TWordInputLine wl(kLine, 5, w);
  TAddrInputLine al(kLine, a);
  wl.SetData(uint16_t{815});
  al.SetData(TNodeAddr{2, 2426, 1, 0});
  EXPECT_EQ(w, 815);
  EXPECT_EQ(wl.Text(), "815");
  EXPECT_EQ(al.Text(), "2:2426/1");
}

// Valid returns true for every command here. Only OK and Close copy "99" into w; after Cancel, w
// keeps 7 until the line's destructor runs at the end of the iteration.
TEST(BoundInputLines, OkAndCloseTransferWhileTheDialogIsOpen) {
  for (uint16_t command : {cmOK, cmClose, cmCancel}) {
    uint16_t w = 7;
    TWordInputLine line(kLine, 5, w);
    line.data = "99";
    EXPECT_TRUE(line.Valid(command));
    EXPECT_EQ(w, command == cmCancel ? 7 : 99) << command;
  }
}

// A picker that answers with a fixed command and choice, and records the text it was handed.
class TListPicker : public TPicker {
 public:
  explicit TListPicker(uint16_t answer, std::string chosen) : answer_(answer), chosen_(std::move(chosen)) {}
  void TakeText(const std::string& text) override { taken = text; }
  uint16_t Run() override { return answer_; }
  std::string ChosenText() const override { return chosen_; }
  std::string taken;

 private:
  uint16_t answer_;
  std::string chosen_;
};

// The line is told its maxLen is 7, so "GRUPPE-B" shows as "GRUPPE-". Cancel, or OK with an empty
// choice, leaves the field's "A". Every case consumes the event and hands the picker "A" before it
// runs.
TEST(BoundInputLine, PickerFillsTheLineOnOkWithANonEmptyChoice) {
  struct Case {
    TEvent event;
    uint16_t answer;
    std::string chosen;
    std::string result;
  } cases[] = {
      {TEvent::Key(kbF2), cmOK, "GRUPPE-B", "GRUPPE-"},  // cut to maxLen 7
      {TEvent::Key(kbDown), cmOK, "X", "X"},
      {TEvent::Key(kbF2), cmCancel, "X", "A"},
      {TEvent::Key(kbF2), cmOK, "", "A"},
      {TEvent::Mouse({5, 3}, mbRightButton), cmOK, "R", "R"},
      {TEvent::Mouse({5, 3}, mbLeftButton, true), cmOK, "D", "D"},
  };
  for (const Case& c : cases) {
    // A fresh application and dialog per case, so no picker or text carries over between cases.
    TAppForTests t;
    std::string field = "A";
    auto dialog = std::make_unique<TDialog>(TRect(0, 0, 40, 8), "Test");
    auto* line = dialog->Add(std::make_unique<TBoundInputLine>(TRect(2, 2, 20, 3), 7, field, 9));
    auto picker = std::make_unique<TListPicker>(c.answer, c.chosen);
    TListPicker* p = picker.get();
    line->SetPicker(std::move(picker));
    TEvent e = c.event;
    line->HandleEvent(e);
    EXPECT_EQ(e.what, evNothing);
    EXPECT_EQ(p->taken, "A");
    EXPECT_EQ(line->Text(), c.result) << c.chosen;
  }
}

// With no picker, F2 does nothing and does not stop typing; the line is selected first so that it
// accepts the letters.
TEST(BoundInputLine, LineWithoutPickerTreatsKeysAsText) {
  std::string field;
  TBoundInputLine line(kLine, 10, field, 11);
  line.SetState(sfSelected, true);
  for (uint16_t k : {uint16_t('a'), uint16_t(kbF2), uint16_t('b')}) {
    TEvent e = TEvent::Key(k);
    line.HandleEvent(e);
  }
  EXPECT_EQ(line.Text(), "ab");
}

// The port and kind lines are built at their final size. The path line is built with an empty
// rectangle and only later given its bounds through ChangeBounds.
TEST(BoundInputLines, ShowTheirValueBeforeTheyHadTheFocus) {
  // Lines given their width when built, and a line given it only after its
  // text, as the settings dialogs place their fields.
  uint16_t port = 12345;
  char kind = 'E';
  std::string path = "/var/spool/fido/in/";
  TAppForTests t;
  auto d = std::make_unique<TDialog>(TRect(0, 0, 60, 10), "Test");
  d->Add(std::make_unique<TWordInputLine>(TRect(2, 2, 9, 3), 5, port));   // 5 digits in 5 columns
  d->Add(std::make_unique<TCharInputLine>(TRect(2, 3, 5, 4), 1, kind));  // 1 letter in 1 column
  auto late = std::make_unique<TBoundInputLine>(TRect(), 60, path, 61);
  late->ChangeBounds(TRect(2, 4, 40, 5));
  d->Add(std::move(late));
  // A plain line takes the focus, so none of the bound lines has had it before the redraw.
  auto focus = d->Add(std::make_unique<TInputLine>(TRect(2, 6, 20, 7), 10));
  focus->Select();
  t.app.desktop->Add(std::move(d));
  t.app.Redraw();
  // The dialog's frame is row 1 of the screen, so its row y is y + 1.
  EXPECT_EQ(t.screen.Text(3, 3, 5), "12345") << t.screen.Dump();
  EXPECT_EQ(t.screen.Text(3, 4, 1), "E") << t.screen.Dump();
  // All 19 characters of the path fit in the 38-column line.
  EXPECT_EQ(t.screen.Text(3, 5, 19), "/var/spool/fido/in/") << t.screen.Dump();
}

}  // namespace
}  // namespace ui
