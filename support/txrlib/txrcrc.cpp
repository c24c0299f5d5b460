#include "support/txrlib/txrcrc.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/locks.h"
#include "platform/sync_fs.h"
#include "support/txrlib/dupe_file.h"
#include "support/txrlib/dupe_index.h"
#include "support/txrlib/dupe_journal.h"
#include "support/txrlib/dupe_snapshot.h"
#include "support/txrlib/dupe_store.h"
#include "support/znlib/zndate.h"

namespace txrcrc {

namespace {

constexpr int16_t kStatusFileFormat = -1;
constexpr int16_t kStatusIncomplete = -2;
// The journal is folded into the file once it outgrows this or a
// kFoldShare-th of the file. Every load replays it in memory, where a large
// one costs a toss onto a large history more than the toss itself; folding
// writes the file, about 4.5 bytes a checksum, so each checksum of the
// journal costs about 12 * kFoldShare bytes written by the folds.
constexpr int64_t kMinFoldBytes = 1 << 20;
constexpr int64_t kFoldShare = 8;
constexpr int64_t kJournalRecordBytes = 12;
constexpr int64_t kJournalHeaderBytes = 14;

struct Library;
void Done(Library& lib);

struct Library {
  DupeStore store{zndate::TODAY()};
  std::string file_name = "TXRDUPE.TXR";
  int16_t status = 0;
  std::unique_ptr<platform::FileLock> lock = std::make_unique<platform::FileLock>();
  std::string locked_name;
  // The held file was made by taking the lock: empty, it is no store yet.
  // Any other empty file is a store cut to nothing.
  bool lock_created_file = false;
  // What the file and its journal hold, as far as this process knows.
  int64_t file_bytes = 0;
  int64_t journal_bytes = 0;
  // The next snapshot writes the whole file: one that did was not put in
  // place, the file or the journal could not be read whole, or an area was
  // deleted.
  bool whole_next = false;
  // A journal snapshot was handed out and not yet reported committed: what
  // it holds is on the disk only once it is, so the next one writes whole.
  bool journal_unconfirmed = false;
  // Checksums went to the end of the journal while the file was held: the
  // sync of the batch after covers them, but the last batch has none after
  // it, so the journal is synced when the store is closed.
  bool journal_appended = false;

