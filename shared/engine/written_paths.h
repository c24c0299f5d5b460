#pragma once
// TWrittenPaths: the files and directories a run wrote since they last
// went to the disk. The toss, the netmail wing and the scan note what they
// write; whoever syncs next (the toss's batch commit, the scan's close of
// the link packets) takes the list, each path once, and it starts empty
// again.
#include <set>
#include <string>
#include <vector>

class TWrittenPaths {
 public:
  // An empty path is not noted.
  void Note(const std::string& path);
  // What was noted since the last Take, sorted, once each.
  std::vector<std::string> Take();

 private:
  std::set<std::string> paths_;
};
