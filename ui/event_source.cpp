/*
 * A queue of events handed out in the order added; Next returns false once it is empty.
 */
#include "ui/event_source.h"

namespace ui {

bool TScriptedEvents::Next(TEvent& event) {
  if (queue_.empty()) return false;
  event = queue_.front();
  queue_.pop_front();
  return true;
}

TScriptedEvents& TScriptedEvents::Key(uint16_t keyCode) { return Add(TEvent::Key(keyCode)); }

TScriptedEvents& TScriptedEvents::Type(std::string_view text) {
  // Through uint8_t, bytes above 0x7F become codes 0x80..0xFF, not negative values.
  for (char c : text) Key(static_cast<uint8_t>(c));
  return *this;
}

TScriptedEvents& TScriptedEvents::Add(const TEvent& event) {
  queue_.push_back(event);
  return *this;
}

}  // namespace ui
