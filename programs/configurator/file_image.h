#pragma once
// A file of another program held whole in memory while it is changed, then
// written back at once through a temporary file: the program reading it
// finds its old file or the new one, never a half-written mix.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TFileImage {
 public:
  std::string Path;
  std::vector<uint8_t> Data;
  bool Changed = false;

  // Reads the file; 0 or an OS error code (2 when it does not exist).
  int Load(const std::string& path);
  // An empty image of a file to be created.
  void Create(const std::string& path);
  size_t Size() const { return Data.size(); }
  // Copies n bytes at offset; false when the file does not hold them all.
  bool Read(size_t offset, size_t n, std::vector<uint8_t>& out) const;
  // Writes at offset, zero-filling any gap behind the current end.
  void Write(size_t offset, const std::vector<uint8_t>& bytes);
  // Writes the image back when it changed; 0 or an OS error code.
  int Commit();
};
