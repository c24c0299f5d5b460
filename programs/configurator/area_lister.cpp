/*
 * Shows the configurator's areas in a markable list viewer and edits single areas in a dialog. The
 * list runs either over the editor's area store or over a caller's vector of area pointers.
 * TAreaItems adapts both sources to the viewer: indexes go to the store or to the reference
 * vector, and sorting either sets the store's sort mode or stable-sorts the references.
 * TAreaLister turns keys and broadcast commands into new, copy, delete, mark, global edit, connect
 * and resort actions, and sets Modified, which AreaListWindow reports once the dialog closes. One
 * sort mode in g_areaSortMode is shared by all lists and applied when each lister is built;
 * EditArea works on a copy and writes it back only after TAreaEditCheck accepts it.
 */
#include "programs/configurator/area_lister.h"

#include <algorithm>
#include <memory>

#include "programs/configurator/area_commands.h"
#include "programs/configurator/area_edit.h"
#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/dialog_rows.h"
#include "programs/configurator/group_dialog.h"
#include "programs/configurator/link_lister.h"
#include "programs/configurator/list_dialog.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/cluster.h"
#include "ui/keys.h"
#include "ui/label.h"
#include "ui/message_box.h"
#include "ui/popup_menu.h"
#include "ui/scroll_bar.h"

namespace {

// The order shared by all area lists: Resort and renumbering set it, and each new lister sorts its
// items by it in its constructor.
uint8_t g_areaSortMode = AreaSortMode::Tag;

// Labels of the area flag check boxes, where name i belongs to bit i of AreaFlags; the global edit
// offers only the first nine.
const std::vector<std::string> kAreaFlagNames = {
    "loesche SeenBy", "loesche Path", "Reset Echoscan Aka", "prüfe Msg-Aka", "passiv",
    "import SeenBy",  "import Path",  "nicht in BBS export.", "Pflichtarea", "Read Only Area"};
// Mask of the flag bits the editor owns, ten low bits with one per name above; EditArea keeps
// every other bit of AreaFlags as it was.
constexpr uint32_t kEditedAreaFlags = 0x3FF;

// History list ids: EditArea fills one with the own addresses and one with the uplink addresses,
// and attaches them to its two address fields.
constexpr uint8_t kHistOwnAkas = 1;
constexpr uint8_t kHistUplinks = 2;

// Cuts s to n characters before padding; n is narrowed to uint8_t, so widths must stay below 256.
std::string Pad(const std::string& s, size_t n) { return znstring::PAD(s.substr(0, n), static_cast<uint8_t>(n)); }

// Deleting areas of the editor's store: the notices go to its netmail
// folder, and it forgets an area it keeps as the bad or duplicate area.
TAreaDeletionContext AreaDeletionContextOf(TCfgEditor& config) {
  // The lambdas capture config by reference, so the context must not outlive the editor.
  return {.Settings = config,
          .HomeDir = config.HomeDir,
          .Store = config.AreaList.get(),
          .Links = config.LinkList.get(),
          .Serials = config.MsgIdSerials,
          .NetmailFolder = [&config] { return config.NetmailFolder(); },
          .Forget = [&config](const TArea* area) { config.ForgetCachedArea(area); }};
}

// The sort broadcast of a button, as an AreaSortMode; -1 for another command.
int SortModeOf(uint16_t command) {
  switch (command) {
    case ListCommand::SortNone: return AreaSortMode::None;
    case ListCommand::SortName: return AreaSortMode::Tag;
    case ListCommand::SortGroup: return AreaSortMode::Group;
    case ListCommand::SortBaseType: return AreaSortMode::BaseLetter;
    case ListCommand::SortLevel: return AreaSortMode::WriteLevel;
    case ListCommand::SortAreaNr: return AreaSortMode::BoardNr;
    // -1 lets HandleEvent pass other broadcasts on to its further checks.
    default: return -1;
  }
}

}  // namespace

uint8_t CurrentAreaSortMode() { return g_areaSortMode; }

// With references the count is the vector's size; with neither references nor a store the list is
// empty.
int TAreaItems::Count() const {
  if (refs_) return static_cast<int>(refs_->size());
  return config_.AreaList ? static_cast<int>(config_.AreaList->Count()) : 0;
}

