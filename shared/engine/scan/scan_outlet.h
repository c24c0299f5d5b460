#pragma once
// What the scan for local messages needs of the run: the area bases opened
// within the open-file budget, the links' packets and the netmail folder
// its exports go to, the marks that wait for those to be on the disk, and
// the report for the system operator. The engine is the real one.
#include <memory>
#include <string>

class TArea;
class TMemMsg;
class TMsgBase;
class TScanMarks;

class TScanOutlet {
 public:
  // Sends an echomail to every link of its area that should have it (SEEN-BY
  // and PATH completed); false when a link's packet refused it (reported)
  // and no copy can be held for the link when the batch ends.
  virtual bool SendToLinks(TArea& area, TMemMsg& msg) = 0;
  // The netmail folder, opened when it is not open; null when it cannot be.
  virtual TMsgBase* NetmailFolder() = 0;
  // The copy of a local netmail, its MSGID set, is about to go into the
  // netmail folder.
  virtual void CopyingNetmail(TMsgBase& folder, TMemMsg& copy) = 0;
  // Files written, to go to the disk before their messages are marked.
  virtual void NoteWritten(const std::string& path) = 0;
  // The area's base, opened for scanning; null when it has none or it cannot
  // be opened. The caller counts it in the open-file count.
  virtual std::unique_ptr<TMsgBase> OpenAreaBase(TArea& area) = 0;
  // Closes the links' open outbound packets.
  virtual void CloseLinkPackets() = 0;
  // The marks of one base's walk (scan_marks.h), holding at most
  // handleRoom of its files open.
  virtual std::unique_ptr<TScanMarks> NewMarks(std::size_t handleRoom) = 0;
  // Marks whose walk has ended (TScanMarks::EndWalk), their last file marks
  // still being made: the run finishes them (TScanMarks::Finish) before it
  // next reads or writes a message base, and before it ends.
  virtual void MarkOn(std::unique_ptr<TScanMarks> marks) = 0;
  // The area of a tag, any case; null when there is none.
  virtual TArea* AreaOfTag(const std::string& tag) = 0;
  // A remark for the sysop report.
  virtual void Report(const std::string& text) = 0;

 protected:
  ~TScanOutlet() = default;
};
