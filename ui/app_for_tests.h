#pragma once
// An application on an 80x25 memory screen fed by scripted events, for the
// unit tests of the views. Every time the program waits for an event the
// screen it has drawn is kept, so a test can look at what was shown while a
// dialog or menu was open.
#include <algorithm>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/event_source.h"
#include "ui/memory_screen.h"

namespace ui {

class TRecordingEvents : public TScriptedEvents {
 public:
  explicit TRecordingEvents(const TMemoryScreen& screen) : screen_(screen) {}
  bool Next(TEvent& event) override {
    frames.push_back(screen_.Dump());
    return TScriptedEvents::Next(event);
  }
  std::vector<std::string> frames;

 private:
  const TMemoryScreen& screen_;
};

// A program's application object on the memory screen; Shown looks for a
// text in every frame the program drew while it waited for events.
template <class App>
struct TOnScreen {
  TMemoryScreen screen{80, 25};
  TRecordingEvents events{screen};
  App app{screen, events};

  bool Shown(const std::string& text) const {
    return std::any_of(events.frames.begin(), events.frames.end(),
                       [&](const std::string& frame) { return frame.find(text) != std::string::npos; });
  }
  std::string AllFrames() const {
    std::string all;
    for (const std::string& frame : events.frames) all += frame + "\n----\n";
    return all;
  }
};

using TAppForTests = TOnScreen<TApplication>;

}  // namespace ui