// Out-of-range indexes give null, which GetText and CopyFocused check for.
TArea* TAreaItems::Area(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return refs_ ? (*refs_)[static_cast<size_t>(index)] : config_.AreaList->At(static_cast<size_t>(index));
}

// A reference is only removed from the vector; a store entry is erased from Items and the store is
// flagged modified, with no question asked here.
void TAreaItems::FreeAt(int index) {
  if (index < 0 || index >= Count()) return;
  if (refs_) {
    refs_->erase(refs_->begin() + index);
    return;
  }
  config_.AreaList->Items.erase(config_.AreaList->Items.begin() + index);
  config_.AreaList->Modified = true;
}

// Only reference lists take additions; null and areas already listed are skipped, so picking the
// same area twice adds it once.
void TAreaItems::AddRef(TArea* area) {
  if (refs_ && area && std::find(refs_->begin(), refs_->end(), area) == refs_->end()) refs_->push_back(area);
}

// The store orders itself through its sort mode. A reference list keeps its order for None,
// otherwise it is stable-sorted by the key a scratch TAreaCollection computes for that mode, so
// areas with equal keys keep their current order.
void TAreaItems::Sort(uint8_t mode) {
  if (!refs_) {
    if (config_.AreaList) config_.AreaList->SetSortMode(mode);
    return;
  }
  if (mode == AreaSortMode::None) return;
  TAreaCollection keyer;
  keyer.SortMode = mode;
  std::stable_sort(refs_->begin(), refs_->end(),
                   [&](const TArea* a, const TArea* b) { return keyer.KeyOf(*a) < keyer.KeyOf(*b); });
}

// For references the shared mode stands for the order, because Sort follows it; the store reports
// its own sort mode.
bool TAreaItems::SortedByTag() const {
  return refs_ ? g_areaSortMode == AreaSortMode::Tag
               : config_.AreaList && config_.AreaList->SortMode == AreaSortMode::Tag;
}

TAreaLister::TAreaLister(const ui::TRect& bounds, ui::TScrollBar* bar, TAreaItems& areas, uint8_t mode,
                         TCfgEditor& config, ui::TMessageText* searchLine)
    : ui::TMarkListViewer(bounds, bar, &areas, mode, &config), Areas(areas), config_(config), searchLine_(searchLine) {
  // The base viewer's edit action calls EditArea with the context handed to the base (the editor)
  // and an item cast to TArea.
  EditProc = [](void* context, void* item) {
    return EditArea(*static_cast<TCfgEditor*>(context), static_cast<TArea*>(item));
  };
  // Sorting before UpdateRange makes the viewer's range and positions match the shared order from
  // the start.
  areas.Sort(g_areaSortMode);
  UpdateRange();
}

// Mode 0 builds mark, type letter, base letter, the tag padded to 43, group letter, then
// read/write levels right-aligned in 12 columns and the area number in 7; e.g. levels 10 and 20
// give "10/20" padded left to 12. Characters at or below blank show as a space. Mode 1 shows the
// tag in 20 columns, two spaces, then the description.
std::string TAreaLister::GetText(int item, int maxLen) {
  const TArea* area = Areas.Area(item);
  if (!area) return "";
  const AreaRecord& r = area->Rec;
  std::string text = IsMarked(item) ? "\xFB" : " ";
  const auto letter = [](char c) { return std::string(1, c > ' ' ? c : ' '); };
  if (ViewMode == 0)
    text += letter(r.Typ) + " " + letter(r.BaseTyp.Letter()) + "  " + Pad(r.Tag, 43) + letter(r.Group) +
            znstring::LEFTPAD(std::to_string(r.ReadLevel) + "/" + std::to_string(r.WriteLevel), 12) +
            znstring::LEFTPAD(std::to_string(r.Nr), 7);
  else
    text += (Pad(r.Tag, 20) + "  ").substr(0, 22) + r.Desc;
  // A negative maxLen gives an empty text.
  return text.substr(0, static_cast<size_t>(std::max(0, maxLen)));
}

// Marks are cleared because positions change with the order. The typed search line is shown only
// in tag order, where Search can compare tags.
void TAreaLister::Resort(uint8_t mode) {
  g_areaSortMode = mode;
  ClearMarks();
  Areas.Sort(mode);
  SearchText.clear();
  if (searchLine_) {
    searchLine_->SetText("");
    if (mode == AreaSortMode::Tag) searchLine_->Show(); else searchLine_->Hide();
  }
  FocusCurrent();
}

