#pragma once
// A dialog around one of the configuration program's lists (areas, links,
// groups, uplinks): the commands of its buttons other than those that end
// it (OK, Cancel, Yes, No) go to the list as broadcasts, which is how the
// sort, copy, global-edit and save buttons reach it.
#include <functional>
#include <string>

#include "ui/dialog.h"

class TListDialog : public ui::TDialog {
 public:
  using ui::TDialog::TDialog;

  void HandleEvent(ui::TEvent& event) override;
  void Draw(ui::TCanvas& canvas) override;

  ui::TView* list = nullptr;
  // When set, the title is made anew each time the dialog is drawn, so that
  // a count in it follows inserts and deletes.
  std::function<std::string()> liveTitle;
};
