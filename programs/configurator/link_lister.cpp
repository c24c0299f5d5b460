/*
 * Shows the links of the configuration store, or a vector of references to them, in a marking list
 * view, and edits them. TLinkItems answers the viewer's count, item and free requests either from
 * the store's LinkList or from the referenced vector. TLinkLister draws the rows and turns keys
 * and the list dialog's broadcasts into insert, copy, group, mark and sort actions. LinkListDialog
 * builds the dialog around one lister and returns its marked or current links. EditLink edits one
 * link through a copy of its record that is written back only after OK and the address check, and
 * GlobalLinkEdit applies one set of changes to every marked row. The sort order lives in one
 * file-level value, so a lister opened later is sorted the way the last choice left it, unless
 * that choice was None.
 */
#include "programs/configurator/link_lister.h"

#include <algorithm>
#include <memory>

#include "programs/configurator/area_lister.h"
#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/dialog_rows.h"
#include "programs/configurator/group_dialog.h"
#include "programs/configurator/link_edit.h"
#include "programs/configurator/list_dialog.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/cluster.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/popup_menu.h"
#include "ui/scroll_bar.h"
#include "ui/static_text.h"

namespace {

// Sort mode shared by every lister in the program. Resort stores the user's choice here and the
// constructor applies it.
uint8_t g_linkSortMode = LinkSortMode::None;

// Cuts s to its first n characters before calling znstring::PAD with width n, so PAD never gets a
// value longer than the column it fills.
std::string Pad(const std::string& s, size_t n) { return znstring::PAD(s.substr(0, n), static_cast<uint8_t>(n)); }

// Check box labels of the link editor; each label stands for the LinkFlags bit of its position, so
// the 15 labels cover bits 0 to 14.
const std::vector<std::string> kLinkFlagNames = {
    "aktiv",           "check PktPasswort",  "Fehlermsgs senden",  "darf Area erzeugen",
    "UplinkMgr ok",    "pack Netmail",       "pack HOLD Netmail",  "ARCmail auffüllen",
    "AutoConnect Newarea", "Notify",         "Fileattach erlaubt", "Mgr: PWD ändern ok",
    "Mgr: New Area Info",  "Arcmail0.60 Packet", "Read Only"};
// Mask of the 15 LinkFlags bits the check boxes show. Bits above it are kept unchanged when the
// editor writes its flags back.
constexpr uint32_t kEditedLinkFlags = 0x7FFF;

// History lists of the link editor.
constexpr uint8_t kHistOwnAkas = 1;
constexpr uint8_t kHistPackers = 3;
constexpr uint8_t kHistCapability = 4;

// Clears the history before refilling it, so opening the editor again does not stack a second copy
// of the entries.
void FillHistory(uint8_t id, const std::vector<std::string>& entries) {
  ui::HistoryClear(id);
  for (const std::string& e : entries) ui::HistoryAdd(id, e);
}

}  // namespace

// Read access to the shared sort mode for code outside this file.
uint8_t CurrentLinkSortMode() { return g_linkSortMode; }

// A reference list counts its vector; the store counts LinkList, and a missing LinkList counts as
// empty.
int TLinkItems::Count() const {
  if (refs_) return static_cast<int>(refs_->size());
  return config_.LinkList ? static_cast<int>(config_.LinkList->Count()) : 0;
}

// Out-of-range indexes give nullptr instead of touching the vector or collection; on an empty list
// that is every index.
TLink* TLinkItems::Link(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return refs_ ? (*refs_)[static_cast<size_t>(index)] : config_.LinkList->At(static_cast<size_t>(index));
}

// Removing from a reference list only erases the pointer and leaves the link in the store.
// Removing from the store goes through DeleteLink with a prompt box, which also gets the area
// list.
void TLinkItems::FreeAt(int index) {
  TLink* link = Link(index);
  if (!link) return;
  if (refs_) {
    refs_->erase(refs_->begin() + index);
    return;
  }
  TBoxPrompt prompt;
  DeleteLink(config_.LinkList.get(), config_.AreaList.get(), link, prompt);
}

