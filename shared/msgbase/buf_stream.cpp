/*
 * A read cache holds file bytes from readStart_ on, and a write buffer holds one contiguous run of
 * pending bytes from writeStart_ on. Both share one descriptor, whose offset fileOffset_ tracks so
 * that seeks are skipped when the offset is already right. Reads flush pending writes first, and
 * writes drop the cache, so the two never disagree about a byte. Failures go through Fail, which
 * keeps only the first one.
 */
#include "shared/msgbase/buf_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/os_error.h"

namespace {

// Once this many bytes (1 MiB) have been flushed, the system is told to start writing them out to
// disk.
constexpr size_t kWritebackStep = 1 << 20;

}  // namespace

// Sizes below 512 are raised to 512, so a cache fill always asks for at least that many bytes.
TBufStream::TBufStream(size_t bufferSize) : bufferSize_(std::max<size_t>(bufferSize, 512)) {}

TBufStream::~TBufStream() { Close(); }

int TBufStream::Open(const std::string& path) {
  int rc = file_.Open(path, platform::OpenMode::kReadWrite);
  if (rc != platform::kOsOk) {
    Fail(State::OpenError, rc);
    return rc;
  }
  fileSize_ = std::max<int64_t>(file_.Size(), 0);
  fileOffset_ = -1;
  return rc;
}

int TBufStream::Create(const std::string& path) {
  int rc = file_.Open(path, platform::OpenMode::kCreateTruncate);
  if (rc != platform::kOsOk) {
    Fail(State::OpenError, rc);
    return rc;
  }
  fileSize_ = 0;
  fileOffset_ = -1;
  return rc;
}

void TBufStream::Fail(State state, int error) {
  // Only the first failure is kept, so a later one cannot hide the cause that ErrorInfo reports.
  if (state_ != State::Ok) return;
  state_ = state;
  errorInfo_ = error;
}

int64_t TBufStream::GetSize() const {
  // Pending writes may reach past the file's end. For example, 100 bytes on disk and 30 pending
  // from offset 90 give 120.
  return std::max(fileSize_, writeStart_ + static_cast<int64_t>(writeBuf_.size()));
}

int TBufStream::SeekFile(int64_t pos) {
  if (fileOffset_ == pos) return platform::kOsOk;
  // The offset is marked unknown before seeking, so a failed seek never leaves a stale value
  // behind.
  fileOffset_ = -1;
  const int rc = file_.Seek(pos);
  if (rc == platform::kOsOk) fileOffset_ = pos;
  return rc;
}

bool TBufStream::FillReadCache() {
  readBuf_.resize(bufferSize_);
  size_t got = 0;
  int rc = SeekFile(pos_);
  if (rc == platform::kOsOk) rc = file_.Read(readBuf_.data(), readBuf_.size(), got);
  // After a good read, the descriptor sits right behind the bytes read: pos_ 512 with 300 bytes
  // read gives 812.
  fileOffset_ = rc == platform::kOsOk ? pos_ + static_cast<int64_t>(got) : -1;
  readBuf_.resize(got);
  readStart_ = pos_;
  if (rc != platform::kOsOk) {
    Fail(State::ReadError, rc);
    return false;
  }
  if (got == 0) {
    Fail(State::ReadPastEnd, 0);
    return false;
  }
  return true;
}

size_t TBufStream::Read(void* buffer, size_t count) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  if (Good() && FlushWrites()) {
    while (done < count) {
      const int64_t cacheEnd = readStart_ + static_cast<int64_t>(readBuf_.size());
      if (pos_ >= readStart_ && pos_ < cacheEnd) {
        size_t n = std::min(count - done, static_cast<size_t>(cacheEnd - pos_));
        std::memcpy(out + done, readBuf_.data() + (pos_ - readStart_), n);
        done += n;
        pos_ += static_cast<int64_t>(n);
        continue;
      }
      if (!FillReadCache()) break;
    }
  }
  if (done < count) std::memset(out + done, 0, count - done);
  return done;
}

size_t TBufStream::ReadUncached(void* buffer, size_t count) {
  size_t done = 0;
  if (Good() && FlushWrites()) {
    int rc = SeekFile(pos_);
    if (rc == platform::kOsOk) rc = file_.Read(buffer, count, done);
    fileOffset_ = rc == platform::kOsOk ? pos_ + static_cast<int64_t>(done) : -1;
    pos_ += static_cast<int64_t>(done);
    if (rc != platform::kOsOk) Fail(State::ReadError, rc);
    else if (done < count) Fail(State::ReadPastEnd, 0);
  }
  if (done < count) std::memset(static_cast<uint8_t*>(buffer) + done, 0, count - done);
  return done;
}

