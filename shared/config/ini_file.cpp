/*
 * Holds an INI document in memory as sections of entries; it is read once at construction and
 * written back atomically by Write, or by the destructor when it was modified. Parse keeps line
 * numbers so that Location and ErrorText can point into the file, and a file that fails to read or
 * parse keeps a non-Ok ReadStatus and is never written by the destructor. Lookups ignore case, and
 * FindSection caches its last hit in LastSection, so any code that removes sections must clear
 * that cache. Write keeps the existing file's layout through MergeIntoLayout when there is one,
 * and formats the document plainly otherwise.
 */
#include "shared/config/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/config/ini_layout.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/dos_error_text.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Longer lines are cut to this many characters before trimming, so the tail of a long value is
// lost.
constexpr size_t kMaxLineLength = 255;

bool SameText(const std::string& a, const std::string& b) {
  // Both sides are upper-cased, so section and key lookups ignore case.
  return znstring::STUPCASE(a) == znstring::STUPCASE(b);
}

}  // namespace

TIniFile::TIniFile(const std::string& FileName) : FileName(FileName) {
  std::string text;
  // A missing file leaves the document empty and without a layout, so a later Write formats it
  // plainly.
  if (!platform::PathExists(FileName)) return;
  ReadError = platform::ReadWholeFile(FileName, text);
  if (ReadError == 0) {
    Parse(text);
    // The raw text becomes the layout that a later Write merges into.
    Layout = std::move(text);
  } else
    ReadStatus = TIniStatus::Unreadable;
}

// Starts an empty document without touching the disk; NewFile and FromText build on it.
TIniFile::TIniFile(const std::string& FileName, EmptyDocument) : FileName(FileName) {}

std::unique_ptr<TIniFile> TIniFile::NewFile(const std::string& FileName) {
  // NewFile starts empty even when the file exists: the old sections are dropped and only the
  // file's layout is borrowed.
  auto ini = std::unique_ptr<TIniFile>(new TIniFile(FileName, EmptyDocument{}));
  // The file it replaces lends it its layout; without one it is written plain.
  if (platform::PathExists(FileName) && platform::ReadWholeFile(FileName, ini->Layout) != 0) ini->Layout.clear();
  return ini;
}

std::unique_ptr<TIniFile> TIniFile::FromText(const std::string& FileName, const std::string& Text) {
  auto ini = std::unique_ptr<TIniFile>(new TIniFile(FileName, EmptyDocument{}));
  // FromText parses but keeps no layout, so a Write formats plainly; ReadStatus still records an
  // entry before any section.
  ini->Parse(Text);
  return ini;
}

TIniFile::~TIniFile() {
  // A file that could not be read as a document is never overwritten by
  // what little was kept of it.
  if (Modified && ReadStatus == TIniStatus::Ok) Write();
}

std::string TIniFile::ErrorText() const {
  if (ReadStatus == TIniStatus::Ok) return "";
  if (ReadStatus == TIniStatus::Unreadable)
    return "inifile error in " + FileName + ": nicht lesbar (" + fileutil::DosErrorText(ReadError) +
           "); Eigentuemer und Rechte der Datei pruefen";
  // In the parse-failure case the message names the offending line and its number.
  return "inifile error in " + FileName + " Zeile " + std::to_string(BadLineNumber) + ": " +
         BadLine + "  (Eintrag vor dem ersten [Abschnitt]; Kommentare beginnen mit ';')";
}

