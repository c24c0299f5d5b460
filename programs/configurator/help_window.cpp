/*
 * Shows the help window, a modal dialog with a menu and a scrolling view of the current topic.
 * ShowHelp opens or rebuilds the index through OpenHelpIndex, reads the source and runs one
 * THelpWindow at a time. The window lays topics out with LayoutHelpTopic, follows references
 * through GoTo and keeps a back list mirrored in a submenu. It searches by keyword in
 * TKeywordDialog and stores one note per topic by rewriting the whole index file. Topic numbers
 * pass between these parts and are resolved to table entries by THelpIndex::Find.
 */
#include "programs/configurator/help_window.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "programs/configurator/help_compiler.h"
#include "programs/configurator/help_page.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/menu_bar.h"
#include "ui/message_box.h"
#include "ui/scroll_bar.h"
#include "ui/static_text.h"

using namespace ui;

namespace {

constexpr uint16_t cmHelpNote = 1002, cmHelpContents = 1003, cmHelpSearch = 1005;
constexpr uint16_t cmKeywordSearch = 1010, cmKeywordGo = 1011;
// Back-list commands. The newest entry gets cmBackNewest and each older one the next lower number,
// down to cmBackFirst.
constexpr uint16_t cmBackFirst = 1500, cmBackNewest = 2000;
// The length limit for the memo and for the text stored after editing.
constexpr int kMaxNoteLength = 2000;

// Set while ShowHelp runs, so a help request from inside the window opens no second one.
bool helpWindowOpen = false;

// The lines of a topic; Tab and Shift-Tab walk its references.
class THelpTopicView : public TView {
 public:
  THelpTopicView(const TRect& bounds, TScrollBar* bar, const THelpIndex& index, std::function<void(uint16_t)> follow)
      : TView(bounds), bar_(bar), index_(index), follow_(std::move(follow)) {
    options |= ofSelectable;
  }

  void Load(THelpPage page) {
    page_ = std::move(page);
    top_ = 0;
    // The first reference is selected, or none (-1) on a page without references.
    selected_ = page_.refs.empty() ? -1 : 0;
    UpdateBar();
  }
  const THelpPage& Page() const { return page_; }
  int Selected() const { return selected_; }

  void Draw(TCanvas& canvas) override {
    const uint8_t normal = index_.colors[0];
    canvas.Fill(GetExtent(), ' ', normal);
    for (int y = 0; y < size.y; ++y) {
      const int line = top_ + y;
      if (line >= static_cast<int>(page_.lines.size())) break;
      const auto& cells = page_.lines[static_cast<size_t>(line)];
      for (int x = 0; x < size.x && x < static_cast<int>(cells.size()); ++x) {
        uint8_t attr = cells[static_cast<size_t>(x)].attr;
        // A cell in the selected reference keeps its low-nibble foreground and takes the
        // high-nibble background of colour 3.
        if (InSelected(line, x)) attr = static_cast<uint8_t>((attr & 0x0F) | (index_.colors[3] & 0xF0));
        canvas.Put(x, y, cells[static_cast<size_t>(x)].ch, attr);
      }
    }
  }

