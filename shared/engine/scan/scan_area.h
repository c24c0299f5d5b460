#pragma once
// The scan of one area's base, or of many in turn: their new local
// messages, numbered first to last, are exported (TLocalExport), and each is
// marked Scanned once what was written from it is on the disk (TScanMarks).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_read_ahead.h"
#include "platform/worker_thread.h"
#include "shared/msgbase/msg_base_type.h"

class TArea;
class TAreaCollection;
class TLocalExport;
class TOpenFileBudget;
class TScanMarks;
class TScanOutlet;

class TAreaScan {
 public:
  // netmailPath, netmailBaseTyp: the netmail folder, whose own local
  // netmail is packed from there rather than copied into itself; openFiles:
  // the run's open-file budget of maxFilesOpen, where the base, the files
  // it reads ahead and the files of messages waiting for their marks are
  // held while it is scanned (within the process's limit of open files too,
  // when that is lower); msgBufSize: the buffer size of the messages read.
  TAreaScan(TScanOutlet& outlet, TLocalExport& exporter, const std::string& netmailPath,
            MsgBaseType netmailBaseTyp, TOpenFileBudget& openFiles, uint16_t maxFilesOpen, int32_t msgBufSize)
      : outlet_(outlet),
        export_(exporter),
        netmailPath_(netmailPath),
        netmailBaseTyp_(netmailBaseTyp),
        openFiles_(openFiles),
        maxFilesOpen_(maxFilesOpen),
        msgBufSize_(msgBufSize) {}
  ~TAreaScan();

  // False when an export could not be made durable, so a list naming the
  // area is kept; true also when the area has nothing to scan. Also false,
  // reported with the area and with the run's exit code 8, when another
  // program kept the base (the cleaner renumbering it) or the process ran
  // out of file descriptors: what was not sent then stays unmarked.
  bool Scan(TArea& area, int32_t first, int32_t last);
  // Scans the areas in turn, every message of each; aborted stops it
  // between areas. The batches of marks go on from one area to the next
  // while the marks are writes into the messages' own files (*.MSG
  // folders), so the exports of many small areas go to the disk with one
  // sync; the bases stay open, holding their folders, until their messages
  // are marked, as far as the open files allow. The last batch's marks are
  // handed to the run (TScanOutlet::MarkOn) once its exports are on the
  // disk, to be made while it goes on. False when Scan of one of them would
  // be, the failures of that batch's marks aside, which the run reports.
  bool ScanAreas(const std::vector<TArea*>& areas, const bool& aborted);
  // The Hudson base at hmbPath keeps all boards in one set of files: it is
  // opened once and walked board by board for the Hudson areas that can
  // export; aborted stops it between boards.
  void ScanHudsonBoards(const TAreaCollection& areas, const std::string& hmbPath, const bool& aborted);

 private:
  // Scans the area's messages first to last into marks_ (made when there
  // is none); its batch ends with it unless batchOn lets it go on.
  // areasAfter: how many areas the scan walks after this one.
  bool Walk(TArea& area, int32_t first, int32_t last, bool batchOn, std::size_t areasAfter);
  // Whether, beside what is held now (the area's base among it), another
  // area like this one could be walked with its full read-ahead.
  bool RoomForAnotherArea(const TArea& area) const;
  // Finishes marks_, if any, and closes the links' packets; false when a
  // message stayed unmarked.
  bool EndMarks();
  // Ends the walk of marks_, if any (TScanMarks::EndWalk), hands them to
  // the run to be finished, and closes the links' packets; false when a
  // message stayed unmarked or its exports were not made durable.
  bool HandOnMarks();
  // Whether descriptors were refused since the count was shortagesBefore;
  // reported with the area when they were.
  bool RanOutOfFiles(const TArea& area, uint64_t shortagesBefore);
  // Reports that not all of the area went out, and why.
  void LeftUnscanned(const TArea& area, const std::string& cause);

  TScanOutlet& outlet_;
  TLocalExport& export_;
  const std::string& netmailPath_;
  MsgBaseType netmailBaseTyp_;
  TOpenFileBudget& openFiles_;
  uint16_t maxFilesOpen_;
  int32_t msgBufSize_;
  // The threads the walks read ahead on, one area after the other; before
  // the bases that use them.
  std::array<platform::WorkerThread, platform::FileReadAhead::kReaders> readers_;
  std::unique_ptr<TScanMarks> marks_;  // the batches under way
  uint16_t marksHandles_ = 0;          // held for marks_ in openFiles_
  int64_t walkedMessages_ = 0;         // what the areas walked so far held
  int64_t walkedAreas_ = 0;
};

// Whether the area's base is the netmail folder of that type and path.
bool IsNetmailFolderArea(const TArea& area, MsgBaseType netmailBaseTyp, const std::string& netmailPath);
