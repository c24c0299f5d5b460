#pragma once
// TNetmailOutlet: what the netmail wing asks of the run it works for: a
// netmail kept for a later toss when there is no folder, the files it wrote
// (to go to the disk with the run's batch), a netmail it could not store,
// remarks for the sysop report, the PACK task for a bounce, and the alias
// file read on demand. The engine is the real one.
#include <string>

class TMemMsg;

class TNetmailOutlet {
 public:
  // A netmail that finds no netmail folder is kept for a later toss.
  virtual void KeepForLater(TMemMsg& msg) = 0;
  // Files written, to go to the disk with the toss's batch.
  virtual void NoteWritten(const std::string& path) = 0;
  // A netmail of the packet in hand could not be stored: the packet stays.
  virtual void NoteStoreFailure() = 0;
  // A remark for the sysop report.
  virtual void Report(const std::string& text) = 0;
  // A bounce waits in the folder for the PACK task.
  virtual void QueuePack() = 0;
  // Reads the alias names and their areas from the alias file.
  virtual void ReadAliases() = 0;

 protected:
  ~TNetmailOutlet() = default;
};
