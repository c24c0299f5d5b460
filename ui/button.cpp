#include "ui/button.h"

#include "ui/application.h"
#include "ui/keys.h"
#include "ui/list_viewer.h"

namespace ui {

TButton::TButton(const TRect& bounds, std::string title_, uint16_t command_, uint8_t flags_)
    : TView(bounds), title(std::move(title_)), command(command_), flags(flags_) {
  options |= ofSelectable | ofPostProcess;
  eventMask |= evBroadcast;
}

void TButton::Draw(TCanvas& canvas) {
  const TColors& c = Colors();
  uint8_t attr = Focused() ? c.buttonSelected : (flags & bfDefault) ? c.buttonDefault : c.buttonNormal;
  const int face = size.x - 1;
  canvas.Fill(TRect(0, 0, face, 1), ' ', attr);
  int len = HotTextLength(title);
  canvas.HotText((face - len + 1) / 2, 0, title, attr, c.buttonShortcut);
  // The shadow that makes the button stand out of the dialog.
  canvas.Put(face, 0, box::kLowerHalf, c.buttonShadow);
  for (int x = 1; x <= face; ++x) canvas.Put(x, 1, box::kUpperHalf, c.buttonShadow);
}

void TButton::Press() {
  if (TApplication::application) TApplication::application->PutEvent(TEvent::Command(command, this));
}

// Letters typed while a list has the focus are meant for the list (which
// may not take them), not for the buttons beside it.
bool TButton::LettersReachMe() const {
  return !GetState(sfSelected) && !(owner && dynamic_cast<const TListViewer*>(owner->current));
}

void TButton::HandleEvent(TEvent& event) {
  if (event.what == evMouseDown) {
    TView::HandleEvent(event);
    Press();
    ClearEvent(event);
    return;
  }
  if (event.what == evKeyDown) {
    uint8_t hot = HotKeyOf(title);
    bool pressed = (hot && event.keyCode == AltKeyOf(hot)) ||
                   (hot && LettersReachMe() && UpperChar(TypedChar(event.keyCode)) == hot) ||
                   (GetState(sfSelected) && (event.keyCode == kbSpace || event.keyCode == kbEnter));
    if (pressed) {
      Press();
      ClearEvent(event);
    }
  } else if (event.what == evBroadcast && event.command == cmDefault && (flags & bfDefault)) {
    Press();
    ClearEvent(event);
  }
}

}  // namespace ui
