#pragma once
// Option lines from the command line and a parameter file, asked for by
// name. An option is written as the name, then '=', ':' or a blank, then the
// value, with an optional leading '/' or '-': '/Hold', 'HOLD=1', 'Hold:1',
// 'Hold 1' all give the option "Hold"; 'Address 2:240/100' gives
// "2:240/100" for "Address".
//
// Parameter file: text from the first ';' of a line on is a comment (the
// rest is trimmed); empty lines are skipped. "INCLUDE name" adds the lines of
// that file (looked up as given, else in the parameter file's directory) by
// the same rule; INCLUDE lines inside an included file are ordinary lines.
//
// The lines are kept sorted byte-wise, equal lines once, and searched in that
// order: of '-x:2' and '-x:1' the option "X" is "1".
#include <set>
#include <string>
#include <vector>

class TOptionList {
 public:
  // The program's arguments, then the lines of FileName when it exists.
  explicit TOptionList(const std::string& FileName);
  TOptionList(const std::vector<std::string>& arguments, const std::string& FileName);

  // True when a line gives the option Name; Value gets its trimmed value
  // (possibly empty), '' when none.
  bool GetParam(const std::string& Name, std::string& Value) const;

  const std::set<std::string>& Lines() const { return LineSet; }

 private:
  void AddFile(const std::string& path, bool followIncludes, const std::string& baseFile);

  std::set<std::string> LineSet;
};
