/*
 * Drives a mark list over four owned strings inside a dialog, mostly by pressing keys at the
 * dialog, and checks marks, focus, the collection and the flags. Boxes the list opens take their
 * answers from t.events, queued before the key that opens them. Empty afterwards shows each queued
 * answer was used, and frames is searched for the text a box drew.
 */
#include "ui/mark_list_viewer.h"

#include <gtest/gtest.h>

#include "ui/app_for_tests.h"
#include "ui/dialog.h"
#include "ui/keys.h"

namespace ui {
namespace {

// A list in a dialog over four named items.
struct ListDialog {
  // Items are filled before the list is built, because its constructor reads the count through the
  // adapter.
  explicit ListDialog(TAppForTests& t, uint8_t mode = mlEdit) {
    for (const char* name : {"ALPHA", "BETA", "GAMMA", "DELTA"})
      items.push_back(std::make_unique<std::string>(name));
    auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "Liste");
    auto* bar = d->Add(std::make_unique<TScrollBar>(TRect(30, 1, 31, 8)));
    // The adapter refers to items, so whatever the list frees is erased from items and shows in
    // Names.
    list = d->Add(std::make_unique<TMarkListViewer>(TRect(1, 1, 30, 8), bar, &adapter, mode,
                                                    &context));
    dialog = t.app.desktop->Add(std::move(d));
  }
  void Press(uint16_t key) {
    TEvent e = TEvent::Key(key);
    // Keys enter at the dialog, as they would from the application.
    dialog->HandleEvent(e);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(*item);
    return names;
  }

  std::vector<std::unique_ptr<std::string>> items;
  TOwnedItems<std::string> adapter{items};
  int context = 0;
  TDialog* dialog;
  TMarkListViewer* list;
};

TEST(MarkListViewer, SpaceMarksAndMovesDownButStaysOnTheLastRow) {
  TAppForTests t;
  ListDialog d(t);
  d.Press(kbSpace);
  EXPECT_TRUE(d.list->IsMarked(0));
  // Space marked row 0, set CurrentItem to its item and moved on to row 1.
  EXPECT_EQ(d.list->focused, 1);
  EXPECT_EQ(d.list->CurrentItem, d.items[0].get());
  d.Press(kbEnd);
  d.Press(kbSpace);
  EXPECT_TRUE(d.list->IsMarked(3));
  // On the last row Space marks without moving.
  EXPECT_EQ(d.list->focused, 3);
  EXPECT_EQ(d.list->MarkedCount(), 2);
  d.Press(kbSpace);
  EXPECT_FALSE(d.list->IsMarked(3));
}

TEST(MarkListViewer, MarkColumnShowsTheCheckMark) {
  TAppForTests t;
  ListDialog d(t);
  d.Press(kbDown);
  d.Press(kbSpace);
  EXPECT_EQ(d.list->GetText(1, 10), "\xFB");
  EXPECT_EQ(d.list->GetText(0, 10), " ");
  // With maxLen 0 the mark column is cut away.
  EXPECT_EQ(d.list->GetText(1, 0), "");
  t.app.Redraw();
  // List at (1,1) of the dialog at the desktop's top: screen (1,2); text from x+1.
  EXPECT_EQ(t.screen.Get(2, 3).ch, 0xFB) << t.screen.Dump();
}

TEST(MarkListViewer, AllMarksSetAndClearedByKey) {
  struct Case {
    uint16_t setKey, clearKey;
  } cases[] = {{kbAltSpace, kbAltMinus}, {kbGrayPlus, kbGrayMinus}, {kbAltSpace, kbCtrlEnter}};
  for (const Case& c : cases) {
    TAppForTests t;
    ListDialog d(t);
    d.Press(c.setKey);
    EXPECT_EQ(d.list->MarkedCount(), 4);
    // The fill marks every markable index, not only the four rows, yet MarkedCount still reports
    // 4.
    EXPECT_TRUE(d.list->IsMarked(kMarkableItems - 1));
    EXPECT_FALSE(d.list->IsMarked(kMarkableItems));  // beyond the mark bytes
    d.Press(c.clearKey);
    EXPECT_EQ(d.list->MarkedCount(), 0);
  }
}

TEST(MarkListViewer, DeletingMarkedRowsSkipsTheLockedRowAndReportsItOnce) {
  TAppForTests t;
  ListDialog d(t);
  d.list->LockedIndex = 2;  // GAMMA is open in another window
  d.Press(kbSpace);          // ALPHA
  d.Press(kbDown);           // BETA stays
  d.Press(kbSpace);          // GAMMA
  d.Press(kbSpace);          // DELTA
  // Answers for both boxes are queued first. The third key shows whether the locked box came a
  // second time.
  t.events.Key(kbEnter)      // "alle markierten Zeilen löschen?" -> Yes
      .Key(kbEnter)          // the box about GAMMA
      .Key('z');             // left over when the box came only once
  d.Press(kbDel);
  // ALPHA and DELTA are freed, and GAMMA stays as the locked row.
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"BETA", "GAMMA"}));
  EXPECT_EQ(d.list->MarkedCount(), 0);
  EXPECT_EQ(d.list->range, 2);
  EXPECT_TRUE(d.list->Modified);
  // The row edited elsewhere moved up with ALPHA gone.
  EXPECT_EQ(d.list->LockedIndex, 1);
  TEvent rest;
  ASSERT_TRUE(t.events.Next(rest));
  EXPECT_EQ(rest.keyCode, 'z');
  bool asked = false, locked = false;
  for (const std::string& f : t.events.frames) {
    asked |= f.find("alle markierten Zeilen l\x94schen?") != std::string::npos;
    locked |= f.find("Daten werden in anderem Fenster") != std::string::npos;
  }
  EXPECT_TRUE(asked);
  EXPECT_TRUE(locked);
}