// Ignored on the store and for null. A link already in the vector is not added again, so picking
// the same link twice keeps one entry.
void TLinkItems::AddRef(TLink* link) {
  if (refs_ && link && std::find(refs_->begin(), refs_->end(), link) == refs_->end()) refs_->push_back(link);
}

// The store delegates ordering to LinkList's own sort mode; a reference list is sorted here
// instead.
void TLinkItems::Sort(uint8_t mode) {
  if (!refs_) {
    if (config_.LinkList) config_.LinkList->SetSortMode(mode);
    return;
  }
  // None leaves a reference list in its current order rather than restoring an earlier one.
  if (mode == LinkSortMode::None) return;
  // A throwaway collection used only for its KeyOf, so references follow the same keys as the
  // store. stable_sort keeps links with equal keys in their previous order.
  TLinkCollection keyer;
  keyer.SortMode = mode;
  std::stable_sort(refs_->begin(), refs_->end(),
                   [&](const TLink* a, const TLink* b) { return keyer.KeyOf(*a) < keyer.KeyOf(*b); });
}

// Sets EditProc to a plain function that receives the editor as context, so the base viewer can
// open the Link-Editor on an item. The shared sort is applied before UpdateRange.
TLinkLister::TLinkLister(const ui::TRect& bounds, ui::TScrollBar* bar, TLinkItems& links, uint8_t mode,
                         TCfgEditor& config)
    : ui::TMarkListViewer(bounds, bar, &links, mode, &config), Links(links), config_(config) {
  EditProc = [](void* context, void* item) {
    return EditLink(*static_cast<TCfgEditor*>(context), static_cast<TLink*>(item));
  };
  if (g_linkSortMode != LinkSortMode::None) links.Sort(g_linkSortMode);
  UpdateRange();
}

// Builds one row. In ViewMode 0: mark, sysop 25, two blanks, address 20, group 15, level 5 and a
// three-column active marker; when PAD and LEFTPAD fill their widths, that is 71 characters. In
// ViewMode 1: mark, address first, no active column, 66 characters.
std::string TLinkLister::GetText(int item, int maxLen) {
  const TLink* link = Links.Link(item);
  if (!link) return "";
  const LinkRecord& r = link->Rec;
  // Marked rows start with the mark byte and others with a blank, so the mark takes one column
  // either way.
  std::string text = IsMarked(item) ? "\xFB" : " ";
  const std::string address = znstring::ADDRTOADDRSTR(r.Address);
  const std::string level = znstring::LEFTPAD(std::to_string(r.Level), 5);
  if (ViewMode == 0)
    text += Pad(r.Sysop, 25) + "  " + Pad(address, 20) + Pad(r.Group, 15) + level +
            (link->TestFlag(LinkFlag::Active) ? "  X" : "  -");
  else
    text += Pad(address, 20) + Pad(r.Sysop, 25) + Pad(r.Group, 15) + level;
  // The row is cut to maxLen. A negative maxLen is raised to 0 and gives an empty string rather
  // than an invalid substr length.
  return text.substr(0, static_cast<size_t>(std::max(0, maxLen)));
}

// Stores the mode for later listers. Marks are cleared first because they belong to row positions,
// and the sort moves other links into those positions.
void TLinkLister::Resort(uint8_t mode) {
  g_linkSortMode = mode;
  ClearMarks();
  Links.Sort(mode);
  FocusCurrent();
}

// Reloads the link defaults on each insert, so changes to them since the last insert apply. The
// new record is seeded from them only when loading produced any.
void TLinkLister::InsertNew() {
  config_.LinkDefaults.reset();
  config_.LoadLinkDefaults();
  auto link = std::make_unique<TLink>();
  if (config_.LinkDefaults) link->Rec = config_.LinkDefaults->Rec;
  // On Cancel or without a store, returning drops the unique_ptr and with it the unsaved link.
  if (EditLink(config_, link.get()) == ui::cmCancel || !config_.LinkList) return;
  TLink* added = link.get();
  // Ownership moves into the store here; added still points at the same heap object.
  config_.LinkList->Insert(std::move(link));
  config_.LinkList->Modified = true;
  // The new link becomes the current item so FocusCurrent can bring it into view once UpdateRange
  // has counted it.
  CurrentItem = added;
  UpdateRange();
  FocusCurrent();
  // Only a link with a group is offered connection to that group's areas.
  if (!added->Rec.Group.empty() && config_.AreaList &&
      prompt_.Ask("an alle Areas der Gruppe anklemmen\rReadlevel wird beachtet",
                  ui::mfConfirmation | ui::mfYesButton | ui::mfNoButton) == ui::cmYes)
    ConnectToGroupAreas(*added, *config_.AreaList, *config_.LinkList);
}

