#pragma once
// A text store as this program knows it (read at its start, or as it last
// wrote it), kept to see what another program wrote to the file meanwhile.
// The configuration program holds its lists for hours while a toss creates
// areas and the area manager links them; writing its old lists over the
// file would drop them.
//
// TakeOthersChanges compares the file as it is now ("theirs") with the
// snapshot ("base") and takes into the document about to be written
// ("mine") what the other program changed, unless this program changed the
// same thing itself:
// - a section theirs added and mine does not hold comes whole;
// - in a section all three hold, a key theirs set anew takes theirs' value
//   where mine still has the base's; the values of a repeated key (an
//   area's "Link") are merged one by one: theirs' new ones added, the ones
//   theirs removed removed, mine's own changes kept; the count key that
//   goes with the list ("Linkcount") then counts them;
// - a section mine dropped stays dropped, one theirs dropped stays in mine.
// Values compare trimmed, with "", "0" and " " alike (what the writer
// leaves out as defaults); keys without regard to ASCII case.
#include <string>
#include <vector>

#include "shared/config/ini_file.h"

// A repeated key of a store and the key that counts its entries ('' none).
struct TStoreList {
  std::string key;
  std::string countKey;
};

// What TakeOthersChanges took: the sections another program added, and the
// sections of which it took values.
struct TOthersChanges {
  std::vector<std::string> addedSections;
  std::vector<std::string> changedSections;
  bool Empty() const { return addedSections.empty() && changedSections.empty(); }
};

class TStoreSnapshot {
 public:
  // The sections and entries of a document (one made to be written).
  explicit TStoreSnapshot(const TIniFile& ini);
  // The file as it is now, kept as its text: read at every start, it is
  // parsed only when the file changed by the time of a save. A missing
  // file is one without sections.
  static TStoreSnapshot OfFile(const std::string& fileName);

  // False only when the file's text is still the one read.
  bool ChangedIn(const std::string& fileName) const;
  TOthersChanges TakeOthersChanges(const TIniFile& theirs, TIniFile& mine, const TStoreList& list) const;

 private:
  TStoreSnapshot() = default;
  const TIniSection* Find(const std::string& name) const;
  // Sections of the text, parsed when first asked for.
  const std::vector<TIniSection>& Sections() const;

  bool fromText_ = false;
  std::string text_;
  mutable bool parsed_ = false;
  mutable std::vector<TIniSection> sections_;
};