// Focuses the first area whose tag compares at or after the typed text, relying on tag order; e.g.
// after "ENET", typing "FI" stops on "FIDO". When no tag is that large, the last area gets the
// focus.
void TAreaLister::Search() {
  if (searchLine_) searchLine_->SetText(SearchText);
  for (int i = 0; i < range; ++i) {
    if (Areas.Area(i)->Rec.Tag >= SearchText) {
      FocusItem(i);
      return;
    }
  }
  FocusItem(range - 1);
}

// Reference lists drop the focused area after a question, or all marked ones without one; the
// store goes through TAreaDeletion with its own questions. Afterwards marks are cleared and the
// focus is kept where possible.
void TAreaLister::DeleteAreas() {
  SearchText.clear();
  if (range == 0) return;
  if (!Areas.IsStore()) {
    const int marked = MarkedCount();
    if (marked == 0) {
      if (prompt_.Ask("Area " + Areas.Area(focused)->Rec.Tag + " wirklich löschen ?",
                      ui::mfConfirmation | ui::mfYesNoCancel) == ui::cmYes)
        Areas.FreeAt(focused);
    } else {
      // Walking from the back keeps the indexes of marked entries not yet visited valid after each
      // removal.
      for (int i = range - 1; i >= 0; --i)
        if (IsMarked(i)) Areas.FreeAt(i);
    }
  } else {
    TAreaDeletion deletion(AreaDeletionContextOf(config_), prompt_);
    TDeleteAnswers answers;
    if (MarkedCount() == 0) {
      deletion.Delete(*config_.AreaList, focused, true, answers);
    } else if (prompt_.Ask(std::to_string(MarkedCount()) + " Areas wirklich löschen ?",
                           ui::mfConfirmation | ui::mfYesNoCancel) == ui::cmYes) {
      // The first area asks whether to tell the links and erase the files;
      // the answers hold for the others.
      for (int i = range - 1; i >= 0; --i)
        if (IsMarked(i) && !deletion.Delete(*config_.AreaList, i, false, answers)) break;
    }
  }
  ClearMarks();
  Modified = true;
  // The old focus index is kept and clamped to the new last entry; e.g. focus 9 in a list cut to 5
  // entries moves to 4.
  const int keep = focused;
  UpdateRange();
  FocusItem(std::min(keep, range - 1));
}

// On a reference list, adds the areas picked from the store and returns whether any were picked.
// On the store, a new area goes through the editor, is inserted and focused, and may be connected
// to every link of its group.
bool TAreaLister::NewArea() {
  SearchText.clear();
  if (!Areas.IsStore()) {
    const std::vector<TArea*> picked = AreaPicker(config_, 0, 4, 25);
    for (TArea* area : picked) Areas.AddRef(area);
    if (!picked.empty()) Modified = true;
    UpdateRange();
    return !picked.empty();
  }
  auto area = std::make_unique<TArea>();
  // A cancelled edit or a missing store returns false, and the unique_ptr drops the new area.
  if (EditArea(config_, area.get()) == ui::cmCancel || !config_.AreaList) return false;
  TArea* added = area.get();
  config_.AreaList->Insert(std::move(area));
  config_.AreaList->Modified = true;
  Modified = true;
  // CurrentItem is set before UpdateRange and FocusCurrent, so the focus moves to the inserted
  // area wherever the store's order placed it.
  CurrentItem = added;
  UpdateRange();
  FocusCurrent();
  // Group links are offered only for an area with a group letter above blank that is not netmail,
  // when a link list exists and the user agrees.
  if (added->Rec.Group > ' ' && added->Rec.Typ != AreaKind::Netmail && config_.LinkList &&
      prompt_.Ask("alle Links der Gruppe an Area anklemmen ?",
                  ui::mfConfirmation | ui::mfYesButton | ui::mfNoButton) == ui::cmYes)
    ConnectGroupLinks(*added, *config_.LinkList);
  return true;
}