  void HandleEvent(TEvent& event) override {
    TView::HandleEvent(event);
    if (event.what == evKeyDown) {
      // A page step keeps one row of overlap, and is at least 1 for a one-row view.
      const int pageRows = std::max(1, size.y - 1);
      switch (event.keyCode) {
        case kbTab: SelectReference(selected_ + 1); break;
        case kbShiftTab: SelectReference(selected_ - 1); break;
        case kbEnter:
          if (selected_ >= 0) follow_(page_.refs[static_cast<size_t>(selected_)].topic);
          break;
        case kbUp: ScrollTo(top_ - 1); break;
        case kbDown: ScrollTo(top_ + 1); break;
        case kbPgUp: ScrollTo(top_ - pageRows); break;
        case kbPgDn: ScrollTo(top_ + pageRows); break;
        case kbHome: ScrollTo(0); break;
        // ScrollTo clamps a scroll to the line count to the last full page.
        case kbEnd: ScrollTo(static_cast<int>(page_.lines.size())); break;
        // Other keys are left uncleared so that the window can still act on them.
        default: return;
      }
      ClearEvent(event);
    } else if (event.what == evMouseDown && MouseInView(event.where)) {
      const TPoint p = MakeLocal(event.where);
      for (size_t i = 0; i < page_.refs.size(); ++i) {
        // Adding top_ turns the click row into a page line. A click selects the reference under
        // it, and a double click follows it.
        if (InReference(page_.refs[i], top_ + p.y, p.x)) {
          selected_ = static_cast<int>(i);
          if (event.doubleClick) follow_(page_.refs[i].topic);
          break;
        }
      }
      ClearEvent(event);
    } else if (event.what == evBroadcast && event.command == cmScrollBarChanged && event.infoPtr == bar_) {
      // The scroll bar's broadcast sets the top line to the bar's value.
      top_ = bar_->value;
    }
  }

 private:
  // A reference may span lines. On its first line only the start column is checked, on its last
  // only the end column, and a middle line matches at any column.
  static bool InReference(const THelpReference& r, int line, int col) {
    if (line < r.line || line > r.endLine) return false;
    if (line == r.line && col < r.col) return false;
    if (line == r.endLine && col > r.endCol) return false;
    return true;
  }
  bool InSelected(int line, int col) const {
    return selected_ >= 0 && InReference(page_.refs[static_cast<size_t>(selected_)], line, col);
  }
  void SelectReference(int i) {
    const int n = static_cast<int>(page_.refs.size());
    if (n == 0) return;
    // Walks round the list: with three references, Tab from index 2 gives 3 % 3 = 0, and Shift-Tab
    // from 0 gives (-1 + 3) % 3 = 2.
    selected_ = (i + n) % n;
    const THelpReference& r = page_.refs[static_cast<size_t>(selected_)];
    // A reference whose first line is off screen is brought to the middle of the view.
    if (r.line < top_ || r.line >= top_ + size.y) ScrollTo(r.line - size.y / 2);
  }
  void ScrollTo(int top) {
    // The top is limited so the last page still fills the view: 50 lines in a 20-row view allow
    // tops 0 to 30.
    const int last = std::max(0, static_cast<int>(page_.lines.size()) - size.y);
    top_ = std::clamp(top, 0, last);
    UpdateBar();
  }
  void UpdateBar() {
    // The pop-up's view has no bar, hence the null check.
    if (bar_)
      bar_->SetParams(top_, 0, std::max(0, static_cast<int>(page_.lines.size()) - size.y), std::max(1, size.y - 1), 1);
  }

  TScrollBar* bar_;
  const THelpIndex& index_;
  std::function<void(uint16_t)> follow_;
  THelpPage page_;
  int top_ = 0;
  int selected_ = -1;
};

// "Suche via Schlüsselwörter": a keyword, then one of its topics.
class TKeywordDialog : public TDialog {
 public:
  TKeywordDialog(const THelpIndex& index, const std::string& source)
      : TDialog(TRect(1, 3, 79, 20), "Suche via Schlüsselwörter"), index_(index), source_(source) {
    auto* kbar = Add(std::make_unique<TScrollBar>(TRect(60, 3, 61, 8)));
    keywords_ = Add(std::make_unique<TListBox>(TRect(2, 3, 60, 8), kbar));
    std::vector<std::string> words;
    for (const THelpKeyword& k : index.keywords) words.push_back(k.word);
    keywords_->NewList(words);
    Add(std::make_unique<TLabel>(TRect(2, 2, 30, 3), "Schlüsselwörter", keywords_));
    auto* tbar = Add(std::make_unique<TScrollBar>(TRect(60, 10, 61, 15)));
    topics_ = Add(std::make_unique<TListBox>(TRect(2, 10, 60, 15), tbar));
    Add(std::make_unique<TLabel>(TRect(2, 9, 30, 10), "Verbundene Themen", topics_));
    Add(std::make_unique<TButton>(TRect(63, 3, 76, 5), "~S~uche", cmKeywordSearch, bfDefault));
    Add(std::make_unique<TButton>(TRect(63, 6, 76, 8), "~G~ehe zu", cmKeywordGo, bfNormal));
    Add(std::make_unique<TButton>(TRect(63, 9, 76, 11), "~A~bbruch", cmCancel, bfNormal));
    keywords_->Select();
  }
  // The topic number picked by Go. It stays kNoTopic when the dialog is left any other way.
  uint16_t chosen = kNoTopic;

