#pragma once
// A window editing a text file. The file's own line ends (CR LF or LF) are
// kept when it is saved. Before a changed file's window closes, the editor
// dialog asks whether to save it.
#include <string>

#include "ui/editor.h"
#include "ui/window.h"

namespace ui {

enum class TEditorDialogKind { ReadError, WriteError, SaveModify };
// Asks the user about a file of the editor; answers cmYes, cmNo or cmCancel.
using TEditorDialog = uint16_t (*)(TEditorDialogKind kind, const std::string& fileName);
// The library's own answer is cmCancel (nothing asked, nothing lost); the
// programs install StandardEditorDialog.
extern TEditorDialog editorDialog;
uint16_t StandardEditorDialog(TEditorDialogKind kind, const std::string& fileName);

class TFileEditor : public TEditor {
 public:
  TFileEditor(const TRect& bounds, TScrollBar* vScrollBar, std::string fileName);

  bool Valid(uint16_t command) override;
  bool Load();
  bool Save();

  std::string fileName;

 private:
  std::string lineBreak_ = "\n";
};

class TEditWindow : public TWindow {
 public:
  TEditWindow(const TRect& bounds, const std::string& fileName, int number);

  TFileEditor* editor;
};

}  // namespace ui