// In sub-list mode, Ins opens the store list in pick mode and adds each chosen link once. After
// Cancel the pick returns none, but Modified is set either way.
void TLinkLister::InsertPicked() {
  for (TLink* link : LinkListDialog(config_, llPick, nullptr, "", 1, 1)) Links.AddRef(link);
  Modified = true;
  UpdateRange();
}

// The copy is edited before it reaches the store, so Cancel leaves the store untouched. After OK,
// the user may give the copy the same areas as its model.
void TLinkLister::CopyFocused() {
  TLink* model = Links.Link(focused);
  if (!model || !config_.LinkList) return;
  auto copy = CopyLink(*model);
  if (EditLink(config_, copy.get()) == ui::cmCancel) return;
  TLink* added = copy.get();
  config_.LinkList->Insert(std::move(copy));
  // Sets the lister's own flag; LinkListDialog passes it on to LinkList when the dialog closes.
  Modified = true;
  UpdateRange();
  if (config_.AreaList &&
      prompt_.Ask("bestellte Area übernehmen", ui::mfConfirmation | ui::mfYesButton | ui::mfNoButton) ==
          ui::cmYes)
    ConnectLikeLink(*added, *model, *config_.AreaList, *config_.LinkList);
}

// F9 opens the group dialog on the focused link's groups. An empty answer means no change, and a
// longer answer is cut to the record's group size.
void TLinkLister::EditGroups() {
  TLink* link = Links.Link(focused);
  if (!link) return;
  const std::string groups = GroupDialog(config_, link->Rec.Group, 0, 2, 10);
  if (groups.empty()) return;
  link->Rec.Group = groups.substr(0, kLinkGroupSize);
  link->Modified = true;
}

// Alt+T marks rows matching one criterion chosen from a popup. Rows already marked stay marked,
// because only unmarked matches are toggled.
void TLinkLister::MarkMenu() {
  const uint16_t choice = ui::PopupMenu(
      origin.x + 10, origin.y + 3,
      {ui::MenuItem("~G~ruppe", 1, 0, 0x96), ui::MenuItem("~N~odenr", 2, 0, 0x96),
       ui::MenuItem("~U~seaka", 3, 0, 0x96), ui::MenuItem("~L~evel", 4, 0, 0x96),
       ui::MenuItem("~P~acker", 5, 0, 0x96), ui::MenuLine(), ui::MenuItem("~0~ Traffik", 6, 0, 0x96)});
  std::string value;
  TLinkMark kind = TLinkMark::NoTraffic;
  // Each case presets value (Group "*", Level "10") and leaves on Cancel. Case 6 needs no input
  // and keeps the NoTraffic kind set above.
  switch (choice) {
    case 1:
      value = "*";
      if (prompt_.Input("Gruppe markieren", "Gruppe(n)", value, 58) == ui::cmCancel) return;
      kind = TLinkMark::Group;
      break;
    case 3:
      if (prompt_.Input("markieren per Absenderaka", "Absenderaka", value, 30) == ui::cmCancel) return;
      kind = TLinkMark::UseAka;
      break;
    case 4:
      value = "10";
      if (prompt_.Input("Links mit Level markieren", "Level", value, 5) == ui::cmCancel) return;
      kind = TLinkMark::Level;
      break;
    case 5:
      if (prompt_.Input("Link mit Packer markieren", "Packer", value, 1) == ui::cmCancel) return;
      kind = TLinkMark::Packer;
      break;
    case 6: break;
    default: return;  // "Nodenr" marks nothing
  }
  // Walks all range rows, so marking covers the whole list, not only the visible part.
  for (int i = 0; i < range; ++i)
    if (!IsMarked(i) && LinkMatches(*Links.Link(i), kind, value)) ToggleMark(i);
}