void TIniFile::Parse(const std::string& text) {
  TIniSection* current = nullptr;
  int lineNumber = 0;
  // Lines are counted from 1, blank and comment lines included, so the numbers match the file.
  for (const std::string& raw : TextLines(WithoutByteOrderMark(text))) {
    ++lineNumber;
    const std::string line = znstring::TRIM(std::string_view(raw).substr(0, kMaxLineLength));
    // Lines of one character are skipped along with empty and ';' lines, so a one-letter line is
    // lost.
    if (line.size() <= 1 || line[0] == ';') continue;
    if (line[0] == '[') {
      // The name is the trimmed first word between brackets; an empty name skips the line, and the
      // entries below it go to the previous section.
      const std::string name = znstring::TRIM(znstring::EXTRACTWORD(1, line, znstring::CharSet("[]")));
      if (name.empty()) continue;
      Sections.push_back(std::make_unique<TIniSection>());
      current = Sections.back().get();
      current->Name = name;
      current->Line = lineNumber;
      continue;
    }
    // An entry before the first section fails the whole parse: all sections are dropped, and the
    // line is kept for ErrorText.
    if (current == nullptr) {
      ReadStatus = TIniStatus::EntryBeforeSection;
      BadLine = line;
      BadLineNumber = lineNumber;
      Sections.clear();
      return;
    }
    const size_t eq = line.find('=');
    // A line without '=' is kept as a key with an empty value.
    if (eq == std::string::npos) {
      current->Entries.push_back({line, "", lineNumber});
    } else {
      // Only the first '=' splits the line, so a value may itself contain '='.
      current->Entries.push_back(
          {znstring::TRIM(line.substr(0, eq)), znstring::TRIM(line.substr(eq + 1)), lineNumber});
    }
  }
}

std::string TIniFile::Format(const std::string& createdDate) const {
  // The plain format used when there is no layout: a dated comment, then each section with its
  // entries, each section followed by a blank line.
  std::string out = "; created " + createdDate + "\n\n";
  for (const auto& section : Sections) {
    out += "[" + section->Name + "]\n";
    for (const TIniEntry& entry : section->Entries) out += entry.Key + "=" + entry.Value + "\n";
    out += "\n";
  }
  return out;
}