  void HandleEvent(TEvent& event) override {
    // Picking in the keyword list fills the topic list, and picking in the topic list goes to that
    // topic.
    if (event.what == evBroadcast && event.command == cmListItemSelected) {
      if (event.infoPtr == keywords_) FillTopics();
      if (event.infoPtr == topics_) Go();
      ClearEvent(event);
      return;
    }
    if (event.what == evCommand && event.command == cmKeywordSearch) {
      // Enter presses "Suche"; on the list of topics it takes the topic.
      if (current == topics_)
        Go();
      else
        FillTopics();
      ClearEvent(event);
      return;
    }
    if (event.what == evCommand && event.command == cmKeywordGo) {
      Go();
      ClearEvent(event);
      return;
    }
    TDialog::HandleEvent(event);
  }

 private:
  // Keyword records hold table indexes. shown_ keeps the matching topic numbers in list order,
  // because GoTo takes numbers, and the list shows each topic's title read from the source. The
  // focused keyword is range-checked before use.
  void FillTopics() {
    shown_.clear();
    std::vector<std::string> titles;
    const int k = keywords_->focused;
    if (k >= 0 && k < static_cast<int>(index_.keywords.size())) {
      for (uint16_t t : index_.keywords[static_cast<size_t>(k)].topics) {
        shown_.push_back(index_.topics[t].number);
        titles.push_back(HelpTopicTitle(source_, index_.topics[t].position));
      }
    }
    topics_->NewList(titles);
    if (!titles.empty()) topics_->Select();
  }
  void Go() {
    const int t = topics_->focused;
    // With nothing to take, such as an empty list, the dialog stays open.
    if (t < 0 || t >= static_cast<int>(shown_.size())) return;
    chosen = shown_[static_cast<size_t>(t)];
    EndModal(cmOK);
  }

  const THelpIndex& index_;
  const std::string& source_;
  TListBox* keywords_;
  TListBox* topics_;
  std::vector<uint16_t> shown_;
};

// The memo of a note; its text goes back into the form when it closes.
class TNoteMemo : public TMemo {
 public:
  TNoteMemo(const TRect& bounds, std::string& text) : TMemo(bounds, nullptr, kMaxNoteLength), text_(text) {
    SetText(text_);
  }
  // The text is written back on every close, whether by Ok or cancel. EditNote ignores it after a
  // cancel.
  ~TNoteMemo() override { text_ = Text("\r"); }

