/*
 * Keeps a snapshot of a text store and merges another program's edits into the document about to
 * be written. OfFile keeps only the raw text, ChangedIn compares it with the file as it is now,
 * and Sections parses it on first need. TakeOthersChanges walks the current file's sections, looks
 * each one up in the snapshot and in mine, and edits mine in place. Keys and section names compare
 * in upper case, and values compare trimmed, with "0" read as empty.
 */
#include "shared/config/store_snapshot.h"

#include <algorithm>
#include <memory>

#include "platform/file_system.h"

#include "support/znlib/znstring.h"

namespace {

std::string Upper(const std::string& text) { return znstring::STUPCASE(text); }

std::string Normal(const std::string& value) {
  const std::string trimmed = znstring::TRIM(value);
  // Treating "0" like an empty value lets a key the writer left out as a default equal one written
  // as 0.
  return trimmed == "0" ? "" : trimmed;
}

// The values of a key in a section, in order, without the empty ones: a
// key left out reads as its default.
std::vector<std::string> Values(const TIniSection* section, const std::string& key) {
  std::vector<std::string> values;
  if (!section) return values;
  for (const TIniEntry& entry : section->Entries)
    if (Upper(entry.Key) == Upper(key) && !Normal(entry.Value).empty()) values.push_back(Normal(entry.Value));
  return values;
}

bool Contains(const std::vector<std::string>& values, const std::string& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The keys of a section in file order, each once (upper case).
std::vector<std::string> KeysOf(const TIniSection& section) {
  std::vector<std::string> keys;
  for (const TIniEntry& entry : section.Entries)
    if (!Contains(keys, Upper(entry.Key))) keys.push_back(Upper(entry.Key));
  return keys;
}

// The spelling of the key where the section has it, else theirs.
std::string Spelling(const TIniSection* section, const std::string& key, const std::string& fallback) {
  if (section)
    for (const TIniEntry& entry : section->Entries)
      if (Upper(entry.Key) == Upper(key)) return entry.Key;
  return fallback;
}

// Sets every value of the key in the section of mine anew.
void Replace(TIniFile& mine, const std::string& section, const std::string& key,
             const std::vector<std::string>& values) {
  while (mine.FindKey(mine.FindSection(section), key)) mine.DeleteKey(section, key);
  for (const std::string& value : values) mine.AddEntry(section, key, value);
}

// Whether mine's writer speaks for the key; the lines of the others stay in
// the file by themselves (ini_layout.h) and are not taken twice.
bool Knows(const TIniFile& mine, const std::string& section, const std::string& key) {
  return !mine.Vocabulary.knowsKey || mine.Vocabulary.knowsKey(section, key);
}

}  // namespace

TStoreSnapshot::TStoreSnapshot(const TIniFile& ini) : parsed_(true) {
  for (int i = 1; i <= ini.SectionCount(); ++i) sections_.push_back(*ini.SectionAt(i));
}

TStoreSnapshot TStoreSnapshot::OfFile(const std::string& fileName) {
  TStoreSnapshot snapshot;
  snapshot.fromText_ = true;
  // A missing file keeps an empty text, read as no sections; a failed read empties the text too.
  if (platform::PathExists(fileName) && platform::ReadWholeFile(fileName, snapshot.text_) != 0)
    snapshot.text_.clear();
  return snapshot;
}

bool TStoreSnapshot::ChangedIn(const std::string& fileName) const {
  // A snapshot built from a document has no text to compare, so it always reports a change.
  if (!fromText_) return true;
  std::string now;
  // A failed read counts as a change; a missing file reads as empty text, which differs from any
  // non-empty snapshot.
  if (platform::PathExists(fileName) && platform::ReadWholeFile(fileName, now) != 0) return true;
  return now != text_;
}

const std::vector<TIniSection>& TStoreSnapshot::Sections() const {
  if (!parsed_) {
    // The kept text is parsed without a file name; parsed_ and sections_ are mutable so that this
    // const getter can cache the result.
    const std::unique_ptr<TIniFile> ini = TIniFile::FromText("", text_);
    for (int i = 1; i <= ini->SectionCount(); ++i) sections_.push_back(*ini->SectionAt(i));
    parsed_ = true;
  }
  return sections_;
}

const TIniSection* TStoreSnapshot::Find(const std::string& name) const {
  for (const TIniSection& section : Sections())
    if (Upper(section.Name) == Upper(name)) return &section;
  return nullptr;
}

TOthersChanges TStoreSnapshot::TakeOthersChanges(const TIniFile& theirs, TIniFile& mine,
                                                 const TStoreList& list) const {
  TOthersChanges taken;
  for (int i = 1; i <= theirs.SectionCount(); ++i) {
    const TIniSection& their = *theirs.SectionAt(i);
    const TIniSection* base = Find(their.Name);
    TIniSection* own = mine.FindSection(their.Name);
    // Without a base section the section is new in theirs; if mine already holds one of that name,
    // mine's is left untouched.
    if (!base) {
      if (own) continue;
      for (const TIniEntry& entry : their.Entries)
        if (Knows(mine, their.Name, entry.Key)) mine.AddEntry(their.Name, entry.Key, entry.Value);
      taken.addedSections.push_back(their.Name);
      continue;
    }
    // A section the base holds but mine lacks was dropped by this program, so it stays dropped.
    if (!own) continue;
    bool changed = false;
    // Base keys come first, then keys only theirs has, so a key theirs removed is still compared.
    std::vector<std::string> keys = KeysOf(*base);
    for (const std::string& key : KeysOf(their))
      if (!Contains(keys, key)) keys.push_back(key);
    for (const std::string& key : keys) {
      // The count key is never merged on its own; it is set from the merged list below.
      if ((!list.countKey.empty() && key == Upper(list.countKey)) || !Knows(mine, their.Name, key)) continue;
      const std::vector<std::string> was = Values(base, key), now = Values(&their, key);
      if (was == now) continue;
      const std::vector<std::string> ours = Values(own, key);
      const std::string spelled = Spelling(own, key, Spelling(&their, key, key));
      std::vector<std::string> merged = now;
      if (!list.key.empty() && key == Upper(list.key)) {
        merged.clear();
        for (const std::string& value : ours)
          if (Contains(now, value) || !Contains(was, value)) merged.push_back(value);
        for (const std::string& value : now)
          if (!Contains(was, value) && !Contains(merged, value)) merged.push_back(value);
      } else if (ours != was) {
        continue;  // this program set it too: its value holds
      }
      if (merged == ours) continue;
      Replace(mine, their.Name, spelled, merged);
      // After the list key is merged, the count key is set to the merged size, for example 3 for
      // three links.
      if (!list.countKey.empty() && key == Upper(list.key))
        mine.SetString(their.Name, Spelling(own, list.countKey, list.countKey), std::to_string(merged.size()));
      changed = true;
    }
    if (changed) taken.changedSections.push_back(their.Name);
  }
  return taken;
}