TEST(MarkListViewer, DeletingTheFocusedRowAsksFirst) {
  // Each case holds the mode, the locked row, the answer key, the names left and Modified. Enter
  // answers Yes, Esc cancels, and view-only mode opens no box, so its queued key remains.
  struct Case {
    uint8_t mode;
    int lockedIndex;
    uint16_t answer;
    std::vector<std::string> left;
    bool modified;
  } cases[] = {
      {mlEdit, -1, kbEnter, {"ALPHA", "GAMMA", "DELTA"}, true},
      {mlDelete, -1, kbEnter, {"ALPHA", "GAMMA", "DELTA"}, true},
      {mlEdit, -1, kbEsc, {"ALPHA", "BETA", "GAMMA", "DELTA"}, false},
      {mlEdit, 1, kbEnter, {"ALPHA", "BETA", "GAMMA", "DELTA"}, false},  // locked: box only
      {mlViewOnly, -1, kbEnter, {"ALPHA", "BETA", "GAMMA", "DELTA"}, false},
  };
  for (const Case& c : cases) {
    TAppForTests t;
    ListDialog d(t, c.mode);
    d.list->LockedIndex = c.lockedIndex;
    d.Press(kbDown);
    t.events.Key(c.answer);
    d.Press(kbDel);
    EXPECT_EQ(d.Names(), c.left) << int(c.mode) << " " << c.lockedIndex;
    EXPECT_EQ(d.list->Modified, c.modified);
    // Empty means a box took the queued answer.
    EXPECT_EQ(t.events.Empty(), c.mode != mlViewOnly) << "a box was shown";
  }
}

struct EditCall {
  void* context = nullptr;
  void* item = nullptr;
  int calls = 0;
  uint16_t answer = cmOK;
};
// Global because TEditProc is a plain function pointer that cannot capture. Each test resets it.
EditCall g_edit;

uint16_t RecordingEditor(void* context, void* item) {
  g_edit.context = context;
  g_edit.item = item;
  ++g_edit.calls;
  return g_edit.answer;
}

TEST(MarkListViewer, EnterEditsTheFocusedItemInEditModeOnly) {
  struct Case {
    uint8_t mode;
    uint16_t answer;
    int calls;
    bool modified;
  } cases[] = {{mlEdit, cmOK, 1, true}, {mlEdit, cmCancel, 1, false}, {mlDelete, cmOK, 0, false}};
  for (const Case& c : cases) {
    TAppForTests t;
    ListDialog d(t, c.mode);
    d.list->EditProc = RecordingEditor;
    g_edit = EditCall{};
    g_edit.answer = c.answer;
    d.Press(kbDown);
    d.Press(kbEnter);
    EXPECT_EQ(g_edit.calls, c.calls);
    EXPECT_EQ(d.list->Modified, c.modified);
    if (c.calls) {
      EXPECT_EQ(g_edit.context, &d.context);
      EXPECT_EQ(g_edit.item, d.items[1].get());
      EXPECT_EQ(d.list->CurrentItem, d.items[1].get());
    }
  }
}

TEST(MarkListViewer, TheLockedRowIsNotEditedAndWithoutEditorABoxSaysSo) {
  TAppForTests t;
  ListDialog d(t);
  // The default NoEditorDefined opens an error box, and this Enter closes it.
  t.events.Key(kbEnter);  // closes "kein Editor definiert"
  d.Press(kbEnter);
  EXPECT_FALSE(d.list->Modified);
  EXPECT_NE(t.events.frames.back().find("kein Editor definiert"), std::string::npos);

  d.list->EditProc = RecordingEditor;
  g_edit = EditCall{};
  d.list->LockedIndex = 0;
  // With row 0 locked and focused, the locked box takes this Enter and the editor is not called.
  t.events.Key(kbEnter);
  d.Press(kbEnter);
  EXPECT_EQ(g_edit.calls, 0);
  EXPECT_TRUE(t.events.Empty());
}

TEST(MarkListViewer, FocusCurrentFindsTheItemAfterTheCollectionChanged) {
  TAppForTests t;
  ListDialog d(t);
  d.Press(kbEnd);
  d.Press(kbSpace);  // CurrentItem: DELTA
  // Swapping the owned pointers moves DELTA's item to index 0, and CurrentItem still points at it.
  std::swap(d.items[0], d.items[3]);
  d.list->FocusItem(2);
  d.list->FocusCurrent();
  EXPECT_EQ(d.list->focused, 0);
}

TEST(MarkListViewer, RightClickFocusesAndToggles) {
  TAppForTests t;
  ListDialog d(t);
  // Local point (3,2) lies on row 2, since topItem is 0.
  TEvent click = TEvent::Mouse(d.list->MakeGlobal({3, 2}), mbRightButton);
  d.dialog->HandleEvent(click);
  EXPECT_EQ(d.list->focused, 2);
  EXPECT_TRUE(d.list->IsMarked(2));
}

TEST(MarkListViewer, OkBroadcastIsPassedOnAsCancelAndCancelForgetsTheCurrentItem) {
  TAppForTests t;
  ListDialog d(t);
  d.Press(kbSpace);
  ASSERT_NE(d.list->CurrentItem, nullptr);
  TEvent ok = TEvent::Broadcast(cmOK);
  // Sent to the list directly, so the rewritten command can be read back.
  d.list->HandleEvent(ok);
  EXPECT_EQ(ok.command, cmCancel);
  EXPECT_NE(d.list->CurrentItem, nullptr);
  TEvent cancel = TEvent::Broadcast(cmCancel);
  d.list->HandleEvent(cancel);
  EXPECT_EQ(d.list->CurrentItem, nullptr);
}

}  // namespace
}  // namespace ui