 private:
  std::string& text_;
};

class THelpWindow : public TDialog {
 public:
  THelpWindow(const TRect& bounds, const std::string& title, std::string source, std::string indexFile,
              THelpIndex index, bool loaded)
      : TDialog(bounds, ""),
        source_(std::move(source)),
        indexFile_(std::move(indexFile)),
        index_(std::move(index)) {
    flags = wfMove | wfClose;
    const int w = size.x, h = size.y;
    int menuX = 1;
    if (!title.empty()) {
      // The given title, framed by blanks and the separator, sits before the menu and moves it
      // right by its width.
      const std::string head = " " + title + " \xB3";
      Add(std::make_unique<TStaticText>(TRect(1, 1, 1 + static_cast<int>(head.size()), 2), head));
      menuX += static_cast<int>(head.size());
    }
    // Show and EditNote rename menus[0], and RebuildBackMenu fills menus[3], so this item order is
    // relied on.
    menu_ = Add(std::make_unique<TMenuBar>(
        TRect(menuX, 1, w - 16, 2),
        std::vector<TMenuItem>{MenuItem("~N~otiz", cmHelpNote, AltKey('N')), MenuItem("~I~nhalt", cmHelpContents, AltKey('I')),
                               MenuItem("~S~uche", cmHelpSearch, AltKey('S')), SubMenu("~Z~urück", {})}));
    Add(std::make_unique<TStaticText>(TRect(w - 16, 1, w - 1, 2), "F10 Hilfemenü"));
    auto* bar = Add(std::make_unique<TScrollBar>(TRect(w - 1, 2, w, h - 1)));
    // References followed from the view go through GoTo.
    view_ = Add(std::make_unique<THelpTopicView>(TRect(1, 2, w - 1, h - 1), bar, index_,
                                                 [this](uint16_t topic) { GoTo(topic); }));
    view_->Select();
    loaded_ = loaded;
    // Without an index the menu is disabled, and the commands handled below do nothing.
    if (!loaded_) menu_->SetState(sfDisabled, true);
  }

  void Start(uint16_t helpCtx) {
    if (loaded_) Show(helpCtx);
  }

  void HandleEvent(TEvent& event) override {
    if (event.what == evCommand) {
      const uint16_t c = event.command;
      // The window's own commands are consumed even without an index, so they never reach TDialog.
      if (c == cmHelpContents || c == cmHelpSearch || c == cmHelpNote || (c >= cmBackFirst && c <= cmBackNewest)) {
        ClearEvent(event);
        if (!loaded_) return;
        if (c == cmHelpContents) {
          // Contents is the first table entry.
          if (!index_.topics.empty()) GoTo(index_.topics.front().number);
        } else if (c == cmHelpSearch) {
          Search();
        } else if (c == cmHelpNote) {
          EditNote();
        } else {
          Back(c);
        }
        return;
      }
    }
    TDialog::HandleEvent(event);
  }

 private:
  // One back-list menu item: its command, the topic it returns to and the title it shows.
  struct BackEntry {
    uint16_t command;
    uint16_t topic;
    std::string title;
  };

  // Shows a topic as the current one; a missing one is reported and the
  // contents shown.
  void Show(uint16_t number) {
    const int at = index_.Find(number);
    if (at < 0) {
      MessageBox("Hilfenummer ist nicht vorhanden.", mfError | mfOKButton);
      // The fallback runs only when the first topic is a different number. This ends the
      // recursion: missing contents give one message and no further call, and the previous page
      // stays shown.
      if (index_.topics.empty() || index_.topics.front().number == number) return;
      Show(index_.topics.front().number);
      return;
    }
    const THelpTopic& topic = index_.topics[static_cast<size_t>(at)];
    // current_ changes only once the number has been found.
    current_ = number;
    view_->Load(LayoutHelpTopic(source_, topic.position, index_));
    title = view_->Page().title;
    // A star on the Note item marks a topic that has a note.
    menu_->menus[0].name = topic.note ? "~N~otiz*" : "~N~otiz";
  }

  // Follows a reference: another topic (the current one goes on the back
  // list) or a definition in a pop-up.
  void GoTo(uint16_t number) {
    const int at = index_.Find(number);
    if (at < 0) {
      MessageBox("Hilfenummer ist nicht vorhanden.", mfError | mfOKButton);
      return;
    }
    // A definition opens in a pop-up and leaves the current topic and back list unchanged.
    if (index_.topics[static_cast<size_t>(at)].kind == 'D') {
      PopUp(index_.topics[static_cast<size_t>(at)]);
      return;
    }
    // Going to the topic already shown adds no back entry, and nothing is pushed before the first
    // topic.
    if (current_ && *current_ != number) Push();
    Show(number);
  }

