/*
 * Holds the process-wide table of language texts and the ways it is filled. LangText loads the
 * compiled file from LanguageDirectory on its first request; a failed load is not retried until
 * FreeLanguageTable resets the table. CompileLanguage fills the table from the text form, writes
 * the compiled form, and marks the table loaded so that LangText does not read the file again.
 * SetLanguageDirectory must be called before the first request to take effect.
 */
#include "shared/config/language_table.h"

#include <cstdlib>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/config/language_file.h"
#include "shared/config/language_source.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/dos_error_text.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

constexpr const char* kCompiledName = "txrlng.txr";
// The exit code of a program whose start-up failed.
constexpr int kExitStartUpFailed = 8;

// loaded says texts can be used; first_request limits load attempts to one per reset.
struct LanguageTable {
  LanguageTexts texts = EmptyLanguageTexts();
  bool loaded = false;
  bool first_request = true;
  std::string directory;  // handed over by the program base
};

// A function-local static, created on its first use.
LanguageTable& Table() {
  static LanguageTable table;
  return table;
}

// The program directory the program base handed over, else that of the
// program file.
std::string LanguageDirectory() {
  std::string dir = Table().directory;
  if (dir.empty()) {
    const std::string exe = platform::ExecutablePath();
    // Keeps the executable's path up to and including its last '/', for example "/opt/x/prog"
    // gives "/opt/x/".
    dir = exe.substr(0, exe.rfind('/') + 1);
  }
  // Makes sure the name of the compiled file can be appended directly.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::string LangText(int32_t N) {
  LanguageTable& table = Table();
  if (table.first_request) {
    // After CompileLanguage, loaded is already true, so the first request does not read the file.
    if (!table.loaded) table.loaded = LoadLanguageFile();
    table.first_request = false;
  }
  // Out-of-range numbers and a failed load both give an empty string, which is not the text shown
  // for a missing text.
  if (!table.loaded || N < 1 || N > kLanguageTextCount) return "";
  const std::string& text = table.texts[N];
  // An empty slot means the source defined nothing for N.
  return text.empty() ? "txrlng[" + std::to_string(N) + "] missing" : text;
}

bool LoadLanguageFile() {
  const std::string path = LanguageDirectory() + kCompiledName;
  if (!fileutil::FileExists(path)) {
    MessageProc(-1, "kein Sprachfile vorhanden (" + path + ")", 4);
    return false;
  }
  if (DebugMode != 0) MessageProc(0, "Loading Language File (" + path + ")", 1);

  platform::File file;
  // An open failure gives -1; an empty file gives 0, and both are reported as an open error.
  const int64_t size = file.Open(path, platform::OpenMode::kRead) == 0 ? file.Size() : -1;
  if (size <= 0) {
    MessageProc(-1, "Open Error: Languagefile txrlng.txr", 255);
    return false;
  }
  // Every file the compiler writes is accepted; anything larger is no
  // language file of ours.
  if (static_cast<uint64_t>(size) > kMaxLanguageFileSize) {
    MessageProc(-1, "Internal Error: Language File too long", 255);
    std::exit(kExitStartUpFailed);
  }
  std::string data;
  if (file.ReadRest(data) != 0) {
    MessageProc(-1, "Read Error: Language File txrlng.txr", 255);
    return false;
  }

  LanguageFileContents contents = DecodeLanguageFile(std::vector<uint8_t>(data.begin(), data.end()));
  if (contents.Result == LanguageFileResult::kOk) {
    // Clears the old texts and flags before the new ones are moved in.
    FreeLanguageTable();
    Table().texts = std::move(contents.Texts);
    return true;
  }
  MessageProc(-1, "Wrong language file version", 4);
  // Only wrong level and wrong signature get a second line; a count above 4000 gets the first line
  // only.
  if (contents.Result == LanguageFileResult::kWrongLevel) {
    MessageProc(-1, "Version found " + std::to_string(contents.DataLevel) + ", version expected 14", 4);
  } else if (contents.Result == LanguageFileResult::kWrongSignature) {
    MessageProc(-1, "   not a Tavrix language file", 4);
  }
  return false;
}

void CompileLanguage(const std::string& FileName, const std::string& CompiledDir) {
  if (!fileutil::FileExists(FileName)) {
    MessageProc(-1, "Sprachfile " + FileName + " nicht vorhanden", 4);
    return;
  }
  // Clears earlier texts so the table holds only what this source defines; a later line for a
  // number overwrites an earlier one.
  FreeLanguageTable();
  std::string source;
  if (const int error = platform::ReadWholeFile(FileName, source); error != 0) {
    MessageProc(-1, "Error: beim lesen von: " + FileName + " -" + fileutil::DosErrorText(error), 1);
    return;
  }
  LanguageTable& table = Table();
  for (const std::string& raw : TextLines(source)) {
    if (auto line = ParseLanguageLine(raw)) table.texts[line->Number] = std::move(line->Text);
  }
  // CompiledDir is joined to the file name directly, so it must already end in '/'.
  WriteLanguageFile(CompiledDir.empty() ? FileName : CompiledDir + znstring::JUSTFILENAME(FileName));
  table.loaded = true;
}

void WriteLanguageFile(const std::string& FileName) {
  // Slot 0 is never written; the encoder starts at text 1.
  const std::vector<uint8_t> image = EncodeLanguageFile(Table().texts);
  // Write errors leave the old compiled form; the next start compiles again.
  platform::ReplaceFileAtomically(
      znstring::FORCEEXTENSION(FileName, "txr"),
      std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

// An empty Dir brings back the executable's directory on the next load.
void SetLanguageDirectory(const std::string& Dir) { Table().directory = Dir; }

// Also resets first_request, so the next LangText tries to load again.
void FreeLanguageTable() {
  LanguageTable& table = Table();
  table.texts = EmptyLanguageTexts();
  table.loaded = false;
  table.first_request = true;
}
