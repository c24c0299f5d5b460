#include "support/txrlib/txrcrc.h"

#include <memory>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/locks.h"
#include "support/txrlib/dupe_file.h"
#include "support/txrlib/dupe_store.h"
#include "support/znlib/zndate.h"

namespace txrcrc {

namespace {

constexpr int16_t kStatusFileFormat = -1;
constexpr int16_t kStatusIncomplete = -2;

struct Library;
void Done(Library& lib);

struct Library {
  DupeStore store{zndate::TODAY()};
  std::string file_name = "TXRDUPE.TXR";
  int16_t status = 0;
  std::unique_ptr<platform::FileLock> lock = std::make_unique<platform::FileLock>();
  std::string locked_name;

  // The library's release writes the store back, as CRCDONE would.
  ~Library() { Done(*this); }
};

Library& Lib() {
  static Library library;
  return library;
}

// Holds the store's file from loading until it is written back, so no other
// program loads the same checksums meanwhile and overwrites ours afterwards.
bool HoldFile(Library& lib) {
  if (lib.lock->IsHeld() && lib.locked_name == lib.file_name) return true;
  lib.lock->Release();
  if (lib.lock->Acquire(lib.file_name, platform::LockKind::kExclusive, platform::LockWait::kBlock) != 0) {
    return false;
  }
  lib.locked_name = lib.file_name;
  return true;
}

void ReleaseFile(Library& lib) {
  lib.lock->Release();
  lib.locked_name.clear();
}

// Writes the store; with keepHold the new file is locked before the old
// one's lock goes, so no other program slips in between. False when the
// file was not written.
bool WriteData(Library& lib, bool keepHold) {
  lib.status = 0;
  lib.store.Crunch();
  if (lib.store.Empty() || lib.file_name.empty()) return true;
  if (!HoldFile(lib)) return false;
  const std::vector<uint8_t> image = EncodeDupeFile(lib.store.Areas());
  // A failed write leaves the old file in place; the status stays 0.
  const bool written = platform::ReplaceFileAtomically(
      lib.file_name, std::string_view(reinterpret_cast<const char*>(image.data()), image.size())) == 0;
  if (keepHold) {
    auto fresh = std::make_unique<platform::FileLock>();
    if (fresh->Acquire(lib.file_name, platform::LockKind::kExclusive, platform::LockWait::kTry) == 0) {
      lib.lock = std::move(fresh);
      return written;
    }
  }
  ReleaseFile(lib);
  return written;
}

void Done(Library& lib) {
  lib.status = 0;
  if (!lib.store.Empty()) {
    WriteData(lib, false);
    lib.store.Clear();
  }
  ReleaseFile(lib);
}

}  // namespace

void CRCINIT(const std::string& FileName) {
  Library& lib = Lib();
  lib.status = 0;
  lib.file_name = FileName;
  if (lib.store.Empty()) CRCREADDATA();
}

void CRCDONE() { Done(Lib()); }

bool DLLCRCDUPECHECK(const std::string& AreaTag, const std::string& Part2, const std::string& Part1,
                     bool Record) {
  Library& lib = Lib();
  lib.status = 0;
  return lib.store.DupeCheck(AreaTag, Part2, Part1, Record);
}

void CRCWRITEDATA() { WriteData(Lib(), false); }

bool CRCSAVEDATA() { return WriteData(Lib(), true); }

void CRCREADDATA() {
  Library& lib = Lib();
  lib.status = 0;
  if (lib.file_name.empty() || !HoldFile(lib)) return;

  platform::File& file = lib.lock->LockedFile();
  std::string data;
  if (file.Seek(0) != 0 || file.ReadRest(data) != 0) return;
  // Taking the lock creates a missing file empty: that is no store yet.
  if (data.empty()) return;

  DupeFileContents contents = DecodeDupeFile(std::vector<uint8_t>(data.begin(), data.end()));
  switch (contents.Result) {
    case DupeFileResult::kComplete: break;
    case DupeFileResult::kBadSignature:
    case DupeFileResult::kDamaged: lib.status = kStatusFileFormat; break;
    case DupeFileResult::kIncomplete: lib.status = kStatusIncomplete; break;
  }
  std::vector<DupeArea> areas = lib.store.Areas();
  areas.insert(areas.end(), std::make_move_iterator(contents.Areas.begin()),
               std::make_move_iterator(contents.Areas.end()));
  lib.store.Adopt(std::move(areas));
}

void CRCDELAREA(const std::string& AreaTag) {
  Library& lib = Lib();
  lib.status = 0;
  lib.store.DeleteArea(AreaTag);
}

int32_t CRCMEMCALC(uint8_t Kind) {
  Library& lib = Lib();
  lib.status = 0;
  return lib.store.MemCalc(Kind);
}

bool CRCCRUNCH() {
  Library& lib = Lib();
  lib.status = 0;
  return lib.store.Crunch();
}

void SETCRCAGELIMIT(int32_t Days) {
  Library& lib = Lib();
  lib.status = 0;
  lib.store.SetAgeLimit(Days);
}

void SETCRCMAXAREAMSGS(int32_t N) {
  Library& lib = Lib();
  lib.status = 0;
  lib.store.SetMaxAreaMsgs(N);
}

int16_t GETCRCSTATUS() { return Lib().status; }

std::string GETCRCSTATUSTEXT() {
  const Library& lib = Lib();
  switch (lib.status) {
    case 0: return "";
    case kStatusFileFormat: return "Fileformat Error " + lib.file_name;
    case kStatusIncomplete: return "File uncomplete " + lib.file_name;
    default: return "internal error, CRC-Check, Area not found";
  }
}

}  // namespace txrcrc
