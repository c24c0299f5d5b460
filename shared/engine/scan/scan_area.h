#pragma once
// The scan of one area's base: its new local messages, numbered first to
// last, are exported (TLocalExport), and each is marked Scanned once what
// was written from it is on the disk (TScanMarks).
#include <cstdint>
#include <string>

#include "shared/msgbase/msg_base_type.h"

class TArea;
class TAreaCollection;
class TLocalExport;
class TOpenFileBudget;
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

  // False when an export could not be made durable, so a list naming the
  // area is kept; true also when the area has nothing to scan. Also false,
  // reported with the area and with the run's exit code 8, when another
  // program kept the base (the cleaner renumbering it) or the process ran
  // out of file descriptors: what was not sent then stays unmarked.
  bool Scan(TArea& area, int32_t first, int32_t last);
  // The Hudson base at hmbPath keeps all boards in one set of files: it is
  // opened once and walked board by board for the Hudson areas that can
  // export; aborted stops it between boards.
  void ScanHudsonBoards(const TAreaCollection& areas, const std::string& hmbPath, const bool& aborted);

 private:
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
};

// Whether the area's base is the netmail folder of that type and path.
bool IsNetmailFolderArea(const TArea& area, MsgBaseType netmailBaseTyp, const std::string& netmailPath);
