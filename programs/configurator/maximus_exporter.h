#pragma once
// The areas for Maximus 3.0: not its own files but a control file
// "TXRMAREA.CTL" in the mailbox directory with one block per Squish or
// *.MSG area, in the order of the area list, which the sysop includes in
// the Maximus area control file:
//
//   (empty line)
//   MsgArea 12
//        ACS   TXRLevel10
//        Desc  description, or the tag
//        Style Squish Echo Pub Realname      (*.MSG; Net Pvt Realname, Local Pub Pvt)
//        Tag   TAG                           (echomail only)
//        Path /fido/squish/tag               (*.MSG: "Path  " + the folder)
//        Renum Max 500                       (when MaxMsgs > 0)
//        Renum Days 30                       (when DaysOld > 0)
//        Origin 2:240/100 . origin line      (when the area has an own address)
//   End MsgArea
//
// Lines end in CR LF.
#include <string>

#include "programs/configurator/mailbox_exporter.h"

class TMaximusExporter : public TMailboxExporter {
 public:
  explicit TMaximusExporter(const std::string& dir);

  bool AcceptArea(const TArea* area) override;
  bool ReadBoard(uint32_t) override { return false; }
  bool WriteBoard(uint32_t n) override;
  void ClearBoard(uint32_t) override {}
  void SetName(const TArea& area) override { pending_ = &area; }

 protected:
  int Commit() override;

 private:
  const TArea* pending_ = nullptr;
  std::string text_;
};

// The block of one area, each line ended by CR LF.
std::string MaximusAreaBlock(const TArea& area);
