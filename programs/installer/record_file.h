#pragma once
// Fixed-size records of another program's file, read one at a time. A
// record is handed out only when all of its bytes were read, so a short or
// cut file ends the reading instead of yielding a partial record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"

class TRecordFile {
 public:
  // False when the file does not exist or cannot be opened for reading.
  bool Open(const std::string& fileName);
  // The next record of recordSize bytes; false at the end, on a read error
  // or when fewer bytes than a record are left.
  bool Next(size_t recordSize, std::string& record);
  // Reports, as an error, a file whose reading ended inside a record.
  void ReportIfCut() const;

 private:
  platform::File file_;
  std::string name_;
  bool cut_ = false;
};

// Exactly size bytes at position; false when the file holds fewer or a
// read fails.
bool ReadAt(platform::File& file, int64_t position, size_t size, std::string& out);

// The first record of a file: 0 read, 2 the file cannot be opened, 1 it
// holds less than one record (reported as an error).
int ReadFirstRecord(const std::string& fileName, size_t recordSize, std::string& record);
