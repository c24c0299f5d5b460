/*
 * Turns keys into dialog commands: Esc is sent back through this dialog as cmCancel, Enter becomes
 * a cmDefault broadcast to the controls, and cmOK, cmCancel, cmYes or cmNo end a modal run. Valid
 * always lets a cancel through and records history only when the controls accept.
 */
#include "ui/dialog.h"

#include "ui/keys.h"
#include "ui/application.h"

namespace ui {

TDialog::TDialog(const TRect& bounds, std::string title_)
    : TWindow(bounds, std::move(title_), wnNoNumber) {
  palette = TWindowPalette::GrayWindow;
  flags = wfMove | wfClose;
}

void TDialog::HandleEvent(TEvent& event) {
  // A focused control that clears Esc or Enter keeps it from the checks below.
  TWindow::HandleEvent(event);
  if (event.what == evKeyDown) {
    if (event.keyCode == kbEsc) {
      ClearEvent(event);
      TEvent cancel = TEvent::Command(cmCancel);
      HandleEvent(cancel);
    } else if (event.keyCode == kbEnter) {
      ClearEvent(event);
      Message(this, evBroadcast, cmDefault, nullptr);
    }
  } else if (event.what == evCommand) {
    switch (event.command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        if (GetState(sfModal)) {
          EndModal(event.command);
          ClearEvent(event);
        }
        break;
      default:
        break;
    }
  }
}

bool TDialog::Valid(uint16_t command) {
  if (command == cmCancel) return true;
  if (!TGroup::Valid(command)) return false;
  // What the user confirmed goes into the history lists.
  Message(this, evBroadcast, cmRecordHistory, nullptr);
  return true;
}

}  // namespace ui