// The copy is inserted into the store even when this list shows references; the links question is
// asked only when the model has any.
void TAreaLister::CopyFocused() {
  const TArea* model = Areas.Area(focused);
  if (!model || !config_.AreaList) return;
  const bool withLinks =
      !model->Links.empty() &&
      prompt_.Ask("angeklemmte Links des Area übernehmen?", ui::mfConfirmation | ui::mfYesButton | ui::mfNoButton) ==
          ui::cmYes;
  auto copy = CopyAreaForNew(*model, withLinks);
  if (EditArea(config_, copy.get()) == ui::cmCancel) return;
  TArea* added = copy.get();
  config_.AreaList->Insert(std::move(copy));
  config_.AreaList->Modified = true;
  Modified = true;
  CurrentItem = added;
  UpdateRange();
  FocusCurrent();
}

// Opened by F10 and cmMenu. Choice 1 connects the picked links to the focused area and reports how
// many were added; choice 2 rereads the group file, renumbers the store and returns to tag order.
void TAreaLister::ConnectMenu() {
  TArea* area = Areas.Area(focused);
  const uint16_t choice = ui::PopupMenu(origin.x + 20, origin.y + 4,
                                        {ui::MenuItem("Link ~a~nklemmen", 1, 0, 0x82),
                                         ui::MenuItem("~R~enumber Areas", 2, 0, 0x83)});
  if (choice == 1 && area && config_.LinkList) {
    const std::vector<TLink*> picked = LinkListDialog(config_, llPick, nullptr, "Connect Links", 1, 1);
    if (picked.empty()) {
      prompt_.Ask("kein LINK hinzugefügt", ui::mfInformation | ui::mfOKButton);
      return;
    }
    const int added = ConnectLinks(*area, picked, *config_.LinkList);
    prompt_.Ask(std::to_string(added) + " Links angeklemmt", ui::mfInformation | ui::mfOKButton);
  } else if (choice == 2 && config_.AreaList) {
    // The group list is reset before rereading, so Renumber works from the groups just read.
    config_.GroupList.reset();
    config_.ReadGroupIni();
    Renumber(*config_.AreaList, *config_.GroupList);
    // Tag order is set both in the shared mode and on the items after renumbering.
    g_areaSortMode = AreaSortMode::Tag;
    Areas.Sort(g_areaSortMode);
    Modified = true;
  }
}

// Marks further areas by one criterion, and areas already marked stay marked. Returns false when
// no entry was chosen or the value prompt was cancelled.
bool TAreaLister::MarkMenu() {
  const uint16_t choice = ui::PopupMenu(
      origin.x + 20, origin.y + 2,
      {ui::MenuItem("Area~g~ruppe", 1, 0, 0x96), ui::MenuItem("~B~asetyp", 2, 0, 0x96),
       ui::MenuItem("~T~yp", 3, 0, 0x96), ui::MenuItem("~R~eadlevel", 4, 0, 0x96),
       ui::MenuItem("~W~ritelevel", 5, 0, 0x96), ui::MenuItem("~M~ax Msgs", 6, 0, 0x96), ui::MenuLine(),
       ui::MenuItem("~0~ Traffik", 7, 0, 0x96), ui::MenuItem("0 ~L~ink Echos", 8, 0, 0x96)});
  struct Entry {
    TAreaMark kind;
    const char* title;
    const char* label;
    const char* preset;
    int limit;
  };
  // One row per menu choice 1 to 6, indexed by choice - 1: prompt title, label, preset value and
  // input length limit.
  static const Entry entries[] = {
      {TAreaMark::Group, "Gruppe markieren", "Gruppe(n)", "*", 58},
      {TAreaMark::BaseType, "Basetyp markieren", "Basetyp", "", 1},
      {TAreaMark::Typ, "Areas mit Typ markieren", "Typ", "", 1},
      {TAreaMark::ReadLevel, "Areas mit Readlevel markieren", "Readlevel", "10", 5},
      {TAreaMark::WriteLevel, "Areas mit Writelevel markieren", "Writelevel", "10", 5},
      {TAreaMark::MaxMsgs, "Areas mit MaxMsgs-Wert markieren", "Max Msgs", "10", 5},
  };
  TAreaMark kind;
  std::string value;
  if (choice >= 1 && choice <= 6) {
    const Entry& e = entries[choice - 1];
    value = e.preset;
    if (prompt_.Input(e.title, e.label, value, e.limit) == ui::cmCancel) return false;
    kind = e.kind;
  } else if (choice == 7 || choice == 8) {
    // These two choices need no value; AreaMatches tests them against today's date.
    kind = choice == 7 ? TAreaMark::NoTraffic : TAreaMark::ZeroLink;
  } else {
    return false;
  }
  // Group letters are marked as typed; the other texts count in upper case.
  if (kind == TAreaMark::Group && value == "*") {
    for (int i = 0; i < range; ++i)
      if (!IsMarked(i)) ToggleMark(i);
    return true;
  }
  // Today is read once, so every area is tested against the same date.
  const int32_t today = zndate::TODAY();
  for (int i = 0; i < range; ++i)
    if (!IsMarked(i) && AreaMatches(*Areas.Area(i), kind, value, today)) ToggleMark(i);
  return true;
}

