#pragma once
// Frame headers of a Squish data file read and written a run of neighbours
// at a time: a full base gives up its oldest messages, and reuses their
// frames, some twenty at a time, and those frames mostly lie one behind the
// other. Load reads the frames near each other with one read per run (the
// message data between them comes along); Write puts changed headers into
// those bytes and writes each run back from its first to its last changed
// frame with one write. The bytes between the frames go back as they were
// read, so the caller must hold the base's lock from Load to Write and
// write nothing else into the runs meanwhile.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/file.h"
#include "shared/msgbase/squish_format.h"

class TSquishFrameRuns {
 public:
  // A run ends where the next frame lies further than this behind the last
  // one, or would make the run longer than kMaxRun.
  static constexpr uint32_t kMaxGap = 8 * 1024;
  static constexpr uint32_t kMaxRun = 256 * 1024;

  // Reads the frame headers at the offsets in runs; a run that cannot be
  // read is not kept (its frames are read one by one as before).
  void Load(platform::File& data, std::vector<uint32_t> offsets);
  // The frame header at offset from a loaded run; false when no run holds it.
  bool Read(uint32_t offset, squish::FrameHeader& frame) const;
  // Writes the frames: one write per run for those inside loaded runs, one
  // per frame for the others. 0 or the first OS error code.
  int Write(platform::File& data, const std::map<uint32_t, squish::FrameHeader>& frames);
  void Clear() { runs_.clear(); }

 private:
  struct Run {
    uint32_t at = 0;
    std::vector<uint8_t> bytes;
  };
  // The run holding a whole frame header at offset, or nullptr.
  Run* Holding(uint32_t offset);
  const Run* Holding(uint32_t offset) const;

  std::vector<Run> runs_;  // by offset, not overlapping
};
