// The program base's side of the outbound: names for a node, flow files
// and, for FrontDoor-style mailers, the file-attach netmail of an archive.
#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/config/language_table.h"
#include "shared/config/outbound_names.h"
#include "shared/config/program_base.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/znstring.h"

// The zone of the first AKA, or 0 with no AKAs. OutboundFileName uses it as the home zone: with
// main zone 2, zone 2 targets land in out/ and zone 1 targets in out.001/.
uint16_t TProgramBase::MainZone() const { return AkaList.empty() ? 0 : AkaList[0].Zone; }

std::string TProgramBase::OutboundName(const TNodeAddr& Addr, const std::string& Ext,
                                       bool MakeDirs) {
  return OutboundFileName(OutBound, MainZone(), Addr, Ext, MakeDirs);
}

bool TProgramBase::FileContainsText(const std::string& FileName, const std::string& Text) {
  return FloListsFile(FileName, Text);
}

// Refuses a file that does not exist, or a node for which the busy lock cannot be had. A file
// already named in the flow file counts as success and is not written twice.
bool TProgramBase::WriteFlo(const std::string& FileName, const TNodeAddr& Addr, uint8_t Flavour,
                            uint8_t Action) {
  if (!fileutil::FileExists(FileName)) {
    MessageProc(-1, LangText(123) + " (" + FileName + ")", 4);
    return false;
  }
  // busy stays in scope until WriteFlo returns, so the flow file is only changed while this run
  // holds the node's busy lock.
  TNodeBusyLock busy;
  if (busy.Acquire(OutBound, MainZone(), Addr) != 0) {
    MessageProc(0, "Node " + znstring::ADDRTOADDRSTR(Addr) + " ist online", 2);
    return false;
  }
  const std::string flo = OutboundName(Addr, FloExtension(Flavour), true);
  std::string line = FileName;
  // Truncate adds a leading '#' and Delete a leading '^'. The duplicate check below still looks
  // for the bare FileName.
  if (Action == FloAction::Truncate) line.insert(0, "#");
  if (Action == FloAction::Delete) line.insert(0, "^");

  std::string before;
  const bool exists = platform::ReadWholeFile(flo, before) == 0;
  if (exists && FloListsFile(flo, FileName)) return true;
  // If the flow file ends without a newline, the entry starts with one, so the old last line and
  // the new entry stay separate lines: "a.pkt" then becomes "a.pkt\n#b.mo0\n".
  if (!before.empty() && before.back() != '\n') line.insert(0, "\n");
  platform::File file;
  if (file.Open(flo, platform::OpenMode::kAppend) != 0 || file.Write(line + "\n") != 0 ||
      file.Sync() != 0) {
    MessageProc(-1, "kein *.FLO File generiert " + FileName, 1);
    return false;
  }
  return true;
}

bool TProgramBase::ArcmailNotice(const std::string& FileName, const std::string& ToName,
                                 const TNodeAddr& Dest, const TNodeAddr& Orig, uint8_t Flavour) {
  // The netmail base is opened only on the first call and kept in NetmailBase for later notices.
  if (!NetmailBase) NetmailBase = OpenMsgBase(NetmailBaseTyp, NetmailPath, 0);
  if (!NetmailBase) {
    MessageProc(-1, "Error: Netmailfolder open error, ARCmail nicht geschrieben " + FileName, 4);
    return false;
  }
  NetmailBase->SetDefaultZone(DefaultZone);
  if (!fileutil::FileExists(FileName)) {
    MessageProc(-1, LangText(123) + " (" + FileName + ")", 4);
    return false;
  }
  TMemMsg msg(MsgBufSize);
  msg.Clear(MsgType::Netmail);
  msg.SetFrom("ARCmail");
  // Names shorter than two characters, including an empty one, are replaced by "Sysop".
  msg.SetTo(ToName.size() > 1 ? ToName : "Sysop");
  msg.SetDest(Dest);
  msg.SetOrig(Orig);
  msg.SetSubject(FileName);
  msg.SetMsgId(MsgIdSerials);
  msg.SetIntl();
  msg.SetKludge("TID:", ProgName + " v" + ProgVersion);
  msg.SetKludge("FLAGS", "TFS XMA");
  // TruncFile is requested here, but a stored *.MSG keeps it only in the "FLAGS TFS" kludge above.
  TMsgAttr attr = MsgAttr::Local | MsgAttr::Private | MsgAttr::KillSent | MsgAttr::FileAttach |
                  MsgAttr::TruncFile;
  // Only Hold, Direct and Crash add a bit. Any other flavour value, such as 0, leaves the message
  // normal.
  if (Flavour == Flavour::Hold) attr |= MsgAttr::Hold;
  if (Flavour == Flavour::Direct) attr |= MsgAttr::Direct;
  if (Flavour == Flavour::Crash) attr |= MsgAttr::Crash;
  msg.SetAttr(attr, true);
  return NetmailBase->AppendMsg(msg) == 0;
}