// Collects values for all marked areas in one dialog. Each of the nine flag boxes has three
// states: 1 records the bit in FlagsClear, 2 records it in FlagsSet, and 0 leaves the bit alone.
// An empty group field leaves v.Group at its default.
void TAreaLister::GlobalEditMarked() {
  TMarkedAreaValues v;
  std::string group;
  auto dialog = std::make_unique<ui::TDialog>(ui::TRect(2, 1, 78, 22), "Global-Area-Edit");
  TDialogRows rows(*dialog, 2, 20);
  auto* first = rows.Text(1, 12, "max. Msg Anzahl", v.MaxMsgs, 10);
  rows.Text(2, 12, "min. Msg Anzahl", v.MinMsgs, 10);
  rows.Text(3, 12, "max. Msg-Alter", v.DaysOld, 10);
  auto* g = rows.Text(4, 3, "neue Gruppe", group, 1, 0, true);
  g->SetPicker(std::make_unique<TGroupPicker>(config_));
  rows.Text(5, 10, "Area-WriteLevel", v.WriteLevel, 8);
  rows.Text(6, 10, "Area-ReadLevel", v.ReadLevel, 8);
  rows.Text(7, 32, "eigene Aka", v.MainAka, 30);
  rows.Text(8, 32, "Uplink", v.Uplink, 30);
  rows.Text(9, 54, "Origin-Zeile", v.Origin, 255);
  std::vector<std::string> names(kAreaFlagNames.begin(), kAreaFlagNames.begin() + 9);
  auto* flags = dialog->Add(std::make_unique<ui::TMultiCheckBoxes>(ui::TRect(2, 11, 60, 16), names, 3, 2, " -X"));
  AddButtons(*dialog, 61, 11, 0, {{"O~K~", ui::cmOK, true}});
  AddButtons(*dialog, 61, 14, 0, {{"~A~bbruch", ui::cmCancel}});
  first->Select();
  // Flag states are read inside the callback, while the dialog that owns the boxes still exists.
  const uint16_t result = ExecuteAndRead(std::move(dialog), [&] {
    for (int i = 0; i < 9; ++i) {
      if (flags->State(i) == 1) v.FlagsClear |= 1u << i;
      if (flags->State(i) == 2) v.FlagsSet |= 1u << i;
    }
  });
  if (result != ui::cmOK) return;
  if (!group.empty()) v.Group = group[0];
  for (int i = 0; i < range; ++i)
    if (IsMarked(i)) ApplyMarkedAreaEdit(*Areas.Area(i), v);
  Modified = true;
}