  // The library's release writes the store back, as CRCDONE would.
  ~Library() { Done(*this); }
};

Library& Lib() {
  static Library library;
  return library;
}

void ReleaseFile(Library& lib);

// Holds the store's file from loading until it is written back, so no other
// program loads the same checksums meanwhile and overwrites ours afterwards.
bool HoldFile(Library& lib) {
  if (lib.lock->IsHeld() && lib.locked_name == lib.file_name) return true;
  ReleaseFile(lib);
  // The file as it was before the lock, which creates a missing one.
  platform::File before;
  const bool existed = before.Open(lib.file_name, platform::OpenMode::kRead) == 0;
  if (lib.lock->Acquire(lib.file_name, platform::LockKind::kExclusive, platform::LockWait::kBlock) != 0) {
    return false;
  }
  lib.locked_name = lib.file_name;
  lib.lock_created_file = !existed || !before.IsAtPath(lib.lock->LockedFile().Path());
  return true;
}

void ReleaseFile(Library& lib) {
  // A file the lock made and nothing filled goes again: left behind, the
  // next run would take it for a store cut to nothing.
  platform::File& held = lib.lock->LockedFile();
  if (lib.lock->IsHeld() && lib.lock_created_file && held.Size() == 0 &&
      held.IsAtPath(held.Path()))
    platform::RemoveFile(held.Path());
  lib.lock->Release();
  lib.locked_name.clear();
  lib.lock_created_file = false;
}

// A run killed while it wrote the file whole leaves the new content under
// a temporary name beside it, as large as the store. Only the holder of the
// file writes one, so any there when the file is newly held is stale.
void RemoveStaleTemporaries(const std::string& held) {
  const std::string dir = held.substr(0, held.find_last_of('/') + 1);
  for (const platform::FileInfo& entry : platform::ListDirectory(held + ".tmp??????"))
    if (entry.isRegular && !entry.isLink) platform::RemoveFile(dir + entry.name);
}

void ForgetJournal(Library& lib) {
  lib.file_bytes = lib.journal_bytes = 0;
  lib.whole_next = lib.journal_unconfirmed = lib.journal_appended = false;
}

// The store as it stands now, crunched first: the whole file when `whole`
// or when the journal is due to be folded in, else what was recorded since
// the snapshot before, for the journal. Null when there is nothing to write
// or the file cannot be held.
std::unique_ptr<DupeSnapshot> TakeSnapshot(Library& lib, bool whole) {
  lib.status = 0;
  lib.store.Crunch();
  if (lib.store.Empty() || lib.file_name.empty() || !HoldFile(lib)) return nullptr;
  // A journal rests on a file written whole: an empty one would be taken
  // for a store cut to nothing.
  whole = whole || lib.whole_next || lib.journal_unconfirmed || lib.file_bytes == 0 ||
          lib.journal_bytes > std::max(kMinFoldBytes, lib.file_bytes / kFoldShare);
  if (!whole) {
    std::vector<DupeJournalEntry> added = lib.store.TakeAdded();
    if (added.empty()) return nullptr;
    if (lib.journal_bytes == 0) lib.journal_bytes = kJournalHeaderBytes;
    lib.journal_bytes += kJournalRecordBytes * static_cast<int64_t>(added.size());
    lib.journal_unconfirmed = true;
    return std::make_unique<DupeSnapshot>(lib.file_name, std::move(added));
  }
  lib.store.ForgetAdded();
  std::vector<DupeArea> image = lib.store.Image();
  lib.file_bytes = DupeFileBytes(image);
  lib.journal_bytes = 0;
  lib.whole_next = true;
  lib.journal_unconfirmed = false;
  return std::make_unique<DupeSnapshot>(lib.file_name, std::move(image), lib.store.File(), lib.store.Filter(),
                                        lib.store.FilterBits());
}

// Writes the store back whole and lets the file go. A failed write leaves
// the old file and its journal in place; the status stays 0.
void WriteData(Library& lib) {
  std::unique_ptr<DupeSnapshot> snapshot = TakeSnapshot(lib, true);
  if (!snapshot) return;
  if (snapshot->Prepare() == 0) snapshot->Commit();
  ReleaseFile(lib);
  ForgetJournal(lib);
}

void Done(Library& lib) {
  lib.status = 0;
  if (!lib.store.Empty()) {
    WriteData(lib);
    lib.store.Clear();
  }
  ReleaseFile(lib);
}

// Loads the store's file through its index when the index was made of
// this very file, else reads the file and makes the index anew.
DupeFileResult LoadStore(Library& lib, std::shared_ptr<const DupeFileSource> file,
                         const std::vector<DupeJournalEntry>& journal) {
  const std::string index_name = DupeIndexName(lib.file_name);
  int64_t size = 0;
  uint64_t hash = 0;
  const bool hashed = HashDupeFile(*file, size, hash);
  DupeIndex index;
  if (hashed && ReadDupeIndex(index_name, index) && index.StoreSize == size && index.StoreHash == hash)
    return lib.store.Load(std::move(file), journal, &index);
  DupeIndex rebuilt;
  const DupeFileResult result = lib.store.Load(std::move(file), journal, nullptr, &rebuilt);
  if (hashed && rebuilt.Filter) {
    rebuilt.StoreSize = size;
    rebuilt.StoreHash = hash;
    WriteDupeIndex(index_name, rebuilt);
  }
  return result;
}

}  // namespace

void CRCINIT(const std::string& FileName) {
  Library& lib = Lib();
  lib.status = 0;
  lib.file_name = FileName;
  if (lib.store.Empty()) CRCREADDATA();
}

void CRCDONE() { Done(Lib()); }

void CRCCLOSE() {
  Library& lib = Lib();
  lib.status = 0;
  if (!lib.store.Empty()) {
    std::unique_ptr<DupeSnapshot> snapshot = TakeSnapshot(lib, false);
    if (snapshot && snapshot->Prepare() == 0 && snapshot->Commit() == 0 && snapshot->IsJournal())
      lib.journal_appended = true;
    // No sync of a batch comes after the last appends to cover them: a
    // power cut after the run would lose their checksums.
    if (lib.journal_appended) platform::SyncFileSystems({DupeJournalName(lib.file_name)});
    lib.store.Clear();
  }
  ReleaseFile(lib);
  ForgetJournal(lib);
}

bool DLLCRCDUPECHECK(const std::string& AreaTag, const std::string& Part2, const std::string& Part1,
                     bool Record) {
  Library& lib = Lib();
  lib.status = 0;
  return lib.store.DupeCheck(AreaTag, Part2, Part1, Record);
}

void CRCWRITEDATA() { WriteData(Lib()); }

std::unique_ptr<DupeSnapshot> CRCSNAPSHOT() { return TakeSnapshot(Lib(), false); }

std::unique_ptr<platform::FileLock> CRCHOLDSNAPSHOT(DupeSnapshot& written) {
  Library& lib = Lib();
  lib.status = 0;
  if (!written.Committed() || written.FileName() != lib.file_name) return nullptr;
  if (written.IsJournal()) {
    // The store's file is the same: its hold stays.
    lib.journal_unconfirmed = false;
    lib.journal_appended = true;
    return nullptr;
  }
  lib.whole_next = false;
  std::unique_ptr<platform::FileLock> hold = written.TakeHold();
  if (!hold) hold = std::make_unique<platform::FileLock>();
  std::swap(lib.lock, hold);
  lib.lock_created_file = false;
  if (lib.lock->IsHeld())
    lib.locked_name = lib.file_name;
  else
    lib.locked_name.clear();
  return hold;
}

void CRCFORGET() {
  Library& lib = Lib();
  lib.status = 0;
  lib.store.Clear();
  ReleaseFile(lib);
  ForgetJournal(lib);
}

void CRCREADDATA() {
  Library& lib = Lib();
  lib.status = 0;
  const bool held = lib.lock->IsHeld() && lib.locked_name == lib.file_name;
  if (lib.file_name.empty() || !HoldFile(lib)) return;
  if (!held) RemoveStaleTemporaries(lib.lock->LockedFile().Path());

  // The checksums of batches since the file was last written whole.
  int64_t journal_bytes = 0;
  DupeJournalContents journal = ReadDupeJournal(DupeJournalName(lib.file_name), journal_bytes);
  if (journal_bytes > 0) lib.journal_bytes = journal_bytes;
  const platform::File& locked = lib.lock->LockedFile();
  const int64_t size = locked.Size();
  if (size <= 0) {
    // No header to read: a store cut to nothing, unless the lock just made the file.
    if (!lib.lock_created_file) lib.status = kStatusFileFormat;
    for (const DupeJournalEntry& entry : journal.Entries) lib.store.Replay(entry);
  } else {
    // Read through a descriptor of its own, which the store may keep for
    // its lookups after the file was replaced.
    platform::File file;
    if (file.Open(locked.Path(), platform::OpenMode::kRead) != 0) return;
    lib.file_bytes = size;
    auto source = std::make_shared<DupeFileSource>(std::move(file));
    switch (LoadStore(lib, std::move(source), journal.Entries)) {
      case DupeFileResult::kComplete: break;
      case DupeFileResult::kBadSignature:
      case DupeFileResult::kDamaged: lib.status = kStatusFileFormat; break;
      case DupeFileResult::kIncomplete: lib.status = kStatusIncomplete; break;
    }
  }
  if (!journal.SignatureMatches) lib.status = kStatusFileFormat;
  // A damaged file is written anew at the next save, not appended to.
  if (lib.status != 0) lib.whole_next = true;
}

void CRCDELAREA(const std::string& AreaTag) {
  Library& lib = Lib();
  lib.status = 0;
  lib.store.DeleteArea(AreaTag);
  // The journal may hold checksums of the area: it must not bring them back.
  lib.whole_next = true;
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
