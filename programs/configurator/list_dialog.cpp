/*
 * Wraps a list view in a dialog that hands its non-closing button commands to the list.
 */
#include "programs/configurator/list_dialog.h"

// A copy of the command is broadcast to the list; if the list cleared it, the command is consumed,
// otherwise TDialog handles the original.
void TListDialog::HandleEvent(ui::TEvent& event) {
  if (event.what == ui::evCommand && list && event.command != ui::cmOK &&
      event.command != ui::cmCancel && event.command != ui::cmYes && event.command != ui::cmNo &&
      event.command >= ui::cmDefault) {
    ui::TEvent broadcast = event;
    broadcast.what = ui::evBroadcast;
    list->HandleEvent(broadcast);
    if (broadcast.what == ui::evNothing) {
      ClearEvent(event);
      return;
    }
  }
  ui::TDialog::HandleEvent(event);
}

void TListDialog::Draw(ui::TCanvas& canvas) {
  if (liveTitle) title = liveTitle();
  ui::TDialog::Draw(canvas);
}