// cmMenu and the sort broadcasts work in every mode; global edit and copy work only in edit mode.
// Keys act only while the list is selected; keys it handles are cleared, and all others go to the
// base viewer.
void TAreaLister::HandleEvent(ui::TEvent& event) {
  if (event.what == ui::evCommand && event.command == ui::cmMenu) {
    ConnectMenu();
    ClearEvent(event);
    return;
  }
  if (event.what == ui::evBroadcast) {
    const int sort = SortModeOf(event.command);
    if (sort >= 0) {
      Resort(static_cast<uint8_t>(sort));
      ClearEvent(event);
      return;
    }
    if (event.command == ListCommand::GlobalEdit && Mode == ui::mlEdit) {
      if (MarkedCount() == 0)
        prompt_.Ask("keine Areas markiert", ui::mfInformation | ui::mfOKButton);
      else
        GlobalEditMarked();
      ClearEvent(event);
      return;
    }
    if (event.command == ListCommand::Copy && Mode == ui::mlEdit) {
      CopyFocused();
      ClearEvent(event);
      return;
    }
    // Editing or confirming ends the typed search, and the event still goes on to the base viewer.
    if (event.command == ui::cmEditFocusedItem || event.command == ui::cmOK) SearchText.clear();
  } else if (event.what == ui::evKeyDown && GetState(ui::sfSelected)) {
    const uint16_t k = event.keyCode;
    const uint8_t typed = ui::TypedChar(k);
    if (k == ui::kbF10) {
      ConnectMenu();
    } else if (k == ui::kbLeft || k == ui::kbRight) {
      // Left and Right toggle between the levels view and the description view.
      ViewMode ^= 1;
    } else if (k == ui::AltKey('T')) {
      MarkMenu();
    } else if (k == ui::kbIns && Mode == ui::mlEdit) {
      NewArea();
    } else if (k == ui::kbDel && Mode != ui::mlViewOnly) {
      DeleteAreas();
    } else if (k == ui::kbEnter && Mode == ui::mlViewOnly) {
      // Choosing in the picker: Enter takes the marked or the focused area.
      if (MarkedCount() == 0 && focused < range) ToggleMark(focused);
      EndModal(ui::cmOK);
    } else if (g_areaSortMode == AreaSortMode::Tag && Areas.SortedByTag() &&
               ((typed > ' ' && typed != 0x7F) || (k == ui::kbBack && !SearchText.empty()))) {
      if (k == ui::kbBack)
        SearchText.pop_back();
      else
        SearchText += static_cast<char>(ui::UpperChar(typed));
      Search();
    } else {
      // Enter outside the picker clears the search before the base viewer handles it.
      if (k == ui::kbEnter) SearchText.clear();
      ui::TMarkListViewer::HandleEvent(event);
      return;
    }
    ClearEvent(event);
    return;
  }
  ui::TMarkListViewer::HandleEvent(event);
}

namespace {

// The list dialog of the area window and the picker.
struct AreaDialog {
  std::unique_ptr<TListDialog> dialog;
  TAreaLister* list = nullptr;
};

// Builds the shared layout: heading, search line on the top border, scroll bar and lister sized
// from the bounds, and a row of sort buttons. E.g. bounds from (0,0) to (79,23) give a list from
// column 1 to 77 and row 2 to 18.
AreaDialog BuildAreaDialog(TCfgEditor& config, TAreaItems& items, uint8_t mode, const ui::TRect& bounds,
                           const std::string& title, const std::string& heading,
                           const std::vector<TDialogButton>& sortButtons) {
  AreaDialog d;
  d.dialog = std::make_unique<TListDialog>(bounds, title);
  const int w = bounds.b.x - bounds.a.x, h = bounds.b.y - bounds.a.y;
  d.dialog->Add(std::make_unique<ui::TStaticText>(ui::TRect(1, 1, w - 1, 2), heading));
  auto* search = d.dialog->Add(std::make_unique<ui::TMessageText>(ui::TRect(6, 0, 21, 1), ""));
  auto* bar = d.dialog->Add(std::make_unique<ui::TScrollBar>(ui::TRect(w - 2, 2, w - 1, h - 5)));
  d.list = d.dialog->Add(std::make_unique<TAreaLister>(ui::TRect(1, 2, w - 2, h - 5), bar, items, mode, config, search));
  // The search line starts hidden unless the shared order is tag order, the same rule Resort
  // applies.
  if (g_areaSortMode != AreaSortMode::Tag) search->Hide();
  d.dialog->list = d.list;
  d.dialog->Add(std::make_unique<ui::TStaticText>(ui::TRect(2, h - 3, 14, h - 2), "sortieren->"));
  AddButtons(*d.dialog, 14, h - 3, 12, sortButtons);
  return d;
}

std::string AreaListTitle(uint8_t mode, int count) {
  return (mode == ui::mlEdit ? " Area-Editor (" : " Area-Lister (") + std::to_string(count) + " Einträge)";
}

}  // namespace