size_t TBufStream::ReadToNul(char* out, size_t limit, bool& foundNul) {
  foundNul = false;
  size_t done = 0;
  if (!Good() || !FlushWrites()) return 0;
  while (done < limit) {
    const int64_t cacheEnd = readStart_ + static_cast<int64_t>(readBuf_.size());
    if (pos_ < readStart_ || pos_ >= cacheEnd) {
      if (!FillReadCache()) break;
      continue;
    }
    const uint8_t* from = readBuf_.data() + (pos_ - readStart_);
    const size_t avail = std::min(limit - done, static_cast<size_t>(cacheEnd - pos_));
    const void* nul = std::memchr(from, 0, avail);
    // The search covers only the cached bytes within the limit; when no NUL is found, all of them
    // are taken and the loop refills the cache.
    const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - from) : avail;
    if (out) std::memcpy(out + done, from, n);
    done += n;
    pos_ += static_cast<int64_t>(n);
    if (nul) {
      ++pos_;
      foundNul = true;
      break;
    }
  }
  return done;
}

void TBufStream::Write(const void* buffer, size_t count) {
  if (!Good() || count == 0) return;
  readBuf_.clear();
  // The buffer holds only one run, so a write elsewhere flushes it first. For example, with 10..19
  // pending and pos_ at 40, the buffer is flushed before 40 starts a new run.
  if (!writeBuf_.empty() && pos_ != writeStart_ + static_cast<int64_t>(writeBuf_.size())) {
    if (!FlushWrites()) return;
  }
  if (writeBuf_.empty()) writeStart_ = pos_;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  writeBuf_.insert(writeBuf_.end(), in, in + count);
  pos_ += static_cast<int64_t>(count);
  if (writeBuf_.size() >= bufferSize_) FlushWrites();
}

void TBufStream::Seek(int64_t pos) {
  if (!Good()) return;
  // Negative positions become 0; a position past the end is allowed, and a read there sets
  // ReadPastEnd.
  pos_ = std::max<int64_t>(pos, 0);
}

bool TBufStream::FlushWrites() {
  if (writeBuf_.empty()) return true;
  int rc = SeekFile(writeStart_);
  if (rc == platform::kOsOk) rc = file_.Write(writeBuf_.data(), writeBuf_.size());
  if (rc == platform::kOsOk) {
    fileOffset_ = writeStart_ + static_cast<int64_t>(writeBuf_.size());
    fileSize_ = std::max(fileSize_, fileOffset_);
    // A file written in megabytes goes to the disk while more is written,
    // not all at its sync.
    unsynced_ += writeBuf_.size();
    if (unsynced_ >= kWritebackStep) {
      file_.StartWriteback();
      unsynced_ = 0;
    }
  } else {
    fileOffset_ = -1;
    Fail(State::WriteError, rc);
    // What did reach the file is unknown; trust the file for the size.
    fileSize_ = std::max<int64_t>(file_.Size(), 0);
  }
  writeBuf_.clear();
  return rc == platform::kOsOk;
}

void TBufStream::Truncate(int64_t size) {
  if (!Good() || !FlushWrites()) return;
  int rc = file_.Truncate(size);
  if (rc != platform::kOsOk) {
    Fail(State::WriteError, rc);
    return;
  }
  fileSize_ = size;
  // The cache may hold bytes beyond the new end, so it is dropped.
  readBuf_.clear();
  pos_ = std::min(pos_, size);
}

void TBufStream::Flush() {
  if (Good()) FlushWrites();
}

void TBufStream::Sync() {
  if (!Good() || !FlushWrites()) return;
  int rc = file_.Sync();
  if (rc != platform::kOsOk) Fail(State::WriteError, rc);
}

int TBufStream::Close() {
  int rc = platform::kOsOk;
  if (file_.IsOpen()) {
    // Unlike Flush, this flushes even in a failed state; a failed flush returns the stored error
    // code instead of the close result.
    if (!FlushWrites()) rc = errorInfo_;
    fileOffset_ = -1;
    int closeRc = file_.Close();
    if (rc == platform::kOsOk) rc = closeRc;
  }
  writeBuf_.clear();
  readBuf_.clear();
  return rc;
}
