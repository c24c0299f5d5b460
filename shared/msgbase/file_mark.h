#pragma once
// A mark in a stored message that needs no message-base object: bytes
// written at an offset of the message's own file. It can be set on another
// thread while the base object that gave it goes on being used there.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file.h"

struct TFileMark {
  // Write's result when the file no longer holds what was read (an editor
  // rewrote the message meanwhile): nothing is written. No OS error has it.
  static constexpr int kChangedSinceRead = -1;

  // Bytes of a file that may change without changing its message (what
  // readers and reply linkers write into a header).
  struct TByteRange {
    std::size_t offset;
    std::size_t length;
  };
  // What a file held when it was read: its first `length` bytes but the
  // unchecked ones (ascending), by a hash, and whether they were all it held.
  struct TReadContent {
    std::size_t length = 0;
    bool wholeFile = false;
    std::size_t hash = 0;
    std::span<const TByteRange> unchecked;  // of static storage

    static TReadContent Of(std::string_view bytes, bool wholeFile, std::span<const TByteRange> unchecked);
    // The hash Of gives of those bytes.
    static std::size_t HashOf(std::string_view bytes, std::span<const TByteRange> unchecked);
    // Whether bytes, read from the start of the file again, asking for
    // length + 1 of them, are what was read.
    bool Matches(std::string_view bytes) const;
  };

  // The file; may be left empty when the handle below was opened on it,
  // whose name stays with it (a scan holds thousands of marks).
  std::string path;
  int64_t offset = 0;
  std::string bytes;
  // The message's file, when it is still open from reading it: the mark
  // goes there, to the file that was read even if another has its name by
  // now, and no open is needed. Closed otherwise; then the path is opened.
  platform::File handle;
  // What the file held when its message was read and sent: the mark goes
  // only into a file that holds it still, for a message changed since was
  // not sent as it is now. None: the mark goes in whatever the file holds.
  std::optional<TReadContent> read;

  // The file's name: path, or else the handle's.
  const std::string& Path() const { return path.empty() ? handle.Path() : path; }

  // Writes the bytes into the file, which must exist, and closes the
  // handle: platform::kOsOk, kChangedSinceRead, or the OS error.
  int Write();
};
