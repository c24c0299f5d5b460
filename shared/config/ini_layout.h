#pragma once
// Writing an INI document over the file it replaces without losing what the
// sysop put there: the old text's comments, blank lines, section order and
// key spelling stay, each entry line takes the document's value of its key
// (the n-th line of a repeated key the n-th value; a key the sysop wrote
// stays also when its value goes back to the default), a line whose key the
// document no longer holds goes, and so does a section it no longer holds.
// Keys the document adds go after the last entry of their section, and new
// sections at the end (a blank line parts them from a section before),
// both without the keys whose value reads the same as no key at all (empty,
// "0", a blank letter): defaults are not written out.
//
// A writer speaks only for the sections and keys it knows (its vocabulary):
// a line whose key it does not know (a misspelt key, a remark, a key of a
// newer version) and a whole section of a name it does not know are the
// sysop's or another program's and stay as they stand, so the warning about
// them stays too. An empty vocabulary knows everything.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TIniSection;

struct TIniVocabulary {
  std::function<bool(const std::string& section)> knowsSection;
  std::function<bool(const std::string& section, const std::string& key)> knowsKey;
};

std::string MergeIntoLayout(std::string_view layout, const std::vector<std::unique_ptr<TIniSection>>& sections,
                            const TIniVocabulary& vocabulary = {});
