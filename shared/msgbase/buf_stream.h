#pragma once
// A buffered file stream with a sticky error state: once a read runs past the
// end or a transfer fails, further operations do nothing until Reset(), so a
// caller may do a series of reads and test the state once. Reading past the
// end delivers zero bytes for the missing part.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

class TBufStream {
 public:
  enum class State { Ok, OpenError, ReadPastEnd, ReadError, WriteError };

  explicit TBufStream(size_t bufferSize);
  ~TBufStream();
  TBufStream(const TBufStream&) = delete;
  TBufStream& operator=(const TBufStream&) = delete;

  // Opens an existing file for reading and writing, or creates a new one
  // (an existing file of that name is emptied). Returns the OS error code.
  int Open(const std::string& path);
  int Create(const std::string& path);

  State GetState() const { return state_; }
  bool Good() const { return state_ == State::Ok; }
  int ErrorInfo() const { return errorInfo_; }
  void Reset() { state_ = State::Ok; errorInfo_ = 0; }

  // Reads `count` bytes; returns how many were there. A short read sets ReadPastEnd.
  size_t Read(void* buffer, size_t count);
  // As Read, but straight from the file, leaving the cache alone: for a few
  // bytes where no more are read behind them (the header of a packet
  // reopened to append to), which a cache fill would read far beyond.
  size_t ReadUncached(void* buffer, size_t count);
  // One byte; false (and ReadPastEnd) at the end. Inline: packets are read
  // byte by byte in places, and most bytes come straight from the cache.
  bool ReadByte(uint8_t& b) {
    const int64_t offset = pos_ - readStart_;
    if (state_ == State::Ok && writeBuf_.empty() && offset >= 0 &&
        offset < static_cast<int64_t>(readBuf_.size())) {
      b = readBuf_[static_cast<size_t>(offset)];
      ++pos_;
      return true;
    }
    return Read(&b, 1) == 1;
  }
  // Reads up to a NUL byte, which is consumed but not stored, or until
  // `limit` bytes are stored (the byte behind them stays unread). `out` may
  // be null to pass over the bytes. Returns the number of bytes before the
  // NUL; `foundNul` tells whether it was reached. Running out of file sets
  // ReadPastEnd.
  size_t ReadToNul(char* out, size_t limit, bool& foundNul);
  void Write(const void* buffer, size_t count);
  void Seek(int64_t pos);
  int64_t GetPos() const { return pos_; }
  int64_t GetSize() const;
  // Drops everything behind `size`.
  void Truncate(int64_t size);
  // Hands pending writes to the system.
  void Flush();
  // Flush, then force the data to the disk.
  void Sync();
  // Flushes and closes; returns the OS error code of the first failure.
  int Close();

 private:
  bool FlushWrites();
  // Fills the read cache from pos_ on; false at the end or on failure.
  bool FillReadCache();
  // Moves the descriptor's offset to `pos` unless it is there already.
  int SeekFile(int64_t pos);
  void Fail(State state, int error);

  platform::File file_;
  size_t bufferSize_;
  int64_t pos_ = 0;
  int64_t fileSize_ = 0;  // size on disk, as known to this stream
  int64_t fileOffset_ = -1;  // the descriptor's offset, -1 when not known
  // Read cache: bytes of the file from readStart_ on.
  std::vector<uint8_t> readBuf_;
  int64_t readStart_ = 0;
  // Bytes written to the file since it was last told to start writing
  // them to the disk.
  size_t unsynced_ = 0;
  // Pending writes: contiguous bytes to go to the file at writeStart_.
  std::vector<uint8_t> writeBuf_;
  int64_t writeStart_ = 0;
  State state_ = State::Ok;
  int errorInfo_ = 0;
};