bool AreaListWindow(TCfgEditor& config, std::vector<TArea*>* areas, uint8_t mode, int x, int y) {
  // In reference mode the caller's vector is wrapped, so additions and removals change it
  // directly.
  TAreaItems items = areas ? TAreaItems(config, *areas) : TAreaItems(config);
  AreaDialog d = BuildAreaDialog(
      config, items, mode, ui::TRect(x, y, 79, 23), AreaListTitle(mode, items.Count()),
      "Typ/Base Name           Desc                    Gruppe R/W-Level AreaN",
      {{"~B~aseTyp", ListCommand::SortBaseType}, {"~N~ame", ListCommand::SortName},
       {"~G~ruppe", ListCommand::SortGroup}, {"~L~evel", ListCommand::SortLevel},
       {"AreaN~r~", ListCommand::SortAreaNr}});
  d.dialog->helpCtx = 149;
  TAreaLister* counted = d.list;
  // The title reads the lister's range, so it follows additions and deletions while the window is
  // open.
  d.dialog->liveTitle = [counted, mode] { return AreaListTitle(mode, counted->range); };
  // Window height from y down to row 23, used to place the bottom buttons.
  const int h = 23 - y;
  // Both buttons only close the window: the list's edits act on the areas.
  std::vector<TDialogButton> buttons = {{"O~K~", ui::cmCancel, true}, {"~A~bbrechen", ui::cmCancel}};
  if (mode == ui::mlEdit) {
    buttons.push_back({"global~E~dit", ListCommand::GlobalEdit});
    buttons.push_back({"~C~opy", ListCommand::Copy});
  }
  AddButtons(*d.dialog, 2, h - 5, 15, buttons);
  TAreaLister* list = d.list;
  list->Select();
  bool changed = false;
  // Modified is read in the callback, while the lister still exists.
  ExecuteAndRead(std::move(d.dialog), [&] { changed = list->Modified; });
  // Changes on the store also flag the store itself as modified.
  if (changed && items.IsStore() && config.AreaList) config.AreaList->Modified = true;
  return changed;
}

// Always runs over the store; the window is kept at row 1 or below and column 0 or right of it.
std::vector<TArea*> AreaPicker(TCfgEditor& config, uint8_t mode, int top, int left) {
  TAreaItems items(config);
  AreaDialog d = BuildAreaDialog(config, items, mode, ui::TRect(std::max(left, 0), std::max(top, 1), 79, 23),
                                 "Area-Auswahl",
                                 " Typ/Base Name                                  Gruppe R/W-Level AreaNr",
                                 {{"~N~ame", ListCommand::SortName}, {"~G~ruppe", ListCommand::SortGroup},
                                  {"~L~evel", ListCommand::SortLevel}});
  d.dialog->helpCtx = 0x95;
  const int h = 23 - std::max(top, 1);
  AddButtons(*d.dialog, 2, h - 5, 15, {{"O~K~", ui::cmOK, true}, {"~A~bbrechen", ui::cmCancel}});
  TAreaLister* list = d.list;
  list->Select();
  std::vector<TArea*> picked;
  const uint16_t result = ExecuteAndRead(std::move(d.dialog), [&] {
    for (int i = 0; i < list->range; ++i)
      if (list->IsMarked(i)) picked.push_back(items.Area(i));
  });
  // Cancel drops every mark; otherwise the marked areas come back in list order.
  if (result == ui::cmCancel) picked.clear();
  return picked;
}

