#pragma once
// Where the program's events come from: the terminal, or a script of keys
// and commands in tests.
#include <deque>
#include <string_view>

#include "ui/event.h"

namespace ui {

class TEventSource {
 public:
  virtual ~TEventSource() = default;
  // Waits for the next event; false when no more will come.
  virtual bool Next(TEvent& event) = 0;
};

// Events fed in by a test; when they run out, the program's loops end.
class TScriptedEvents : public TEventSource {
 public:
  bool Next(TEvent& event) override;
  TScriptedEvents& Key(uint16_t keyCode);
  // One key event per character.
  TScriptedEvents& Type(std::string_view text);
  TScriptedEvents& Add(const TEvent& event);
  bool Empty() const { return queue_.empty(); }

 private:
  std::deque<TEvent> queue_;
};

}  // namespace ui