// Opens the Global-Link-Editor only when at least one row is marked; otherwise an information box
// is shown and nothing changes.
void TLinkLister::GlobalEdit() {
  if (MarkedCount() == 0) {
    prompt_.Ask("keine Links markiert", ui::mfInformation | ui::mfOKButton);
    return;
  }
  GlobalLinkEdit(config_, *this);
}

// Broadcasts come from TListDialog, which forwards its button commands. Clearing the event tells
// it the list took the command.
void TLinkLister::HandleEvent(ui::TEvent& event) {
  if (event.what == ui::evBroadcast) {
    const uint16_t c = event.command;
    // The five sort commands are consecutive, so subtracting SortNone gives the mode: SortLevel
    // 18009 gives 3.
    if (c >= ListCommand::SortNone && c <= ListCommand::SortFirstName) {
      Resort(static_cast<uint8_t>(c - ListCommand::SortNone));
      ClearEvent(event);
      return;
    }
    // Copy and global edit are answered only by the store editor; in other modes the broadcast
    // stays uncleared and goes back to the dialog.
    if (c == ListCommand::Copy && Mode == llEdit) {
      CopyFocused();
      ClearEvent(event);
      return;
    }
    if (c == ListCommand::GlobalEdit && Mode == llEdit) {
      GlobalEdit();
      ClearEvent(event);
      return;
    }
  } else if (event.what == ui::evKeyDown && GetState(ui::sfSelected)) {
    // Keys count only while the list is selected. Each handled key ends in ClearEvent; the others
    // fall through to the base viewer.
    switch (event.keyCode) {
      case ui::kbLeft:
      // Left and Right both toggle ViewMode between 0 and 1.
      case ui::kbRight: ViewMode ^= 1; break;
      case ui::kbIns:
        // Ins creates a new link only when editing the store and picks links into a reference list
        // in sub-list mode. Otherwise the base behaviour applies.
        if (Mode == llEdit && Links.IsStore())
          InsertNew();
        else if (Mode == llSubList)
          InsertPicked();
        else
          return ui::TMarkListViewer::HandleEvent(event);
        break;
      case ui::kbF9:
        if (Mode == llPick) return ui::TMarkListViewer::HandleEvent(event);
        EditGroups();
        break;
      case ui::AltKey('T'): MarkMenu(); break;
      // In pick mode, Enter chooses the focused link. It becomes CurrentItem, which LinkListDialog
      // returns when nothing is marked, and the modal loop ends with cmOK.
      case ui::kbEnter:
        if (Mode != llPick) return ui::TMarkListViewer::HandleEvent(event);
        CurrentItem = Links.Link(focused);
        EndModal(ui::cmOK);
        break;
      default: return ui::TMarkListViewer::HandleEvent(event);
    }
    ClearEvent(event);
    return;
  }
  ui::TMarkListViewer::HandleEvent(event);
}

