/*
 * Ties the editor view to a file: TFileEditor reads the file when it is built and writes it back
 * by atomic replacement with the line break it found. Before a close or quit of changed text, it
 * asks whether to save. Every question and error report goes through the editorDialog pointer,
 * which answers cmCancel until a program installs StandardEditorDialog. TEditWindow puts a scroll
 * bar in the interior's last column and the editor beside it.
 */
#include "ui/edit_window.h"

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "ui/message_box.h"

namespace ui {
namespace {

constexpr int kFileEditorBufSize = 0xFFFF;

// Asks nothing, so changed text refuses to close and nothing is lost.
uint16_t DefaultEditorDialog(TEditorDialogKind, const std::string&) { return cmCancel; }

}  // namespace

TEditorDialog editorDialog = DefaultEditorDialog;

uint16_t StandardEditorDialog(TEditorDialogKind kind, const std::string& fileName) {
  switch (kind) {
    case TEditorDialogKind::ReadError:
      return MessageBox("Fehler beim Lesen von " + fileName + ".", mfError | mfOKButton);
    case TEditorDialogKind::WriteError:
      return MessageBox("Fehler beim Schreiben von " + fileName + ".", mfError | mfOKButton);
    case TEditorDialogKind::SaveModify:
      return MessageBox(fileName + " wurde geändert, speichern?", mfInformation | mfYesNoCancel);
  }
  return cmCancel;
}

TFileEditor::TFileEditor(const TRect& bounds, TScrollBar* vScrollBar, std::string fileName_)
    : TEditor(bounds, vScrollBar, kFileEditorBufSize), fileName(std::move(fileName_)) {
  Load();
}

bool TFileEditor::Load() {
  std::string text;
  int rc = platform::ReadWholeFile(fileName, text);
  // A missing file is a new, empty one, not an error.
  if (rc == platform::kOsFileNotFound) {
    SetText("");  // a new file
    return true;
  }
  if (rc != 0) {
    editorDialog(TEditorDialogKind::ReadError, fileName);
    return false;
  }
  // One CR LF anywhere makes the whole file save with CR LF.
  lineBreak_ = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  SetText(text);
  return true;
}

bool TFileEditor::Save() {
  if (platform::ReplaceFileAtomically(fileName, Text(lineBreak_)) != 0) {
    editorDialog(TEditorDialogKind::WriteError, fileName);
    return false;
  }
  // Cleared only after a successful write, so a failed save still counts as changed.
  modified = false;
  return true;
}

bool TFileEditor::Valid(uint16_t command) {
  // Only closing or quitting with changed text asks; every other command passes.
  if (!modified || (command != cmClose && command != cmQuit)) return true;
  switch (editorDialog(TEditorDialogKind::SaveModify, fileName)) {
    case cmYes: return Save();
    case cmNo: return true;
    // cmCancel, or any other answer, keeps the editor open.
    default: return false;
  }
}

TEditWindow::TEditWindow(const TRect& bounds, const std::string& fileName, int number)
    : TWindow(bounds, fileName, number) {
  TRect inner = Interior();
  auto* bar = Add(std::make_unique<TScrollBar>(TRect(inner.b.x - 1, inner.a.y, inner.b.x, inner.b.y)));
  inner.b.x -= 1;
  editor = Add(std::make_unique<TFileEditor>(inner, bar, fileName));
  editor->Select();
}

}  // namespace ui
