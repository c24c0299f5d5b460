#pragma once
// The scan driven by the new-mail lists that bulletin-board programs and
// message editors write, so that only what they name is looked at:
//   ECHOMAIL.BBS, NETMAIL.BBS  (Hudson directory) 16-bit record numbers
//   ECHOMAIL.JAM, NETMAIL.JAM  (JamLog directory) "<base path> <msg number>"
//   EchoTossLog                 one area tag per line
//   msgexprt.bbs               (Ezycom directory) one byte per board, not 0
//                               when the board has new mail
// A list is erased only after what it named was exported and marked, so a
// crash leaves it for the next run.
#include <string>

class TAreaCollection;
class TAreaScan;
class TLocalExport;
class TOpenFileBudget;
class TScanOutlet;

class TListScan {
 public:
  // Where the lists are: the JamLog directory, the EchoTossLog file, the
  // Ezycom and the Hudson base directories; empty when not set.
  struct TPaths {
    const std::string& jamLog;
    const std::string& echoTossLog;
    const std::string& ezyMsgBase;
    const std::string& hmbPath;
  };
  // areas: the area list, null when none is loaded; openFiles: the run's
  // open-file budget, where list files and bases are held while they are
  // worked through; msgBufSize: the buffer size of the messages read.
  TListScan(TScanOutlet& outlet, TAreaScan& areaScan, TLocalExport& exporter, const TAreaCollection* areas,
            const TPaths& paths, TOpenFileBudget& openFiles, int32_t msgBufSize)
      : outlet_(outlet),
        areaScan_(areaScan),
        export_(exporter),
        areas_(areas),
        paths_(paths),
        openFiles_(openFiles),
        msgBufSize_(msgBufSize) {}

  // Every list: the Hudson ones, the JAM ones, the tag list, the Ezycom
  // export flags.
  void ScanByLists();
  void ScanHudsonLists();

 private:
  TScanOutlet& outlet_;
  TAreaScan& areaScan_;
  TLocalExport& export_;
  const TAreaCollection* areas_;
  TPaths paths_;
  TOpenFileBudget& openFiles_;
  int32_t msgBufSize_;
};
