#pragma once
// An INI file held whole in memory, written back completely when it changed.
//
// Reading: every line is trimmed and cut to 255 characters. A line starting
// with ';', or of one character or none, is a comment. "[Name]" starts a new
// section (also when one of that name exists; lookups find the first); an
// empty name is ignored. Any other line is an entry: the key is the trimmed
// text before the first '=' ("Key = Value" is Key), the value the trimmed
// text behind it; a line without '=' is a key with an empty value. A UTF-8
// byte-order mark at the start of the file is skipped. An entry before the first section is an error:
// reading stops and the caller finds it in Status() and ErrorText(). So is
// a file that exists but cannot be read: it must not pass as an empty one.
//
// Writing over a file that was there when the document was read or made
// (NewFile): the file's comments, order and keys are kept and only the
// values change (ini_layout.h). A file written new: "; created dd.mm.yy", an
// empty line, then per section "[Name]", one "Key=Value" line per entry and
// an empty line. The new content replaces the file atomically.
//
// Sections and keys are found without regard to ASCII case; a key may occur
// several times in one section (AddEntry, GetNth).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "shared/config/ini_layout.h"

struct TIniEntry {
  std::string Key;
  std::string Value;
  int Line = 0;  // the line it was read from, 0 when set by the program
};

struct TIniSection {
  std::string Name;
  std::vector<TIniEntry> Entries;  // in file order
  int Line = 0;  // the line of its "[Name]", 0 when set by the program
};

enum class TIniStatus {
  Ok,
  EntryBeforeSection,  // the file is not an INI document; nothing is kept of it
  Unreadable,          // the file exists but could not be read; nothing is kept
};

class TIniFile {
 public:
  // Reads FileName when it exists; a missing file gives an empty document
  // with that name, an unreadable one an empty document and Unreadable.
  explicit TIniFile(const std::string& FileName);
  // An empty document for FileName (a store written anew); the file, when
  // there, gives only its layout for the write.
  static std::unique_ptr<TIniFile> NewFile(const std::string& FileName);
  // The document of a text held in memory, named FileName (never written).
  static std::unique_ptr<TIniFile> FromText(const std::string& FileName, const std::string& Text);
  // Writes the document when Modified (and it was read without error).
  virtual ~TIniFile();

  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  std::string FileName;
  // Set by every change that alters the document.
  bool Modified = false;
  // Permissions of a newly created file; files holding passwords use
  // platform::kPrivateFileMode. An existing file keeps its own limits.
  unsigned FilePermissions = platform::kDefaultFileMode;
  // The sections and keys this document speaks for when it is written over
  // the file (ini_layout.h); the others' lines stay. Empty: all of them.
  TIniVocabulary Vocabulary;

  TIniStatus Status() const { return ReadStatus; }
  // "inifile error in " + FileName, then the number and text of the
  // offending line, or why the file could not be read, on one line: the
  // console and the log take one line a report.
  std::string ErrorText() const;

  // Writes the document now (an OS error code, 0 on success) and clears Modified.
  int Write();

  TIniSection* FindSection(const std::string& Section);
  // The first entry of the section with that key; nullptr when none. The
  // pointer stays valid until the section's entries change.
  TIniEntry* FindKey(TIniSection* Section, const std::string& Key);
  // The same in a section reached by SectionAt.
  static const TIniEntry* FindKey(const TIniSection& Section, const std::string& Key);

  std::string GetString(const std::string& Section, const std::string& Key,
                        const std::string& Default);
  char GetChar(const std::string& Section, const std::string& Key, char Default);
  int32_t GetLong(const std::string& Section, const std::string& Key, int32_t Default);
  // The value of the N-th entry (1-based) with that key; false and '' when
  // there are fewer.
  bool GetNth(const std::string& Section, const std::string& Key, int N, std::string& Value);

  void SetString(const std::string& Section, const std::string& Key, const std::string& Value);
  void SetChar(const std::string& Section, const std::string& Key, char Ch);
  void SetLong(const std::string& Section, const std::string& Key, int32_t N);
  // Always appends a new entry (for repeated keys).
  void AddEntry(const std::string& Section, const std::string& Key, const std::string& Value);
  void DeleteKey(const std::string& Section, const std::string& Key);
  void DeleteSection(const std::string& Section);

  // Where a reader finds the key: "FileName Zeile N" with the line of its
  // first entry, or of the section when the key is not there; only the file
  // name for a section not read from the file.
  std::string Location(const std::string& Section, const std::string& Key);

  bool SectionExists(const std::string& Section);
  int SectionCount() const { return static_cast<int>(Sections.size()); }
  // Name of the I-th section (1-based), '' outside 1..SectionCount().
  std::string SectionName(int I) const;
  // The I-th section (1-based) for walking a document in file order; nullptr outside.
  const TIniSection* SectionAt(int I) const;


 private:
  // The document as written to disk, with the given date line text.
  std::string Format(const std::string& createdDate) const;
  struct EmptyDocument {};
  TIniFile(const std::string& FileName, EmptyDocument);

  void Parse(const std::string& text);
  TIniSection& SectionFor(const std::string& Section);

  std::vector<std::unique_ptr<TIniSection>> Sections;
  TIniSection* LastSection = nullptr;
  TIniStatus ReadStatus = TIniStatus::Ok;
  std::string BadLine;
  int BadLineNumber = 0;
  int ReadError = 0;  // the OS error code of an unreadable file
  // The text of the file the next write replaces; '' when there was none.
  std::string Layout;
};
