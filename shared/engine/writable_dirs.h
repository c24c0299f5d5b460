#pragma once
// The directories a run must write into, checked where a task starts on
// one: mail taken from a directory the run cannot write could never be
// erased and would come again with every run, and mail meant for one would
// be held up. A directory that exists but cannot be written is reported
// once a run, as an error naming its key, its path and what is left undone,
// and sets the exit code's failure bit: such a run did not do its work. So
// is one the task needs that is not set at all (a misspelt key leaves it
// unset).
#include <set>
#include <string>

// What a run leaves undone when it cannot write the outbound: the mailer
// would find nothing of it, and its busy files could not be made either.
inline constexpr const char* kOutboundLeftUndone = "Mail fuer die Links wird nicht gepackt";

class TWritableDirs {
 public:
  // True when dir is missing (there is nothing in it to take) or writable;
  // otherwise the directory is reported under `key` with `leftUndone`.
  bool Usable(const std::string& key, const std::string& dir, const std::string& leftUndone);
  // True when a directory the task cannot do without is set; otherwise
  // `key` is reported as not set in `where` (the file and section it
  // belongs in), with `leftUndone`, in the same way.
  bool Set(const std::string& key, const std::string& dir, const std::string& where, const std::string& leftUndone);
  // True when dir is not set or exists; a set directory that does not (a
  // typo, a relative path under cron, a path in quotes) marks the run
  // failed, for what the mailer puts where it belongs is never taken. The
  // start's path check has named it already: no second line.
  bool Present(const std::string& dir);

 private:
  // Reports text once a run for `what` (a path or a key) and marks the run failed.
  void Refuse(const std::string& what, const std::string& text);

  std::set<std::string> refused_;
};
