#pragma once
// TTossNotices: what the toss's units tell the rest of the run. They log
// their plain lines through MessageProc themselves; what goes to the status
// screen, the sysop report, the links' error notices, the log with a link
// and an area, and what the toss must know to commit or keep the packet in
// hand comes through here. The owner of the toss implements it.
#include <cstdint>
#include <string>

#include "shared/engine/report/status_screen.h"
#include "support/znlib/nodeaddr.h"

class TArea;
class TLink;
class TMemMsg;

class TTossNotices {
 public:
  virtual ~TTossNotices() = default;

  // A field of the status screen (StatusRow codes).
  virtual void UpdateStatus(uint8_t code, const TStatusData& data) = 0;
  // A remark for the system operator's report.
  virtual void AddSysopReport(const std::string& text) = 0;
  // A problem caused by a link, to be mailed to its sysop (SayErrCode).
  virtual void SayErr(const TNodeAddr& addr, int16_t code, const std::string& text) = 0;
  // A log line of a LogKind, naming the link and the area when given.
  virtual void WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) = 0;
  // A file or directory was written: it must reach the disk before the
  // packet in hand is erased.
  virtual void NoteWrittenPath(const std::string& path) = 0;
  // A message of the packet in hand could not be stored where it belongs, so
  // the packet is kept; a cause, when given, is logged when it is set aside.
  virtual void NoteStoreFailure(const std::string& cause) = 0;
  // Before a message is filed in the area: true when a toss killed before
  // its batch was on the disk filed it there already, so it is not filed
  // again; otherwise where the area's base stands is kept for the batch, so
  // that a kill from here on finds it the same way. Only a toss that keeps
  // such a record knows: false by default.
  virtual bool FiledBefore(TArea& area, TMemMsg& msg) {
    (void)area;
    (void)msg;
    return false;
  }
};