// Clamps top to at least 1 and left to at least 0. Builds a dialog from (left, top) to (78, 22)
// with the lister, the mode's buttons and the sort buttons, then runs it modally and reads the
// result before the dialog is destroyed.
std::vector<TLink*> LinkListDialog(TCfgEditor& config, uint8_t mode, std::vector<TLink*>* links,
                                   const std::string& title, int top, int left) {
  top = std::max(top, 1);
  left = std::max(left, 0);
  // items lives in this stack frame and the lister keeps a reference to it. That reference stays
  // valid because the dialog is run and read entirely within this call.
  TLinkItems items = links ? TLinkItems(config, *links) : TLinkItems(config);
  const std::string caption =
      !title.empty() ? title : "Link Setup (" + std::to_string(items.Count()) + " Einträge)";
  auto dialog = std::make_unique<TListDialog>(ui::TRect(left, top, 78, 22), caption);
  dialog->helpCtx = 0x97;
  // Inner size of the dialog. With top 1 and left 1, w is 77 and h is 21, so the list ends at row
  // 16, where the first button row starts, and the sort row is 18.
  const int w = 78 - left, h = 22 - top;
  dialog->Add(std::make_unique<ui::TStaticText>(
      ui::TRect(1, 1, w - 1, 2), " Name                       NodeNr              Gruppe         Level on"));
  auto* bar = dialog->Add(std::make_unique<ui::TScrollBar>(ui::TRect(w - 2, 2, w - 1, h - 5)));
  auto* list = dialog->Add(std::make_unique<TLinkLister>(ui::TRect(1, 2, w - 2, h - 5), bar, items, mode, config));
  dialog->list = list;
  // Only the default title carries a count, so only it is rebuilt from list->range on each draw.
  if (title.empty())
    dialog->liveTitle = [list] { return "Link Setup (" + std::to_string(list->range) + " Einträge)"; };
  std::vector<TDialogButton> buttons = {{"O~K~", ui::cmOK, true}, {"~A~bbrechen", ui::cmCancel}};
  // The global edit and copy buttons exist only for the store editor, matching the lister, which
  // ignores those broadcasts in other modes.
  if (mode == llEdit) {
    buttons.push_back({"global~E~dit", ListCommand::GlobalEdit});
    buttons.push_back({"~C~opy", ListCommand::Copy});
  }
  AddButtons(*dialog, 2, h - 5, 15, buttons);
  dialog->Add(std::make_unique<ui::TStaticText>(ui::TRect(2, h - 3, 14, h - 2), "sortieren->"));
  AddButtons(*dialog, 14, h - 3, 15,
             {{"~N~ame", ListCommand::SortName}, {"~V~orname", ListCommand::SortFirstName},
              {"NodeN~r~", ListCommand::SortNumber}, {"~L~evel", ListCommand::SortLevel}});
  list->Select();
  std::vector<TLink*> result;
  // Read while the dialog still exists: the marked rows in list order, or, if none is marked, the
  // current item.
  const uint16_t command = ExecuteAndRead(std::move(dialog), [&] {
    for (int i = 0; i < list->range; ++i)
      if (list->IsMarked(i)) result.push_back(items.Link(i));
    if (result.empty() && list->CurrentItem) result.push_back(static_cast<TLink*>(list->CurrentItem));
    // The lister's Modified flag, set by picks and copies, reaches the store here, also when the
    // dialog was cancelled.
    if (list->Modified && config.LinkList) config.LinkList->Modified = true;
  });
  // Cancel returns an empty vector, whatever was marked.
  if (command == ui::cmCancel) result.clear();
  return result;
}

