/*
 * Groups frame offsets of a Squish data file into runs of nearby frames and reads each run with
 * one call. It answers header reads from those bytes and writes changed headers back as one span
 * per run. Load must come before Read and Write; the runs_ vector it builds stays sorted by start,
 * which Holding's search relies on.
 */
#include "shared/msgbase/squish_frame_runs.h"

#include <algorithm>
#include <utility>

#include "platform/byte_codec.h"
#include "shared/fileio/file_retry.h"

void TSquishFrameRuns::Load(platform::File& data, std::vector<uint32_t> offsets) {
  runs_.clear();
  // Sorting and dropping duplicates keeps runs_ in offset order for Holding's binary search, and
  // stops one frame from being counted twice in a run.
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  constexpr uint64_t header = squish::kFrameHeaderSize;
  for (size_t first = 0; first < offsets.size();) {
    size_t last = first;
    // A frame joins the run when its start lies at most kMaxGap past the previous header's end and
    // the run, measured to the end of its last header, stays within kMaxRun. The 64-bit sums keep
    // offsets near the top of the 32-bit range from wrapping. For example, starts 1000, 2300 and
    // 3600 with 28-byte headers form one run of 3600 + 28 - 1000 = 2628 bytes.
    while (last + 1 < offsets.size() && offsets[last + 1] - offsets[last] <= kMaxGap + header &&
           uint64_t{offsets[last + 1]} + header - offsets[first] <= kMaxRun)
      ++last;
    Run run;
    run.at = offsets[first];
    run.bytes.resize(static_cast<size_t>(uint64_t{offsets[last]} + header - run.at));
    size_t done = 0;
    // A failed or empty read drops the run, so its frames take the single-frame path. A short read
    // near the end of the file keeps only the bytes read, and Holding then refuses any header cut
    // off by the end.
    if (fileutil::ReadAtRetry(data, run.at, run.bytes.data(), run.bytes.size(), done) == 0 && done > 0) {
      run.bytes.resize(done);
      runs_.push_back(std::move(run));
    }
    first = last + 1;
  }
}

const TSquishFrameRuns::Run* TSquishFrameRuns::Holding(uint32_t offset) const {
  // upper_bound finds the first run starting after offset. The run before it is the only
  // candidate, and it holds the frame only if the whole header lies inside its bytes.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), offset,
                             [](uint32_t o, const Run& r) { return o < r.at; });
  if (it == runs_.begin()) return nullptr;
  --it;
  return uint64_t{offset} + squish::kFrameHeaderSize <= uint64_t{it->at} + it->bytes.size() ? &*it : nullptr;
}

TSquishFrameRuns::Run* TSquishFrameRuns::Holding(uint32_t offset) {
  // The non-const overload reuses the const search through as_const; the cast only removes the
  // const that this call itself added.
  return const_cast<Run*>(std::as_const(*this).Holding(offset));
}

bool TSquishFrameRuns::Read(uint32_t offset, squish::FrameHeader& frame) const {
  const Run* run = Holding(offset);
  if (!run) return false;
  bytes::Reader r(run->bytes.data() + (offset - run->at), squish::kFrameHeaderSize);
  squish::DecodeFrameHeader(r, frame);
  return true;
}

int TSquishFrameRuns::Write(platform::File& data, const std::map<uint32_t, squish::FrameHeader>& frames) {
  int result = 0;
  // Per run the changed span, from the first changed frame to the end of
  // the last one.
  std::map<Run*, std::pair<size_t, size_t>> changed;
  // frames is a std::map, so offsets arrive in ascending order: a run's first changed frame sets
  // the start of its span, and each later one only moves the end.
  for (const auto& [offset, frame] : frames) {
    bytes::Writer w(squish::kFrameHeaderSize);
    squish::EncodeFrameHeader(frame, w);
    Run* run = Holding(offset);
    if (!run) {
      // A frame outside every run is written on its own; the first nonzero code is kept, but later
      // frames are still written.
      if (const int rc = fileutil::WriteAtRetry(data, offset, w.data()); rc != 0 && result == 0) result = rc;
      continue;
    }
    const size_t from = offset - run->at;
    std::copy(w.data().begin(), w.data().end(), run->bytes.begin() + static_cast<std::ptrdiff_t>(from));
    auto [span, fresh] = changed.try_emplace(run, from, from + squish::kFrameHeaderSize);
    if (!fresh) span->second.second = from + squish::kFrameHeaderSize;
  }
  for (const auto& [run, span] : changed) {
    // The span is written from the run's bytes, so the data between changed headers goes back as
    // it was read at Load. Frames at 1000 and 3600 in a run starting at 1000 give one 2628-byte
    // write at 1000.
    const int rc = fileutil::WriteAtRetry(data, int64_t{run->at} + static_cast<int64_t>(span.first),
                                          run->bytes.data() + span.first, span.second - span.first);
    if (rc != 0 && result == 0) result = rc;
  }
  return result;
}