  void PopUp(const THelpTopic& topic) {
    // Eight rows across the full window width, centred. Its view has no scroll bar and follows no
    // references.
    auto popup = std::make_unique<TDialog>(TRect(0, 0, size.x, 8), "");
    popup->options |= ofCentered;
    auto* view = popup->Add(std::make_unique<THelpTopicView>(TRect(1, 1, size.x - 1, 7), nullptr, index_,
                                                            [](uint16_t) {}));
    view->Load(LayoutHelpTopic(source_, topic.position, index_));
    view->Select();
    TApplication::application->ExecuteDialog(std::move(popup));
  }

  void Push() {
    // The new entry goes to the front, one command lower than the current front. Once 1500 is
    // used, the next push computes 1499, so the oldest entry at the end is dropped and the new one
    // takes cmBackFirst. This holds the list at 501 entries at most.
    const uint16_t command = back_.empty() ? cmBackNewest : static_cast<uint16_t>(back_.front().command - 1);
    if (command < cmBackFirst) back_.pop_back();
    back_.insert(back_.begin(), {std::max(command, cmBackFirst), *current_, title});
    RebuildBackMenu();
  }

  void Back(uint16_t command) {
    // Entries in front of the match are newer. They are erased together with it, so the list again
    // holds only older topics.
    auto it = std::find_if(back_.begin(), back_.end(), [&](const BackEntry& e) { return e.command == command; });
    if (it == back_.end()) return;
    const uint16_t topic = it->topic;
    back_.erase(back_.begin(), it + 1);
    RebuildBackMenu();
    // Show rather than GoTo, so returning adds no back entry.
    Show(topic);
  }

  void RebuildBackMenu() {
    std::vector<TMenuItem> items;
    for (const BackEntry& e : back_) items.push_back(MenuItem(e.title, e.command));
    menu_->menus[3].subMenu = items;
  }

  void Search() {
    auto dialog = std::make_unique<TKeywordDialog>(index_, source_);
    TKeywordDialog* raw = dialog.get();
    TApplication* app = TApplication::application;
    // Runs modally on the desktop. chosen is read through the raw pointer before the view is
    // removed.
    TView* view = app->desktop->Insert(std::move(dialog));
    const uint16_t result = app->desktop->ExecView(view);
    const uint16_t chosen = raw->chosen;
    app->desktop->Remove(view);
    // GoTo also handles a chosen definition by opening a pop-up.
    if (result == cmOK && chosen != kNoTopic) GoTo(chosen);
  }

  // The note of the current topic: taken out of the index and written
  // anew only when the dialog ends with Ok.
  void EditNote() {
    if (!current_) return;
    const uint16_t topic = *current_;
    auto old = std::find_if(index_.notes.begin(), index_.notes.end(),
                            [&](const THelpNote& n) { return n.topic == topic; });
    // The memo edits a copy, so a cancelled dialog leaves the index unchanged.
    std::string text = old != index_.notes.end() ? old->text : "";
    auto dialog = std::make_unique<TDialog>(TRect(3, 3, 77, 15), "Notiz");
    dialog->Add(std::make_unique<TNoteMemo>(TRect(2, 1, 59, 11), text))->Select();
    dialog->Add(std::make_unique<TButton>(TRect(61, 2, 72, 4), "Ok", cmOK, bfDefault));
    dialog->Add(std::make_unique<TButton>(TRect(61, 5, 72, 7), "Abbruch", cmCancel, bfNormal));
    // Anything other than Ok leaves both the note and the file untouched.
    if (TApplication::application->ExecuteDialog(std::move(dialog)) != cmOK) return;
    // Cut to the memo's length limit.
    if (text.size() > kMaxNoteLength) text.resize(kMaxNoteLength);
    // Removing every note of the topic before adding one keeps a single note per topic.
    std::erase_if(index_.notes, [&](const THelpNote& n) { return n.topic == topic; });
    index_.notes.push_back({text, topic});
    const int at = index_.Find(topic);
    // The topic's note flag follows whether the text is empty. The flag is what puts the star on
    // the menu item when the topic is shown again.
    if (at >= 0) index_.topics[static_cast<size_t>(at)].note = text.empty() ? 0 : 1;
    platform::AtomicFileWriter out;
    // The whole index is encoded and written through AtomicFileWriter, and any step returning
    // non-zero is reported. The index in memory keeps the new note either way.
    if (out.Open(indexFile_) != 0 || out.Write(EncodeHelpIndex(index_)) != 0 || out.Commit() != 0)
      MessageBox("Notiz nicht gespeichert: " + indexFile_, mfError | mfOKButton);
    menu_->menus[0].name = text.empty() ? "~N~otiz" : "~N~otiz*";
  }

