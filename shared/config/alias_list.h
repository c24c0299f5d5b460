#pragma once
// TAliasList: up to 100 names under which netmail reaches the system
// operator, each optionally tied to an area. They live in "txralias.cfg",
// one alias a line:
//
//   ; comment
//   JOHN DOE
//   J. DOE, PRIVATE.MAIL       name, then the tag of its area
//
// Read in upper case; ';' starts a comment; names of fewer than 3
// characters are skipped.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class TAliasList {
 public:
  static constexpr size_t MaxAliases = 100;
  // Whether the area list has an area of that tag.
  using AreaKnown = std::function<bool(const std::string& tag)>;

  // Replaces the aliases by those of fileName; a file that does not exist
  // keeps them, one that cannot be read leaves none.
  void Read(const std::string& fileName, const AreaKnown& areaKnown);
  // Writes every alias to fileName, replacing it; reported when that fails.
  void Write(const std::string& fileName) const;

  size_t Count() const { return names_.size(); }
  // Alias n (1..Count()); '' outside that range. Names are upper case, the
  // area '' when the alias has none.
  std::string Name(int n) const;
  std::string Area(int n) const;
  // The names, in the order they were added.
  const std::vector<std::string>& Names() const { return names_; }
  // The area of the last alias with that name (any case); '' when none.
  std::string Find(const std::string& name) const;
  // False for an empty name or when all aliases are taken; an area that
  // areaKnown does not know is reported and left out.
  bool Add(const std::string& name, const std::string& area, const AreaKnown& areaKnown);
  void Clear();

 private:
  std::vector<std::string> names_;
  std::vector<std::string> areas_;
};
