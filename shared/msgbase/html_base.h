#pragma once
// An area exported as web pages (base-type letter L): every message written
// becomes the page "00000005.HTM" in the area folder, and the index page
// "AREAIDX.HTM" gets an entry pointing to it (html_page.h). The base is for
// writing: a page read back is its markup as text, and counts as sent and
// exported so that no scan exports it again. Numbering and "lastread" work
// as in a *.MSG folder.
#include <cstdint>
#include <string>

#include "shared/msgbase/msg_folder.h"
#include "shared/msgbase/msgbase.h"

class THtmlBase : public TMsgBase {
 public:
  THtmlBase() : Folder("HTM", 8) {}

  void SetPath(const std::string& path) override;
  uint16_t Open() override;
  uint16_t EraseBase() override;
  uint16_t Create(uint16_t maxMsgs, uint16_t keepDays) override;
  bool Exists() override;
  int32_t CurrentMsgNum() override { return Current; }
  void SeekMsg(int32_t n) override;
  void SeekNext() override;
  void SeekPrev() override;
  bool Found() override { return IsFound && Current != 0; }
  int32_t HighMsgNum() override { return Folder.High(); }
  int32_t LowMsgNum() override { return Folder.Low(); }
  int32_t MsgCount() override { return Folder.Count(); }
  void RewriteHeader(int32_t n, const TMsgHeader& header) override;
  bool DeleteMsg(int32_t n) override;
  int32_t GetLastRead(uint16_t user) override { return Folder.GetLastRead(user); }
  void SetLastRead(uint16_t user, int32_t n) override { Folder.SetLastRead(user, n); }
  char BaseType() override { return 'L'; }
  void HeaderToMem(TMsgHeader& header) override;
  void MemToHeader(const TMsgHeader& header) override;
  void LoadMsg(TMemMsg& msg) override;
  uint16_t AppendMsg(TMemMsg& msg) override;

  bool MsgExists(int32_t n) { return Folder.Exists(n); }
  void Rescan() { Folder.Rescan(); }
  // The page written last, without its folder.
  const std::string& LastPageName() const { return LastPage; }

 private:
  void SetCurrent(int32_t n);

  TMsgFolder Folder;
  int32_t Current = 0;
  std::string CurrentPage;
  bool IsFound = false;
  std::string LastPage;
};
