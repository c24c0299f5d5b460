#pragma once
// The remarks of a run for the system operator, collected and sent as one
// netmail. A remark is a line of text taken as it is, whatever it starts
// with; only the engine itself can ask for a file's text to be inserted
// (and the file erased once the report is written), so no remark carrying
// names from a packet can make the report read or erase a file.
#include <cstddef>
#include <string>
#include <vector>

class TSysopReport {
 public:
  static constexpr std::size_t kMaxEntries = 50;

  std::size_t Count() const { return entries_.size(); }
  bool Full() const { return entries_.size() >= kMaxEntries; }
  bool Empty() const { return entries_.empty(); }

  void AddLine(const std::string& text);
  // The lines of the file go into the report in this place.
  void AddFileContents(const std::string& path);
  void Clear() { entries_.clear(); }

  // The report's lines: the remarks, and the lines of each inserted file
  // that exists.
  std::vector<std::string> Lines() const;
  // Erases the inserted files; called once the report has been written.
  void EraseInsertedFiles() const;

 private:
  struct Entry {
    std::string Text;  // the remark, or the path of the file to insert
    bool IsFile = false;
  };
  std::vector<Entry> entries_;
};
