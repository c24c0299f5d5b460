#include "ui/dialog.h"

#include <gtest/gtest.h>

#include "ui/app_for_tests.h"
#include "ui/button.h"
#include "ui/cluster.h"
#include "ui/input_line.h"
#include "ui/keys.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/message_box.h"

namespace ui {
namespace {

// A dialog at (10,2)-(60,13) of the desktop, whose top row is screen row 1.
struct NameDialog {
  explicit NameDialog(TAppForTests& t) {
    auto d = std::make_unique<TDialog>(TRect(10, 2, 60, 13), "Name");
    name = d->Add(std::make_unique<TInputLine>(TRect(13, 2, 45, 3), 30));
    d->Add(std::make_unique<TLabel>(TRect(2, 2, 12, 3), "~N~ame", name));
    flags = d->Add(std::make_unique<TCheckBoxes>(TRect(3, 4, 24, 6),
                                                 std::vector<std::string>{"~L~aut", "~F~ett"}));
    kind = d->Add(std::make_unique<TRadioButtons>(
        TRect(26, 4, 46, 6), std::vector<std::string>{"~E~cho", "N~e~tmail"}));
    ok = d->Add(std::make_unique<TButton>(TRect(10, 8, 22, 10), "~O~K", cmOK, bfDefault));
    cancel = d->Add(std::make_unique<TButton>(TRect(26, 8, 38, 10), "Abbruch", cmCancel, bfNormal));
    dialog = t.app.desktop->Add(std::move(d));
  }
  TDialog* dialog;
  TInputLine* name;
  TCheckBoxes* flags;
  TRadioButtons* kind;
  TButton* ok;
  TButton* cancel;
};

TEST(Dialog, ControlsAreDrawnInsideTheFrame) {
  TAppForTests t;
  NameDialog d(t);
  d.name->SetText("Jens");
  d.flags->value = 0b10;
  d.kind->value = 1;
  t.app.Redraw();
  const TMemoryScreen& s = t.screen;
  // Frame: double lines of the active dialog, title centred.
  EXPECT_EQ(s.Get(10, 3).ch, 0xC9) << s.Dump();
  EXPECT_EQ(s.Get(59, 3).ch, 0xBB);
  EXPECT_EQ(s.Get(10, 13).ch, 0xC8);
  EXPECT_EQ(s.Text(32, 3, 6), " Name ");
  // Label and input line on row 2 of the dialog.
  EXPECT_EQ(s.Text(13, 5, 4), "Name");
  EXPECT_EQ(s.Text(24, 5, 4), "Jens");
  EXPECT_EQ(s.AttrAt(24, 5), 0x2F) << "the focused line shows its text selected";
  // Check boxes and radio buttons with their marks.
  EXPECT_EQ(s.Text(13, 7, 9), " [ ] Laut");
  EXPECT_EQ(s.Text(13, 8, 9), " [X] Fett");
  EXPECT_EQ(s.Text(36, 7, 9), " ( ) Echo");
  EXPECT_EQ(s.Text(36, 8, 12), " (\x07) Netmail");
  // Buttons with their shadows.
  EXPECT_EQ(s.Text(25, 11, 2), "OK");
  EXPECT_EQ(s.Get(31, 11).ch, 0xDC);
  EXPECT_EQ(s.Get(31, 12).ch, 0xDF);
  EXPECT_EQ(s.Text(38, 11, 7), "Abbruch");
  // The cursor stands in the focused input line behind the text.
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(s.cursorX, 28);
  EXPECT_EQ(s.cursorY, 5);
}

TEST(Dialog, TabMovesThroughTheControlsAndEnterPressesTheDefaultButton) {
  TAppForTests t;
  NameDialog d(t);
  t.events.Type("Ute")
      .Key(kbTab).Key(kbSpace)          // check boxes: Laut
      .Key(kbTab).Key(kbDown)           // radio buttons: Netmail
      .Key(kbShiftTab).Key(kbDown).Key(kbSpace)  // back to the check boxes: Fett
      .Key(kbTab).Key(kbTab)            // past the radio buttons onto OK
      .Key(kbEnter);
  EXPECT_EQ(t.app.desktop->ExecView(d.dialog), cmOK);
  EXPECT_EQ(d.name->Text(), "Ute");
  EXPECT_EQ(d.flags->value, 0b11u);
  EXPECT_EQ(d.kind->value, 1u);
  EXPECT_TRUE(t.events.Empty());
}

TEST(Dialog, EnterInAFieldIsTheDefaultButtonAndEscCancels) {
  struct Case {
    uint16_t key;
    uint16_t result;
  } cases[] = {{kbEnter, cmOK}, {kbEsc, cmCancel}, {AltKey('O'), cmOK}};
  for (const Case& c : cases) {
    TAppForTests t;
    NameDialog d(t);
    t.events.Key(c.key);
    EXPECT_EQ(t.app.desktop->ExecView(d.dialog), c.result) << c.key;
  }
}

// A letter typed into a list is the list's (which may ignore it), never a
// press of the button beside it; with Alt, or from another control, the
// button takes it.
TEST(Dialog, LettersTypedIntoAListPressNoButton) {
  struct Case {
    bool listFocused;
    uint16_t key;
    uint16_t result;
  } cases[] = {{true, 'c', cmCancel}, {true, 'C', cmCancel}, {true, AltKey('C'), cmYes}, {false, 'c', cmYes}};
  for (const Case& c : cases) {
    TAppForTests t;
    auto d = std::make_unique<TDialog>(TRect(10, 2, 60, 13), "Liste");
    auto* list = d->Add(std::make_unique<TListBox>(TRect(2, 2, 30, 6), nullptr));
    list->NewList({"Alpha", "Beta"});
    auto* checks = d->Add(std::make_unique<TCheckBoxes>(TRect(32, 2, 46, 3), std::vector<std::string>{"~L~aut"}));
    d->Add(std::make_unique<TButton>(TRect(2, 8, 14, 10), "~C~opy", cmYes, bfNormal));
    (c.listFocused ? static_cast<TView*>(list) : checks)->Select();
    TDialog* dialog = t.app.desktop->Add(std::move(d));
    t.events.Key(c.key).Key(kbEsc);
    EXPECT_EQ(t.app.desktop->ExecView(dialog), c.result) << c.listFocused << " " << c.key;
  }
}

TEST(Dialog, FocusedButtonTakesEnterAndLabelsFocusTheirControl) {
  TAppForTests t;
  NameDialog d(t);
  d.cancel->Select();
  // The label's hot key brings the focus back to the name; Shift-Tab from
  // the first control wraps round to "Abbruch", which takes the Enter.
  t.events.Key(AltKey('N')).Type("x").Key(kbShiftTab).Key(kbEnter);
  EXPECT_EQ(t.app.desktop->ExecView(d.dialog), cmCancel);
  EXPECT_EQ(d.name->Text(), "x");
}

TEST(MessageBox, AnswersWithTheButtonThatClosedIt) {
  struct Case {
    std::vector<uint16_t> keys;
    uint16_t result;
  } cases[] = {
      {{kbEnter}, cmYes},             // the first button is the default
      {{kbTab, kbEnter}, cmNo},
      {{'n'}, cmNo},                   // hot key of a button without focus
      {{kbEsc}, cmCancel},
      {{}, cmCancel},                  // no more input
  };
  for (const Case& c : cases) {
    TAppForTests t;
    for (uint16_t k : c.keys) t.events.Key(k);
    EXPECT_EQ(MessageBox("\x03Wirklich?", mfConfirmation | mfYesNoCancel), c.result);
  }
}

TEST(MessageBox, ShowsTitleCentredTextAndButtons) {
  TAppForTests t;
  t.events.Key(kbEnter);
  EXPECT_EQ(MessageBox("\x03kein Editor definiert", mfError | mfCancelButton), cmCancel);
  const std::string& shown = t.events.frames.front();
  EXPECT_NE(shown.find(" Fehler "), std::string::npos) << shown;
  // 40 columns centred on 80: the text area starts at 23 and is 34 wide, so
  // the 21 characters start at 29.
  size_t at = shown.find("kein Editor definiert");
  ASSERT_NE(at, std::string::npos) << shown;
  EXPECT_EQ(at % 81, 29u) << shown;
  EXPECT_NE(shown.find("Abbrechen"), std::string::npos);
}

// The boxes speak German like every text around them.
TEST(MessageBox, TitlesAndButtonsAreGerman) {
  struct Case {
    uint16_t flags;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {mfWarning | mfOKCancel, {" Warnung ", "OK", "Abbrechen"}},
      {mfError | mfOKButton, {" Fehler ", "OK"}},
      {mfConfirmation | mfYesNoCancel, {" Best\x84tigung ", "Ja", "Nein", "Abbrechen"}},
  };
  for (const Case& c : cases) {
    TAppForTests t;
    t.events.Key(kbEsc);
    MessageBox("Frage", c.flags);
    const std::string& box = t.events.frames.front();
    for (const std::string& text : c.shown) EXPECT_NE(box.find(text), std::string::npos) << text << "\n" << box;
    for (const char* english : {"Warning", "Error", "Confirm", "Cancel", "Yes", "No "})
      EXPECT_EQ(box.find(english), std::string::npos) << english << "\n" << box;
  }
  // Input boxes too.
  TAppForTests t;
  t.events.Key(kbEsc);
  std::string text;
  InputBox("Titel", "Name", text, 10);
  EXPECT_NE(t.events.frames.front().find("Abbrechen"), std::string::npos) << t.events.frames.front();
}

TEST(InputBox, ReturnsTheTypedTextOnlyOnOk) {
  {
    TAppForTests t;
    std::string text = "alt";
    t.events.Type("2:240/100").Key(kbEnter);
    EXPECT_EQ(InputBox("Test Netmail Routing", "Empfaenger Nodenummer", text, 64), cmOK);
    EXPECT_EQ(text, "2:240/100");
    EXPECT_NE(t.events.frames.front().find("Empfaenger Nodenummer"), std::string::npos);
  }
  {
    TAppForTests t;
    std::string text = "alt";
    t.events.Type("neu").Key(kbEsc);
    EXPECT_EQ(InputBox("Import", "Verzeichnis", text, 128), cmCancel);
    EXPECT_EQ(text, "alt");
  }
}

}  // namespace
}  // namespace ui