// Works on a copy of the record and writes it back only after OK and the address check. The dialog
// is rebuilt in a loop from the copy, so entered values survive reopening after the area list or a
// failed check.
uint16_t EditLink(TCfgEditor& config, TLink* link) {
  ui::TApplication* app = ui::TApplication::application;
  if (!link || !app) return ui::cmCancel;
  // A link not yet in the store, such as a new link or a copy, cannot open its area list and
  // passes null instead of itself to CheckAddress.
  const bool inStore = config.LinkList && config.LinkList->IndexOf(link) >= 0;
  LinkRecord copy = link->Rec;
  // A changed area list takes effect with OK only.
  std::vector<TArea*> areas;
  // Loaded once before the loop, so changes made over several visits to the area list accumulate.
  if (inStore && config.AreaList) areas = AreasOfLink(*link, *config.AreaList);
  bool areasChanged = false;
  // The area list button ends the dialog like a No, so it opens again after it.
  constexpr uint16_t cmAreaList = ui::cmNo;
  // The histories offer the own AKAs for the sender AKA field, packers as a letter plus a name,
  // and three capability choices.
  std::vector<std::string> own;
  for (const TNodeAddr& a : config.AkaList) own.push_back(znstring::ADDRTOADDRSTR(a));
  FillHistory(kHistOwnAkas, own);
  FillHistory(kHistPackers, {"S SQZ", "O ZOO", "H HYP", "U UC2", "R RAR", "A ARC", "L LHA", "J ARJ", "Z Zip"});
  FillHistory(kHistCapability, {"*", "2", "2+"});
  for (;;) {
    // Capability is edited as text and parsed back with ParseCapability after each run of the
    // dialog.
    std::string capability = CapabilityText(copy.Capability);
    auto dialog = std::make_unique<ui::TDialog>(ui::TRect(1, 0, 79, 23), "Link-Editor");
    TDialogRows rows(*dialog, 2, 21);
    auto* first = rows.Text(1, 42, "SysopName", copy.Sysop, kLinkSysopSize);
    rows.Text(2, 42, "Notiz", copy.Comment, kLinkCommentSize, 0xad);
    rows.Addr(3, "NodeNummer", copy.Address);
    auto* useAka = rows.Addr(4, "AbsenderAka", copy.UseAka, 0x4b);
    dialog->Add(std::make_unique<TFixedHistory>(ui::TRect(47, 4, 50, 5), useAka, kHistOwnAkas));
    rows.Text(5, 11, "PacketPasswort", copy.PktPwd, kLinkPktPwdSize, 0xae, true);
    rows.Text(6, 17, "AreaMgrPwd", copy.MgrPwd, kLinkMgrPwdSize, 0xaf, true);
    auto* group = rows.Text(7, 17, "Gruppe    [F2]", copy.Group, kLinkGroupSize, 0x63, true);
    group->SetPicker(std::make_unique<TGroupPicker>(config));
    rows.Word(8, "Security Level", copy.Level);
    auto* packer = rows.Char(9, "Packer", copy.Packer, 0x94);
    dialog->Add(std::make_unique<TFixedHistory>(ui::TRect(24, 9, 27, 10), packer, kHistPackers));
    auto* cap = rows.Text(10, 4, "Pkt Capability", capability, 2, 0xb0);
    dialog->Add(std::make_unique<TFixedHistory>(ui::TRect(25, 10, 28, 11), cap, kHistCapability));
    // The long input lines work on signed 32-bit locals, which are cast back to the unsigned
    // record fields after the dialog.
    int32_t maxPkt = static_cast<int32_t>(copy.MaxPktSize), maxZip = static_cast<int32_t>(copy.MaxZipSize);
    rows.Add(11, "max. Packet Size", std::make_unique<ui::TLongInputLine>(rows.Bounds(11, 11), 9, maxPkt), 0xb1);
    rows.Add(12, "max. Archiv Size", std::make_unique<ui::TLongInputLine>(rows.Bounds(12, 11), 9, maxZip), 0xb2);
    auto* flags = dialog->Add(std::make_unique<ui::TCheckBoxes>(ui::TRect(50, 4, 77, 19), kLinkFlagNames));
    // Only the 15 shown bits go into the check boxes.
    flags->value = copy.LinkFlags & kEditedLinkFlags;
    flags->helpCtx = 0x1;
    dialog->Add(std::make_unique<ui::TStaticText>(ui::TRect(2, 14, 20, 15), "Echo-Pkt Status"));
    auto* echo = dialog->Add(std::make_unique<ui::TCheckBoxes>(ui::TRect(2, 15, 20, 18),
                                                               std::vector<std::string>{"Hold", "Direct", "Crash"}));
    // MailStatus holds the echo status in bits 0 to 2 and the answer status in bits 4 to 6; each
    // group of boxes sees its own three bits.
    echo->value = copy.MailStatus & 0x07;
    echo->helpCtx = 0xc9;
    dialog->Add(std::make_unique<ui::TStaticText>(ui::TRect(22, 14, 42, 15), "Antwortmsg Status"));
    auto* answer = dialog->Add(std::make_unique<ui::TCheckBoxes>(ui::TRect(22, 15, 40, 18),
                                                                 std::vector<std::string>{"Hold", "Direct", "Crash"}));
    answer->value = (copy.MailStatus >> 4) & 0x07;
    answer->helpCtx = 0xc9;
    const TLink* via = config.FindRouteLink(copy.Address);
    dialog->Add(std::make_unique<ui::TStaticText>(
        ui::TRect(45, 1, 77, 2), "Route Netmails To: " + (via ? znstring::ADDRTOADDRSTR(via->Rec.Address) : "unknown")));
    dialog->Add(std::make_unique<ui::TStaticText>(
        ui::TRect(45, 2, 77, 3),
        "Last Packet received " + (copy.LastInDate < 1 ? std::string("--.--.--") : zndate::DATETOSTRING(copy.LastInDate))));
    AddButtons(*dialog, 2, 19, 16, {{"O~K~", ui::cmOK, true}, {"~a~bbrechen", ui::cmCancel}});
    dialog->Add(std::make_unique<ui::TButton>(ui::TRect(34, 19, 48, 21), "Area-~L~ist", cmAreaList, ui::bfNormal));
    // The area list button is the last child added. Disabling it keeps a link outside the store
    // from reaching the area list branch.
    if (!inStore) dialog->children.back()->SetState(ui::sfDisabled, true);
    first->Select();
    uint32_t flagValue = 0, echoValue = 0, answerValue = 0;
    // Check box values are read inside the callback while the dialog still exists. The other
    // fields write into copy, capability and the size locals.
    const uint16_t result = ExecuteAndRead(std::move(dialog), [&] {
      flagValue = flags->value;
      echoValue = echo->value;
      answerValue = answer->value;
    });
    // Replaces only bits 0 to 14: with LinkFlags 0x18001 and boxes 0x0002, the result is 0x18002.
    copy.LinkFlags = (copy.LinkFlags & ~kEditedLinkFlags) | (flagValue & kEditedLinkFlags);
    // Keeps bits 3 and 7. For example, MailStatus 0x8A with echo Crash (4) and answer Hold (1)
    // gives 0x88 | 0x04 | 0x10 = 0x9C.
    copy.MailStatus = static_cast<uint8_t>((copy.MailStatus & 0x88) | (echoValue & 0x07) | ((answerValue & 0x07) << 4));
    // These write-backs run for every result, so the values are already in copy when the area list
    // opens and when the dialog reopens.
    copy.Capability = ParseCapability(capability);
    copy.MaxPktSize = static_cast<uint32_t>(maxPkt);
    copy.MaxZipSize = static_cast<uint32_t>(maxZip);
    // The area list works on a copy of the selection; only a confirmed list replaces it, and the
    // change still waits for OK in the editor.
    if (result == cmAreaList) {
      std::vector<TArea*> shown = areas;
      if (AreaListWindow(config, &shown, 2, 1, 1)) {
        areas = shown;
        areasChanged = true;
      }
      continue;
    }
    // Cancel, or any other ending, discards copy and leaves link untouched.
    if (result != ui::cmOK) return ui::cmCancel;
    TBoxPrompt prompt;
    TLinkEditCheck check(config.AkaList, config.LinkList.get(), prompt);
    // BackToDialog reopens the editor with the entered values, and GiveUp cancels. Any other
    // outcome writes copy into link through Apply.
    const TLinkEditCheck::Outcome outcome = check.CheckAddress(copy, inStore ? link : nullptr);
    if (outcome == TLinkEditCheck::Outcome::BackToDialog) continue;
    if (outcome == TLinkEditCheck::Outcome::GiveUp) return ui::cmCancel;
    check.Apply(*link, copy);
    // Area connections change only after the record has been applied, and only if the area list
    // was confirmed at least once.
    if (areasChanged && config.AreaList && config.LinkList)
      ReconnectToAreas(*link, areas, *config.AreaList, *config.LinkList);
    return ui::cmOK;
  }
}

