#include "programs/installer/record_file.h"

bool TRecordFile::Open(const std::string& fileName) {
  return file_.Open(fileName, platform::OpenMode::kRead) == 0;
}

bool TRecordFile::Next(size_t recordSize, std::string& record) {
  if (!file_.IsOpen()) return false;
  record.assign(recordSize, '\0');
  size_t done = 0;
  if (file_.Read(record.data(), recordSize, done) != 0 || done != recordSize) {
    record.clear();
    return false;
  }
  return true;
}

int ReadFirstRecord(const std::string& fileName, size_t recordSize, std::string& record) {
  TRecordFile file;
  if (!file.Open(fileName)) return 2;
  return file.Next(recordSize, record) ? 0 : 1;
}
