#pragma once
// The program object: menu bar on the top row, status line on the bottom
// row, the desktop between them. It owns the event loop: events come from an
// event source (the terminal or a test script), are routed through the view
// tree, and before the program waits for the next one it draws the whole
// tree onto its screen. There is one application at a time.
#include <deque>
#include <memory>

#include "ui/desktop.h"
#include "ui/event_source.h"
#include "ui/group.h"
#include "ui/menu_bar.h"
#include "ui/screen.h"
#include "ui/status_line.h"

namespace ui {

class TApplication : public TGroup {
 public:
  static TApplication* application;

  TApplication(TScreen& screen, TEventSource& events);
  ~TApplication() override;

  TMenuBar* menuBar = nullptr;
  TStatusLine* statusLine = nullptr;
  TDesktop* desktop = nullptr;

  // Replace the default menu bar and status line.
  void SetMenuBar(std::vector<TMenuItem> menus);
  void SetStatusLine(std::unique_ptr<TStatusLine> line);
  TRect MenuBarBounds() const { return TRect(0, 0, size.x, 1); }
  TRect StatusLineBounds() const { return TRect(0, size.y - 1, size.x, size.y); }

  // The next event, keys already turned into commands by the status line;
  // false when the event source has ended.
  virtual bool GetEvent(TEvent& event);
  // The next event as it came (the menus read keys this way).
  bool ReadEvent(TEvent& event);
  // For the menus, which read keys as they came: when the status line turns
  // the key into cmHelp, that command goes through GetEvent, where a program
  // opens the help on the current context (a menu's highlighted entry).
  // True when the key was the help key.
  bool HandleHelpKey(const TEvent& key);
  // True when the status line turns the key into cmHelp.
  bool IsHelpKey(const TEvent& key);
  void PutEvent(const TEvent& event);

  void HandleEvent(TEvent& event) override;
  uint16_t GetHelpCtx() const override;
  // The event loop, until cmQuit (or the end of the events).
  void Run();
  // Runs a dialog modally on the desktop and frees it; its command.
  uint16_t ExecuteDialog(std::unique_ptr<TView> dialog);
  // Draws everything onto the screen and places the cursor.
  void Redraw();
  TScreen& Screen() { return screen_; }

 private:
  TScreen& screen_;
  TEventSource& events_;
  std::deque<TEvent> pending_;
};

}  // namespace ui