// Collects one set of changes in TGlobalLinkValues and applies it to each marked row after OK.
// Empty AKA or packer fields leave those members as TGlobalLinkValues starts them.
void GlobalLinkEdit(TCfgEditor& config, TLinkLister& lister) {
  TGlobalLinkValues v;
  std::string useAka, level, packer;
  auto dialog = std::make_unique<ui::TDialog>(ui::TRect(2, 1, 78, 22), "Global-Link-Editor");
  TDialogRows rows(*dialog, 2, 21);
  auto* aka = rows.Free(1, 26, "AbsenderAka", 25);
  auto* lvl = rows.Free(2, 7, "Level", 5);
  auto* group = rows.Text(3, 17, "Gruppe", v.Group, kLinkGroupSize, 0, true);
  group->SetPicker(std::make_unique<TGroupPicker>(config));
  auto* pack = rows.Free(4, 3, "Packer", 1);
  rows.Text(5, 11, "max. Packet Size", v.MaxPktSize, 9);
  rows.Text(6, 11, "max. Archiv Size", v.MaxZipSize, 9);
  // Only the first 14 flags are offered, and label 13 gets its own wording in this editor.
  std::vector<std::string> names(kLinkFlagNames.begin(), kLinkFlagNames.begin() + 14);
  names[13] = "Arcmail0.60 Namen";
  // Three-state boxes: state 1 puts a bit into the clear mask, state 2 into the set mask, and
  // state 0 leaves it alone.
  auto* flags = dialog->Add(std::make_unique<ui::TMultiCheckBoxes>(ui::TRect(44, 1, 74, 15), names, 3, 2, " -X"));
  dialog->Add(std::make_unique<ui::TStaticText>(ui::TRect(2, 8, 22, 9), "Echo-Packet Status"));
  const std::vector<std::string> status = {"Hold", "Direct", "Crash"};
  auto* echo = dialog->Add(std::make_unique<ui::TMultiCheckBoxes>(ui::TRect(2, 9, 20, 12), status, 3, 2, " -X"));
  dialog->Add(std::make_unique<ui::TStaticText>(ui::TRect(22, 8, 42, 9), "Antwortmsg Status"));
  auto* answer = dialog->Add(std::make_unique<ui::TMultiCheckBoxes>(ui::TRect(22, 9, 40, 12), status, 3, 2, " -X"));
  AddButtons(*dialog, 10, 17, 18, {{"O~K~", ui::cmOK, true}, {"~a~bbrechen", ui::cmCancel}});
  aka->Select();
  const uint16_t result = ExecuteAndRead(std::move(dialog), [&] {
    useAka = aka->Text();
    level = lvl->Text();
    packer = pack->Text();
    // Bit i of FlagsClear or FlagsSet follows box i; for example, box 2 in state 2 adds 0x4 to
    // FlagsSet.
    for (int i = 0; i < 14; ++i) {
      if (flags->State(i) == 1) v.FlagsClear |= 1u << i;
      if (flags->State(i) == 2) v.FlagsSet |= 1u << i;
    }
    // Echo states go to bits 0 to 2 and answer states to bits 4 to 6 of the same masks, as in
    // MailStatus: answer Direct (i = 1) in state 2 sets 0x20.
    for (int i = 0; i < 3; ++i) {
      if (echo->State(i) == 1) v.StatusClear |= static_cast<uint8_t>(1u << i);
      if (echo->State(i) == 2) v.StatusSet |= static_cast<uint8_t>(1u << i);
      if (answer->State(i) == 1) v.StatusClear |= static_cast<uint8_t>(0x10u << i);
      if (answer->State(i) == 2) v.StatusSet |= static_cast<uint8_t>(0x10u << i);
    }
  });
  if (result != ui::cmOK) return;
  // An empty AKA field leaves v.UseAka unchanged.
  if (!useAka.empty()) znstring::PARSEADDR(useAka, NullAddr, v.UseAka);
  znstring::STR2WORD(znstring::TRIM(level), v.Level);
  // Only the first character of the packer field counts, upper-cased.
  if (!packer.empty()) v.Packer = znstring::STUPCASE(packer)[0];
  // Rows are addressed by position, so the marks refer to the order currently shown.
  for (int i = 0; i < lister.range; ++i)
    if (lister.IsMarked(i)) ApplyGlobalLinkEdit(*lister.Links.Link(i), v);
  // The store is flagged modified whenever OK was pressed, even if no value changed.
  if (config.LinkList) config.LinkList->Modified = true;
}
