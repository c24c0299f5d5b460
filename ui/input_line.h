#pragma once
// A one-line text field. The text may be longer than the field; arrows at
// the ends show that it scrolls, and it is shown from its beginning until
// the cursor moves. Focusing the field selects all of it, so typing
// replaces it. A validator may refuse keystrokes and, before the
// dialog closes, the whole text.
#include <memory>
#include <string>

#include "ui/validator.h"
#include "ui/view.h"

namespace ui {

class TInputLine : public TView {
 public:
  TInputLine(const TRect& bounds, int maxLen, std::unique_ptr<TValidator> validator = nullptr);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t flags, bool enable) override;
  void ChangeBounds(const TRect& bounds) override;
  bool Valid(uint16_t command) override;

  // Replaces the text (cut to maxLen) and selects all of it.
  void SetText(const std::string& text);
  const std::string& Text() const { return data; }
  void SetValidator(std::unique_ptr<TValidator> validator);
  void SelectAll(bool enable);
  // Typing overwrites instead of inserting.
  void SetOverwrite(bool overwrite) { SetState(sfCursorIns, overwrite); }

  std::string data;
  int maxLen;
  int curPos = 0;
  int firstPos = 0;
  int selStart = 0;
  int selEnd = 0;

 private:
  void DeleteSelection();
  void AdjustFirstPos();
  // The columns that show text.
  int Visible() const;
  std::unique_ptr<TValidator> validator_;
};

}  // namespace ui
