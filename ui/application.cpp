/*
 * Builds the program's view tree and runs its event loop. The constructor stores itself in the
 * static application pointer and adds the desktop, the menu bar and the status line as children.
 * ReadEvent serves events queued by PutEvent first; only when that queue is empty does it free
 * deferred views, redraw the screen and wait on the event source. GetEvent lets the status line
 * turn keys, and clicks on it, into commands before the view tree sees them, and HandleEvent ends
 * the modal loop on cmQuit.
 */
#include "ui/application.h"

#include "ui/keys.h"

namespace ui {

TApplication* TApplication::application = nullptr;

TApplication::TApplication(TScreen& screen, TEventSource& events)
    : TGroup(TRect(0, 0, screen.Width(), screen.Height())), screen_(screen), events_(events) {
  application = this;
  // The desktop leaves the top row for the menu bar and the bottom row for the status line; on
  // 80x25 it is TRect(0, 1, 80, 24).
  desktop = Add(std::make_unique<TDesktop>(TRect(0, 1, size.x, size.y - 1)));
  SetMenuBar({});
  // The range 0 to 0xFFFF covers every help context, so these bindings hold everywhere; the
  // entries with empty text still bind their keys to commands.
  SetStatusLine(std::make_unique<TStatusLine>(
      StatusLineBounds(),
      std::vector<TStatusDef>{{0, 0xFFFF,
                               {{"~Alt-X~ Exit", kbAltX, cmQuit},
                                {"", kbF10, cmMenu},
                                {"", kbAltF3, cmClose},
                                {"", kbF5, cmZoom},
                                {"", kbF6, cmNext}}}}));
}

TApplication::~TApplication() {
  // current is cleared before the children are freed so it never names a destroyed view; the
  // static pointer is reset only if it still names this object.
  current = nullptr;
  children.clear();
  FreeDeferredViews();
  if (application == this) application = nullptr;
}

void TApplication::SetMenuBar(std::vector<TMenuItem> menus) {
  // The old bar is removed first so the group keeps a single menu bar child.
  if (menuBar) Remove(menuBar);
  menuBar = Add(std::make_unique<TMenuBar>(MenuBarBounds(), std::move(menus)));
}

void TApplication::SetStatusLine(std::unique_ptr<TStatusLine> line) {
  if (statusLine) Remove(statusLine);
  statusLine = Add(std::move(line));
}

bool TApplication::ReadEvent(TEvent& event) {
  if (!pending_.empty()) {
    event = pending_.front();
    pending_.pop_front();
    return true;
  }
  // Queued events skip this step, so the screen is drawn only when the program really waits.
  FreeDeferredViews();
  Redraw();
  return events_.Next(event);
}

bool TApplication::GetEvent(TEvent& event) {
  if (!ReadEvent(event)) return false;
  // Every key, but only a click inside the status line, passes through the status line first.
  if (statusLine && (event.what == evKeyDown ||
                     (event.what == evMouseDown && statusLine->MouseInView(event.where))))
    statusLine->HandleEvent(event);
  return true;
}

bool TApplication::IsHelpKey(const TEvent& key) {
  if (!statusLine || key.what != evKeyDown) return false;
  // A copy goes to the status line so the caller's key event stays unchanged.
  TEvent command = key;
  statusLine->HandleEvent(command);
  return command.what == evCommand && command.command == cmHelp;
}

bool TApplication::HandleHelpKey(const TEvent& key) {
  if (!IsHelpKey(key)) return false;
  PutEvent(TEvent::Command(cmHelp));
  TEvent answered;
  // The queued cmHelp is read back through the virtual GetEvent, where a program opens its help.
  GetEvent(answered);
  return true;
}

void TApplication::PutEvent(const TEvent& event) { pending_.push_back(event); }

void TApplication::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.what == evCommand && event.command == cmQuit) {
    EndModal(cmQuit);
    ClearEvent(event);
  }
}

uint16_t TApplication::GetHelpCtx() const {
  // While a menu is open, help follows its highlighted entry.
  if (menuBar && menuBar->Active()) return menuBar->ActiveHelpCtx();
  return TGroup::GetHelpCtx();
}

void TApplication::Run() {
  SetState(sfModal, true);
  Execute();
  SetState(sfModal, false);
}

uint16_t TApplication::ExecuteDialog(std::unique_ptr<TView> dialog) {
  TView* view = desktop->Insert(std::move(dialog));
  uint16_t result = desktop->ExecView(view);
  // The dialog is taken off the desktop and freed once it has returned its command.
  desktop->Remove(view);
  return result;
}

void TApplication::Redraw() {
  if (statusLine) statusLine->Update(GetHelpCtx());
  TCanvas canvas(screen_, {0, 0}, TRect(0, 0, screen_.Width(), screen_.Height()));
  Draw(canvas);
  // The cursor belongs to the innermost focused view.
  TView* v = this;
  // Follows current down through nested groups to the innermost focused view.
  while (auto* g = dynamic_cast<TGroup*>(v)) {
    if (!g->current) break;
    v = g->current;
  }
  if (v != this && v->GetState(sfCursorVis | sfVisible)) {
    TPoint p = v->MakeGlobal(v->cursor);
    screen_.SetCursor(p.x, p.y, true);
  } else {
    screen_.SetCursor(0, 0, false);
  }
  screen_.Flush();
}

}  // namespace ui
