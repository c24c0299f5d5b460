/*
 * Collects noted paths in a sorted set, so Take returns each once and empties it.
 */
#include "shared/engine/written_paths.h"

void TWrittenPaths::Note(const std::string& path) {
  if (!path.empty()) paths_.insert(path);
}

std::vector<std::string> TWrittenPaths::Take() {
  std::vector<std::string> paths(paths_.begin(), paths_.end());
  paths_.clear();
  return paths;
}