  std::string source_;
  std::string indexFile_;
  THelpIndex index_;
  bool loaded_ = false;
  std::optional<uint16_t> current_;
  std::vector<BackEntry> back_;
  TMenuBar* menu_;
  THelpTopicView* view_;
};

}  // namespace

bool OpenHelpIndex(const std::string& sourceFile, const std::string& indexFile, THelpIndex& index,
                   std::string& error) {
  // An empty path or a missing source file ends here, before any index is built.
  if (sourceFile.empty() || !platform::PathExists(sourceFile)) {
    error = "Hilfetext nicht gefunden";
    return false;
  }
  // The index is rebuilt when it is missing or older than the source by modification time, so an
  // edited source is compiled again on the next open.
  if (!platform::PathExists(indexFile) || platform::FileModifyTime(indexFile) < platform::FileModifyTime(sourceFile)) {
    std::string note = "erstelle Hilfe-Index";
    // The status text is broadcast only when an application exists.
    if (TApplication::application) Message(TApplication::application->desktop, evBroadcast, cmReportText, &note);
    std::vector<std::string> errors;
    if (!BuildHelpIndex(sourceFile, indexFile, errors)) {
      // The first compiler error becomes the message.
      error = errors.empty() ? "Hilfeindex nicht erstellt" : errors.front();
      return false;
    }
  }
  std::string data;
  if (platform::ReadWholeFile(indexFile, data) != 0) {
    error = "Hilfeindex nicht lesbar";
    return false;
  }
  // The decoded index is the result, and decode errors pass up unchanged.
  return DecodeHelpIndex(data, index, error);
}

void ShowHelp(const std::string& title, const std::string& sourceFile, const std::string& indexFile,
              uint16_t helpCtx) {
  TApplication* app = TApplication::application;
  // With no application, or a help window already open, nothing happens.
  if (!app || helpWindowOpen) return;
  helpWindowOpen = true;
  THelpIndex index;
  std::string error;
  const bool loaded = OpenHelpIndex(sourceFile, indexFile, index, error);
  std::string source;
  // The source is read only when the index loaded. An empty source lays out every topic as an
  // empty page, since each position then falls outside it.
  if (loaded) platform::ReadWholeFile(sourceFile, source);
  const TRect desk = app->desktop->GetExtent();
  // The window spans the desktop width and its lower two thirds, from row b.y / 3 down.
  auto window = std::make_unique<THelpWindow>(TRect(0, desk.b.y / 3, desk.b.x, desk.b.y), title, std::move(source),
                                              indexFile, std::move(index), loaded);
  THelpWindow* raw = window.get();
  TView* view = app->desktop->Insert(std::move(window));
  // A failed load still opens the window, with its menu disabled, after the error is reported.
  if (!loaded) {
    std::string report = error;
    Message(app->desktop, evBroadcast, cmReportText, &report);
    MessageBox("Die Hilfeindexdatei konnte nicht geladen/erstellt werden.", mfError | mfOKButton);
  }
  // Start shows the requested topic before the modal loop begins. Without an index it shows
  // nothing.
  raw->Start(helpCtx);
  app->desktop->ExecView(view);
  app->desktop->Remove(view);
  // Cleared only after the modal run has ended and the window has been removed.
  helpWindowOpen = false;
}
