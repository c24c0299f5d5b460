/*
 * Reads fixed-size records and hands one out only when it is whole. A cut at the end is remembered
 * and can be reported afterwards.
 */
#include "programs/installer/record_file.h"

#include "shared/fileio/message_proc.h"

bool TRecordFile::Open(const std::string& fileName) {
  name_ = fileName;
  // Reset so that a reused object does not report a cut from an earlier file.
  cut_ = false;
  return file_.Open(fileName, platform::OpenMode::kRead) == 0;
}

bool TRecordFile::Next(size_t recordSize, std::string& record) {
  if (!file_.IsOpen()) return false;
  record.assign(recordSize, '\0');
  size_t done = 0;
  if (file_.Read(record.data(), recordSize, done) != 0 || done != recordSize) {
    // Counts as cut only when some bytes were read: with 8-byte records, a 20-byte file gives two
    // records and a cut, while a 16-byte file ends cleanly.
    cut_ = done > 0;
    record.clear();
    return false;
  }
  return true;
}

void TRecordFile::ReportIfCut() const {
  if (cut_) MessageProc(-1, name_ + ": unvollständiger Datensatz am Dateiende, nicht übernommen", 4);
}

int ReadFirstRecord(const std::string& fileName, size_t recordSize, std::string& record) {
  TRecordFile file;
  if (!file.Open(fileName)) return 2;
  if (file.Next(recordSize, record)) return 0;
  // This case reports itself, so callers only need to report code 2.
  MessageProc(-1, fileName + " ist zu kurz oder beschädigt", 4);
  return 1;
}

bool ReadAt(platform::File& file, int64_t position, size_t size, std::string& out) {
  out.assign(size, '\0');
  size_t done = 0;
  // The read happens only if the seek succeeded, and a short read returns false.
  return file.Seek(position) == 0 && file.Read(out.data(), size, done) == 0 && done == size;
}