namespace {

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

int TIniFile::Write() {
  // A line break in a name or value would make lines of its own when the
  // file is read again (a new section, a key of another's): not written.
  for (size_t i = 0; i < Sections.size(); ++i) {
    // Every section is checked before anything is written, so one bad name or value leaves the
    // file as it was; the reported section number counts from 1.
    bool broken = HasLineBreak(Sections[i]->Name);
    for (const TIniEntry& entry : Sections[i]->Entries)
      broken = broken || HasLineBreak(entry.Key) || HasLineBreak(entry.Value);
    if (broken) {
      MessageProc(-1, "Fehler: " + FileName + " nicht geschrieben, Zeilenumbruch in Sektion " +
                          std::to_string(i + 1), 4);
      // Modified stays set, so the destructor tries again and reports again.
      return platform::kOsInvalidParameter;
    }
  }
  const std::string text =
      Layout.empty() ? Format(zndate::DATETOSTRING(zndate::TODAY())) : MergeIntoLayout(Layout, Sections, Vocabulary);
  // On success the written text becomes the new layout, so later Writes merge into it.
  const int result = platform::ReplaceFileAtomically(FileName, text, FilePermissions);
  if (result == 0) {
    Modified = false;
    Layout = text;
  }
  return result;
}

TIniSection* TIniFile::FindSection(const std::string& Section) {
  // The cached section saves the scan when the same section is asked for again and again.
  if (LastSection != nullptr && SameText(LastSection->Name, Section)) return LastSection;
  for (const auto& section : Sections) {
    if (SameText(section->Name, Section)) {
      LastSection = section.get();
      return LastSection;
    }
  }
  return nullptr;
}

// Accepts null so that FindKey(FindSection(...)) can be chained for a section that does not exist.
TIniEntry* TIniFile::FindKey(TIniSection* Section, const std::string& Key) {
  if (Section == nullptr) return nullptr;
  for (TIniEntry& entry : Section->Entries)
    if (SameText(entry.Key, Key)) return &entry;
  return nullptr;
}

const TIniEntry* TIniFile::FindKey(const TIniSection& Section, const std::string& Key) {
  for (const TIniEntry& entry : Section.Entries)
    if (SameText(entry.Key, Key)) return &entry;
  return nullptr;
}

std::string TIniFile::GetString(const std::string& Section, const std::string& Key,
                                const std::string& Default) {
  const TIniEntry* entry = FindKey(FindSection(Section), Key);
  return entry != nullptr ? entry->Value : Default;
}

char TIniFile::GetChar(const std::string& Section, const std::string& Key, char Default) {
  const TIniEntry* entry = FindKey(FindSection(Section), Key);
  // An empty value counts as missing and gives Default.
  return entry != nullptr && !entry->Value.empty() ? entry->Value[0] : Default;
}

int32_t TIniFile::GetLong(const std::string& Section, const std::string& Key, int32_t Default) {
  const TIniEntry* entry = FindKey(FindSection(Section), Key);
  int32_t value = 0;
  // A value that is not a number also gives Default.
  if (entry == nullptr || !znstring::STR2LONG(entry->Value, value)) return Default;
  return value;
}

bool TIniFile::GetNth(const std::string& Section, const std::string& Key, int N,
                      std::string& Value) {
  // Cleared first, so a failed lookup leaves Value empty; N counts from 1 among the entries with
  // that key, in file order.
  Value.clear();
  const TIniSection* section = FindSection(Section);
  if (section == nullptr) return false;
  int seen = 0;
  for (const TIniEntry& entry : section->Entries) {
    if (SameText(entry.Key, Key) && ++seen == N) {
      Value = entry.Value;
      return true;
    }
  }
  return false;
}

TIniSection& TIniFile::SectionFor(const std::string& Section) {
  // An existing section is reused; a new one is appended at the end and marks the document
  // modified, even before it has any entries.
  if (TIniSection* found = FindSection(Section)) return *found;
  Sections.push_back(std::make_unique<TIniSection>());
  Sections.back()->Name = Section;
  Modified = true;
  return *Sections.back();
}

void TIniFile::SetString(const std::string& Section, const std::string& Key,
                         const std::string& Value) {
  TIniSection& section = SectionFor(Section);
  if (TIniEntry* entry = FindKey(&section, Key)) {
    // Setting the same value again leaves Modified alone, so an unchanged document is not
    // rewritten.
    if (entry->Value != Value) {
      entry->Value = Value;
      Modified = true;
    }
    return;
  }
  section.Entries.push_back({Key, Value, 0});
  Modified = true;
}

std::string TIniFile::Location(const std::string& Section, const std::string& Key) {
  TIniSection* section = FindSection(Section);
  const TIniEntry* entry = section ? FindKey(section, Key) : nullptr;
  const int line = entry && entry->Line > 0 ? entry->Line : section ? section->Line : 0;
  return line > 0 ? FileName + " Zeile " + std::to_string(line) : FileName;
}

void TIniFile::SetChar(const std::string& Section, const std::string& Key, char Ch) {
  SetString(Section, Key, std::string(1, Ch));
}

void TIniFile::SetLong(const std::string& Section, const std::string& Key, int32_t N) {
  SetString(Section, Key, znstring::LONG2STR(N));
}

void TIniFile::AddEntry(const std::string& Section, const std::string& Key,
                        const std::string& Value) {
  // Appends even when the key already exists, making repeated keys that GetNth reads by position.
  SectionFor(Section).Entries.push_back({Key, Value, 0});
  Modified = true;
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Key) {
  TIniSection* section = FindSection(Section);
  if (section == nullptr) return;
  // Only the first matching key is removed.
  for (auto it = section->Entries.begin(); it != section->Entries.end(); ++it) {
    if (SameText(it->Key, Key)) {
      section->Entries.erase(it);
      Modified = true;
      return;
    }
  }
}

void TIniFile::DeleteSection(const std::string& Section) {
  TIniSection* section = FindSection(Section);
  // The cache is cleared before the erase, since it may point at the section about to be
  // destroyed.
  LastSection = nullptr;
  if (section == nullptr) return;
  for (auto it = Sections.begin(); it != Sections.end(); ++it) {
    if (it->get() == section) {
      Sections.erase(it);
      Modified = true;
      return;
    }
  }
}

bool TIniFile::SectionExists(const std::string& Section) { return FindSection(Section) != nullptr; }

std::string TIniFile::SectionName(int I) const {
  const TIniSection* section = SectionAt(I);
  return section != nullptr ? section->Name : "";
}

const TIniSection* TIniFile::SectionAt(int I) const {
  // Sections are numbered from 1; an index outside 1..SectionCount gives nullptr.
  if (I < 1 || I > SectionCount()) return nullptr;
  return Sections[static_cast<size_t>(I - 1)].get();
}
