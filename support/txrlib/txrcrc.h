#pragma once
// The duplicate-check store of TXRLIB2: per area the checksums of the message
// keys seen, loaded from and written back to the duplicate-check file. One
// store per process; the file is held with flock from loading to write-back,
// so two programs never work on it at once. Beside the file lie its journal
// (dupe_journal.h) and its index (dupe_index.h), which spares a load
// reading the whole file.
//
// The limits are the library's own until a program sets them: a program that
// has DupeMaxSaveDays and DupeMaxSaveMsgs configured hands them over with the
// two setters before it writes the store back.
#include <cstdint>
#include <memory>
#include <string>

#include "support/txrlib/dupe_snapshot.h"

namespace txrcrc {

// Takes FileName as the store's file and, when the store is empty, loads it.
void CRCINIT(const std::string& FileName);
// Writes the store back when it is not empty, then frees it and the file.
void CRCDONE();
// As CRCDONE, but what was recorded since the last snapshot goes to the
// journal (synced), and the file is written whole only when a snapshot
// would write it: the end of a toss, whose cost must not grow with the
// store.
void CRCCLOSE();
// True when the key Part1 + Part2 was recorded for the area before; records
// it otherwise (only looks it up without Record). An empty tag or key gives false.
bool DLLCRCDUPECHECK(const std::string& AreaTag, const std::string& Part2, const std::string& Part1,
                     bool Record = true);
// Crunches and writes the file (nothing when the store is empty).
void CRCWRITEDATA();
// The file's content as the store stands now (crunched first), for writing
// in the middle of a run once the messages whose checksums it holds are on
// the disk; null when there is nothing to write or the file cannot be held.
std::unique_ptr<DupeSnapshot> CRCSNAPSHOT();
// After a snapshot was committed: the store holds the new file from now on
// (none when another program got to it first, as after CRCWRITEDATA). The
// hold on the file it replaced is handed back for the caller to let go:
// closing it frees that file, which may wait for the disk. A snapshot not
// committed changes nothing (null).
std::unique_ptr<platform::FileLock> CRCHOLDSNAPSHOT(DupeSnapshot& written);
// Frees the store and the file without writing back: its newest checksums
// stand for messages not known to be on the disk, and a file holding them
// would make a later toss of their kept packet drop them as duplicates.
void CRCFORGET();
// Loads the file into the store.
void CRCREADDATA();
// Removes an area with all its checksums.
void CRCDELAREA(const std::string& AreaTag);
// 0/1: bytes in use (20 per area, 76 per block), 2: checksums, 3: areas.
int32_t CRCMEMCALC(uint8_t Kind);
// Applies the age and count limits; true when anything was removed.
bool CRCCRUNCH();
// Days < 0: unchanged; 0 or above 1000: 1000.
void SETCRCAGELIMIT(int32_t Days);
// N < 1 or above 1000000: 1000000; below 15: 15.
void SETCRCMAXAREAMSGS(int32_t N);

// Status of the last operation: 0, -1 file format, -2 file incomplete,
// -3 internal error.
int16_t GETCRCSTATUS();
// '' for status 0, else its text.
std::string GETCRCSTATUSTEXT();

}  // namespace txrcrc
