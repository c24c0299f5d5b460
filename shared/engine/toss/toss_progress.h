#pragma once
// How far the toss got in inbound packets it could not erase yet: a packet
// bigger than a batch is committed in the middle, and once that batch is on
// the disk its first messages are done; a tossed packet whose erasure failed
// is done whole. The record is one small file beside the store; a later run
// reads it and tosses only the rest of such a packet, so a kill costs at
// most the batches not yet on the disk, however big the packet, and a packet
// that cannot be erased is not tossed again on every run.
//
// A mark names the packet by its path and tells it by its size, its time
// and its header: a packet cut, set aside or replaced since does not match
// and is tossed whole. The record only ever claims what is on the disk, so
// losing it costs messages tossed twice, never a message.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TTossProgress {
 public:
  // One packet and where its messages not done start (its size: none left).
  struct TMark {
    std::string packet;
    int64_t size = 0;
    int64_t modifyTime = 0;
    std::string header;  // the packet's header bytes
    int64_t doneUpTo = 0;
  };

  // Where the record lives (no file: nothing is kept); the marks it holds
  // are read, those of packets changed or gone since dropped.
  void Load(const std::string& file);
  const std::string& File() const { return file_; }

  // The mark of the packet as it is on the disk now, done up to the offset;
  // nothing when its file cannot be read.
  static std::optional<TMark> MarkOf(const std::string& packet, int64_t doneUpTo);
  // Writes the marks as the record, on the disk before it counts, or removes
  // the record when there are none: 0 or an OS error code.
  static int Save(const std::string& file, const std::vector<TMark>& marks);

  // Where the messages not done of the packet start as it is now: 0 when
  // nothing of it is recorded, its size when all of it is done.
  int64_t DoneUpTo(const std::string& packet) const;
  // A tossed packet that could not be erased: all of it is done.
  void NoteDoneWhole(const std::string& packet);
  // The packet is gone or set aside: its mark goes.
  void Forget(const std::string& packet);
  // The marks a batch saves: the packets done whole that are still there.
  const std::vector<TMark>& DoneWhole() const { return marks_; }

 private:
  static std::string Encode(const TMark& mark);
  static std::optional<TMark> Decode(const std::string& line);
  static bool Unchanged(const TMark& mark);

  std::string file_;
  std::vector<TMark> marks_;
  // The record's mark of a packet only partly done, as loaded.
  std::vector<TMark> partly_;
};
