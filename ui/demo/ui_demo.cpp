// A small program on the window layer: a menu, a dialog and the log
// window, on the real terminal. The tmux test drives it.
#include <memory>
#include <string>

#include "ui/application.h"
#include "ui/button.h"
#include "ui/cluster.h"
#include "ui/curses_terminal.h"
#include "ui/dialog.h"
#include "ui/input_line.h"
#include "ui/keys.h"
#include "ui/label.h"
#include "ui/log_window.h"
#include "ui/message_box.h"

namespace {

using namespace ui;

// The demo's own commands; TDemoApp::HandleEvent handles them once the base class has seen the
// event.
constexpr uint16_t cmNameDialog = 1000;
constexpr uint16_t cmAbout = 1001;

class TDemoStatusLine : public TStatusLine {
 public:
  using TStatusLine::TStatusLine;
  // Contexts 100 and 101 are the ones given to the Name and Info menu items below, so the status
  // line shows their hints while those items are highlighted; any other context gives an empty
  // hint.
  std::string Hint(uint16_t helpCtx) override {
    return helpCtx == 100 ? "Namen eingeben" : helpCtx == 101 ? "Programminfo" : "";
  }
};

class TDemoApp : public TApplication {
 public:
  TDemoApp(TScreen& screen, TEventSource& events) : TApplication(screen, events) {
    // The tilde marks each item's hot letter; the Ende item also takes Alt-X and shows that text
    // beside it.
    SetMenuBar({SubMenu(" ~D~emo", {MenuItem("~N~ame...", cmNameDialog, 0, 100),
                                   MenuItem("~I~nfo", cmAbout, 0, 101),
                                   MenuItem("~M~eldungen", cmShowLog),
                                   MenuLine(),
                                   MenuItem("~E~nde", cmQuit, kbAltX, 0, "Alt-X")})});
    // The entry with no text shows nothing but still turns Esc into cmClose.
    SetStatusLine(std::make_unique<TDemoStatusLine>(
        StatusLineBounds(), std::vector<TStatusDef>{{0, 0xFFFF,
                                                     {{"~F10~ Menü", kbF10, cmMenu},
                                                      {"~Alt-X~ Ende", kbAltX, cmQuit},
                                                      {"", kbEsc, cmClose}}}}));
    // The log window fills the desktop from row 14 down to its bottom; the desktop owns it, and
    // log_ only points at it.
    log_ = desktop->Add(std::make_unique<TLogWindow>(TRect(2, 14, 78, desktop->size.y)));
  }

  void Report(const std::string& text) {
    std::string copy = text;
    // The broadcast carries a pointer to a local copy, so that text exists only while Message
    // runs.
    Message(desktop, evBroadcast, cmReportText, &copy);
  }

  void HandleEvent(TEvent& event) override {
    // The base class sees the event first, so only commands it left uncleared reach the checks
    // below.
    TApplication::HandleEvent(event);
    if (event.what != evCommand) return;
    if (event.command == cmNameDialog) {
      NameDialog();
      ClearEvent(event);
    } else if (event.command == cmAbout) {
      MessageBox("\x03Tavrix Fensterdemo", mfInformation | mfOKButton);
      ClearEvent(event);
    }
  }

 private:
  void NameDialog() {
    auto dialog = std::make_unique<TDialog>(TRect(10, 2, 60, 13), "Name");
    auto* name = dialog->Add(std::make_unique<TInputLine>(TRect(13, 2, 45, 3), 30));
    dialog->Add(std::make_unique<TLabel>(TRect(2, 2, 12, 3), "~N~ame", name));
    auto* flags = dialog->Add(std::make_unique<TCheckBoxes>(
        TRect(3, 4, 24, 6), std::vector<std::string>{"~L~aut", "~F~ett"}));
    auto* kind = dialog->Add(std::make_unique<TRadioButtons>(
        TRect(26, 4, 46, 6), std::vector<std::string>{"~E~cho", "N~e~tmail"}));
    dialog->Add(std::make_unique<TButton>(TRect(10, 8, 22, 10), "~O~K", cmOK, bfDefault));
    dialog->Add(std::make_unique<TButton>(TRect(26, 8, 38, 10), "Abbruch", cmCancel, bfNormal));
    // Selecting before insertion makes the input line the focused control when the dialog opens.
    name->Select();
    TView* shown = desktop->Insert(std::move(dialog));
    // ExecView returns only when the dialog ends its modal run: cmOK from the default button or
    // Enter, cmCancel from Abbruch or Esc.
    uint16_t result = desktop->ExecView(shown);
    if (result == cmOK) {
      // flags holds one bit per box (Laut bit 0, Fett bit 1), kind the index of the chosen button:
      // both boxes ticked with Netmail gives "Flags=3 Art=1".
      Report("Name=" + name->Text() + " Flags=" + std::to_string(flags->value) +
             " Art=" + std::to_string(kind->value));
    } else {
      Report("abgebrochen");
    }
    // The dialog is removed only after the report, because name, flags and kind point into it.
    desktop->Remove(shown);
  }

  TLogWindow* log_;
};

}  // namespace

// The terminal is declared before the app, so it outlives it and gets its settings back only after
// the app is gone.
int main() {
  TCursesTerminal terminal;
  TDemoApp app(terminal, terminal);
  // Sent before Run, so the log shows the line when the screen is first drawn.
  app.Report("Demo gestartet");
  app.Run();
  return 0;
}