// Fills both address histories, then loops: each round builds the dialog on the copy, so a failed
// check reopens it with the values entered. Cancel returns without touching the area; only
// TAreaEditCheck::Apply writes the copy back.
uint16_t EditArea(TCfgEditor& config, TArea* area) {
  TBoxPrompt prompt;
  if (!area) {
    prompt.Ask("neue Area konnte nicht erstellt werden", ui::mfError | ui::mfOKButton);
    return ui::cmCancel;
  }
  ui::TApplication* app = ui::TApplication::application;
  if (!app) return ui::cmCancel;
  std::unique_ptr<TArea> copy = CopyArea(*area);
  ui::HistoryClear(kHistOwnAkas);
  for (const TNodeAddr& a : config.AkaList) ui::HistoryAdd(kHistOwnAkas, znstring::ADDRTOADDRSTR(a));
  ui::HistoryClear(kHistUplinks);
  // The uplink file is reread on each call, so the history lists the current uplinks.
  config.ReadUplinkIni();
  if (config.UplinkList)
    for (const auto& u : *config.UplinkList) ui::HistoryAdd(kHistUplinks, znstring::ADDRTOADDRSTR(u->Rec.Aka));
  for (;;) {
    AreaRecord& r = copy->Rec;
    auto dialog = std::make_unique<ui::TDialog>(ui::TRect(0, 0, 80, 23), "Area-Editor");
    dialog->helpCtx = 0x84;
    TDialogRows rows(*dialog, 2, 21);
    auto* first = rows.Text(1, 34, "AreaName", r.Tag, kAreaTagSize, 0, true);
    rows.Text(2, 34, "Area-Beschreibung", r.Desc, kAreaDescSize);
    rows.Text(3, 34, "MsgBase-Pfad", r.Path, kAreaPathSize);
    rows.Word(4, "AreaNummer", r.Nr, 0xa7);
    rows.BaseType(5, "Message-Basetyp", r.BaseTyp, 0x9b);
    rows.Char(6, "Area-Typ", r.Typ, 0xa6);
    auto* group = rows.Char(7, "Gruppe", r.Group, 0x62);
    group->SetPicker(std::make_unique<TGroupPicker>(config));
    rows.Word(8, "Area-WriteLevel", r.WriteLevel, 0xa9);
    rows.Word(9, "Area-ReadLevel", r.ReadLevel, 0xaa);
    rows.Word(10, "max. Msg Anzahl", r.MaxMsgs, 0xab);
    rows.Word(11, "min. Msg Anzahl", r.MinMsgs, 0xac);
    rows.Word(12, "max. Msg Alter", r.DaysOld, 0x5e);
    auto* aka = rows.Addr(13, "eigene Aka", r.MainAka, 0x4d);
    dialog->Add(std::make_unique<TFixedHistory>(ui::TRect(47, 13, 50, 14), aka, kHistOwnAkas));
    auto* uplink = rows.Addr(14, "Uplink", r.Uplink, 0xa8);
    dialog->Add(std::make_unique<TFixedHistory>(ui::TRect(47, 14, 50, 15), uplink, kHistUplinks));
    rows.Text(15, 34, "Origin-Zeile", r.Origin, kAreaOriginSize);
    rows.Text(16, 34, "Rule-Datei", r.RuleFile, kAreaRuleFileSize, 0xb6);
    // Both 0 and -1 count as no message received.
    const bool noTraffic = r.LastMsgRcvd == -1 || r.LastMsgRcvd == 0;
    dialog->Add(std::make_unique<ui::TStaticText>(
        ui::TRect(2, 17, 40, 18), "Last Traffic: " + (noTraffic ? std::string("none") : zndate::DATETOSTRING(r.LastMsgRcvd))));
    // The link sub-list works on the copy's links, so link changes are lost on cancel.
    TLinkItems links(config, copy->Links);
    auto* bar = dialog->Add(std::make_unique<ui::TScrollBar>(ui::TRect(78, 2, 79, 10)));
    auto* linkList = dialog->Add(std::make_unique<TLinkLister>(ui::TRect(57, 2, 78, 10), bar, links, llSubList, config));
    linkList->ViewMode = 1;
    linkList->helpCtx = 0x5f;
    dialog->Add(std::make_unique<ui::TLabel>(ui::TRect(57, 1, 66, 2), "~L~inks", linkList));
    auto* flags = dialog->Add(std::make_unique<ui::TCheckBoxes>(ui::TRect(57, 11, 79, 21), kAreaFlagNames));
    flags->value = r.AreaFlags & kEditedAreaFlags;
    flags->helpCtx = 0x11;
    dialog->Add(std::make_unique<ui::TLabel>(ui::TRect(57, 10, 66, 11), "~F~lags", flags));
    AddButtons(*dialog, 10, 19, 18, {{"O~K~", ui::cmOK, true}, {"~a~bbrechen", ui::cmCancel}});
    first->Select();
    uint32_t flagValue = 0;
    const uint16_t result = ExecuteAndRead(std::move(dialog), [&] { flagValue = flags->value; });
    if (result != ui::cmOK) return ui::cmCancel;
    // Only the edited bits are replaced; e.g. old flags 0x401 and a box value of 0x2 give 0x400 |
    // 0x2 = 0x402.
    r.AreaFlags = (r.AreaFlags & ~kEditedAreaFlags) | (flagValue & kEditedAreaFlags);
    TAreaEditCheck check(config, config.AreaList.get(), config.LinkList.get(), prompt);
    // A rejected check goes back to the top of the loop and shows the dialog again.
    if (!check.Check(*copy, area)) continue;
    check.Apply(*area, *copy);
    return ui::cmOK;
  }
}
