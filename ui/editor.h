#pragma once
// A multi-line text editor view: the text as lines, a cursor, insert or
// overwrite mode, and a limit on the size of the whole text. TMemo is the
// editor as a field of a dialog.
#include <string>
#include <string_view>
#include <vector>

#include "ui/scroll_bar.h"
#include "ui/view.h"

namespace ui {

class TEditor : public TView {
 public:
  // bufSize: the most characters the text may hold, a line break counting one.
  TEditor(const TRect& bounds, TScrollBar* vScrollBar, int bufSize);

  void Draw(TCanvas& canvas) override;
  void HandleEvent(TEvent& event) override;

  // Lines may end with CR LF, CR or LF.
  void SetText(std::string_view text);
  // The lines joined by lineBreak.
  std::string Text(std::string_view lineBreak = "\r") const;
  int CurX() const { return curX_; }
  int CurY() const { return curY_; }

  bool modified = false;
  int bufSize;

 protected:
  virtual uint8_t TextAttr() const { return Colors().text; }

 private:
  int TextLength() const;
  void InsertChar(uint8_t ch);
  void NewLine();
  void Backspace();
  void DeleteChar();
  void ScrollToCursor();

  TScrollBar* vScrollBar_;
  std::vector<std::string> lines_{std::string()};
  int curX_ = 0;
  int curY_ = 0;
  int topLine_ = 0;
  int leftCol_ = 0;
};

class TMemo : public TEditor {
 public:
  using TEditor::TEditor;

 protected:
  uint8_t TextAttr() const override { return Colors().inputNormal; }
};

}  // namespace ui
