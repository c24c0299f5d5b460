#pragma once
// TTossBuffer: the local buffer packet of the toss in the work directory
// (toss_buffer_files.h). It takes the echomail of a two-pass toss and what
// could not go into its base at once, for TOSSII. It is opened on the first
// message, closed at every packet end so that what it holds is on the disk
// (Flush), reopened to append, and let go by Close.
#include <functional>
#include <memory>
#include <string>

class TMemMsg;
class TOpenFileBudget;
class TPktBase;
class TTossNotices;

class TTossBuffer {
 public:
  // Frees that many file handles when the open-file budget has no room for
  // them (closing link packets or area bases).
  using TMakeRoom = std::function<void(int handles)>;

  // workDir: the owner's work directory (ends in '/'), read when the buffer
  // is created; the open buffer holds one file in openFiles.
  TTossBuffer(const std::string& workDir, TOpenFileBudget& openFiles, TMakeRoom makeRoom, TTossNotices& notices);
  ~TTossBuffer();
  TTossBuffer(const TTossBuffer&) = delete;
  TTossBuffer& operator=(const TTossBuffer&) = delete;

  // Appends the message, creating the buffer packet first (it counts one
  // file in the open-file budget). False when it could not be kept: an error line
  // is logged and a store failure noted.
  bool Write(TMemMsg& msg);
  // Closes the buffer packet for now, so what it holds is on the disk; the
  // next Write reopens it.
  void Flush();
  // Flushes and lets the buffer packet go; the next Write starts a new one.
  void Close();

 private:
  const std::string& workDir_;
  TOpenFileBudget& openFiles_;
  TMakeRoom makeRoom_;
  TTossNotices& notices_;
  std::unique_ptr<TPktBase> buffer_;
  bool closed_ = false;
};
