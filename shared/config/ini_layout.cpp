#include "shared/config/ini_layout.h"

#include <map>
#include <set>

#include "shared/config/ini_file.h"
#include "shared/config/text_lines.h"
#include "support/znlib/znstring.h"

namespace {

std::string Upper(const std::string& text) { return znstring::STUPCASE(text); }

// Whether writing the value says no more than leaving the key out.
bool ReadsAsAbsent(const std::string& value) { return value.empty() || value == "0" || value == " "; }

std::string EntryLine(const TIniEntry& entry) { return entry.Key + "=" + entry.Value; }

// The name of a "[Name]" line, '' for any other line (an empty name too).
std::string SectionNameOf(const std::string& trimmed) {
  if (trimmed.empty() || trimmed[0] != '[') return "";
  return znstring::TRIM(znstring::EXTRACTWORD(1, trimmed, znstring::CharSet("[]")));
}

bool IsComment(const std::string& trimmed) { return trimmed.size() <= 1 || trimmed[0] == ';'; }

// Whether the last line of the text is a section's header or entry, not a
// blank line or a comment.
bool EndsInSection(const std::string& text) {
  if (text.empty()) return false;
  const size_t start = text.find_last_of('\n', text.size() - 2);
  return !IsComment(znstring::TRIM(text.substr(start == std::string::npos ? 0 : start + 1)));
}

class TMerge {
 public:
  TMerge(const std::vector<std::unique_ptr<TIniSection>>& sections, const TIniVocabulary& vocabulary)
      : sections_(sections), vocabulary_(vocabulary) {}

  void Line(const std::string& raw) {
    const std::string trimmed = znstring::TRIM(raw);
    const std::string name = SectionNameOf(trimmed);
    if (!name.empty()) return Header(raw, name);
    if (dropping_) return;
    if (!section_ || foreignSection_ || IsComment(trimmed)) {
      lines_.push_back(raw);
      return;
    }
    Entry(raw, trimmed);
  }

  std::string Finish() {
    CloseSection();
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    for (const auto& section : sections_) {
      if (written_.count(section.get())) continue;
      // A new section stands apart from the section before it.
      if (EndsInSection(text)) text += "\n";
      text += "[" + section->Name + "]\n";
      for (const TIniEntry& entry : section->Entries)
        if (!ReadsAsAbsent(entry.Value)) text += EntryLine(entry) + "\n";
      text += "\n";
    }
    return text;
  }

 private:
  void Header(const std::string& raw, const std::string& name) {
    CloseSection();
    section_ = nullptr;
    sectionName_ = name;
    foreignSection_ = vocabulary_.knowsSection && !vocabulary_.knowsSection(name);
    if (foreignSection_) {
      // Kept whole as it stands; the document's section of that name, if
      // any, is written new at the end.
      dropping_ = false;
      lines_.push_back(raw);
      return;
    }
    for (const auto& section : sections_)
      if (Upper(section->Name) == Upper(name) && !written_.count(section.get())) {
        section_ = section.get();
        break;
      }
    dropping_ = section_ == nullptr;
    if (dropping_) return;
    written_.insert(section_);
    lines_.push_back(raw);
    insertAt_ = lines_.size();
  }

  void Entry(const std::string& raw, const std::string& trimmed) {
    const size_t eq = trimmed.find('=');
    const std::string key = znstring::TRIM(trimmed.substr(0, eq));
    if (vocabulary_.knowsKey && !vocabulary_.knowsKey(sectionName_, key)) {
      lines_.push_back(raw);
      insertAt_ = lines_.size();
      return;
    }
    const size_t nth = seen_[Upper(key)]++;
    const TIniEntry* entry = NthEntry(key, nth);
    if (!entry) return;  // the document holds no such key (any more)
    used_.insert(entry);
    const std::string oldValue = eq == std::string::npos ? "" : znstring::TRIM(trimmed.substr(eq + 1));
    if (oldValue == znstring::TRIM(entry->Value)) {
      lines_.push_back(raw);
    } else {
      const std::string indent = raw.substr(0, raw.find_first_not_of(" \t"));
      lines_.push_back(indent + key + "=" + entry->Value);
    }
    insertAt_ = lines_.size();
  }

  const TIniEntry* NthEntry(const std::string& key, size_t nth) const {
    for (const TIniEntry& entry : section_->Entries)
      if (Upper(entry.Key) == Upper(key) && nth-- == 0) return &entry;
    return nullptr;
  }

  // The keys the document added to the section go behind its last entry.
  void CloseSection() {
    if (section_) {
      std::vector<std::string> added;
      for (const TIniEntry& entry : section_->Entries)
        if (!used_.count(&entry) && !ReadsAsAbsent(entry.Value)) added.push_back(EntryLine(entry));
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt_), added.begin(), added.end());
    }
    seen_.clear();
    used_.clear();
  }

  const std::vector<std::unique_ptr<TIniSection>>& sections_;
  const TIniVocabulary& vocabulary_;
  std::vector<std::string> lines_;
  std::string sectionName_;
  bool foreignSection_ = false;
  const TIniSection* section_ = nullptr;
  bool dropping_ = false;
  size_t insertAt_ = 0;
  std::map<std::string, size_t> seen_;  // upper-case key -> lines of it so far in the section
  std::set<const TIniEntry*> used_;
  std::set<const TIniSection*> written_;
};

}  // namespace

std::string MergeIntoLayout(std::string_view layout, const std::vector<std::unique_ptr<TIniSection>>& sections,
                            const TIniVocabulary& vocabulary) {
  TMerge merge(sections, vocabulary);
  for (const std::string& line : TextLines(WithoutByteOrderMark(layout))) merge.Line(line);
  return merge.Finish();
}
