#pragma once
// TLink: one system that exchanges mail with this node. It carries its stored
// LinkRecord and, while the mail processor runs, its outbound packet and the
// counters of the run. The program base's link list owns every TLink; areas
// only refer to them.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "shared/config/link_record.h"

class TIniFile;
class TMemMsg;
class TMsgBase;
class TMsgIdSerials;
class TOpenFileBudget;
class TPktBase;
struct LinkArcmailOut;
struct LinkPacketOut;

// Whether Key (any case) is one of the option keys of a link's text store
// ("Passive", "CheckPktPWD", ...).
bool IsLinkFlagKey(const std::string& Key);

class TLink {
 public:
  // A zero record, active, no packet, SeenByMark set.
  TLink();
  virtual ~TLink();
  TLink(const TLink&) = delete;
  TLink& operator=(const TLink&) = delete;

  LinkRecord Rec;
  bool Modified = false;
  // Closed outbound packets waiting to be packed into ARCmail.
  std::vector<std::string> PacketList;
  // The current outbound packet file; '' when a new one must be created.
  std::string PacketName;
  // The open outbound packet; null while it is closed.
  std::unique_ptr<TPktBase> Packet;
  // Where a packet ended when this run closed it (TPktBase::ClosedEnd,
  // ClosedSize; -1 when not known), so reopening or packing it need not
  // read it through: every packet the link's packets were closed in, by
  // path, full ones too.
  struct TClosedPacket {
    int64_t end = -1, size = -1;
  };
  std::map<std::string, TClosedPacket> ClosedPackets;
  // Whether the message being forwarded goes to this link (set by the
  // area's AddSeenBys).
  bool SeenByMark = true;
  // Counters of the run: duplicates received, bytes and messages written to
  // the link's packets.
  uint32_t Dupes = 0;
  uint32_t Bytes = 0;
  uint32_t Msgs = 0;

  virtual std::string GetSysop() const { return Rec.Sysop; }

  // The compiled store image. Store first folds the bytes of the run into
  // FlowKb (whole kilobytes; the rest is dropped with Bytes).
  virtual void Store(bytes::Writer& w);
  virtual void Load(bytes::Reader& r);
  // The text store: one section named by the address. ReadIni is false when
  // an option key holds no switch value (reported with file and line).
  virtual void WriteIni(TIniFile& ini);
  virtual bool ReadIni(const std::string& section, TIniFile& ini);

  virtual bool TestFlag(uint32_t mask) const { return (Rec.LinkFlags & mask) != 0; }
  virtual void SetFlag(uint32_t mask, bool on);
  // Whether the link may use one of the group letters in groups.
  virtual bool InGroup(const std::string& groups) const;

  virtual void SetArcmailStatus(uint8_t status);
  virtual void SetNetmailStatus(uint8_t status);
  // The nibble; with a message, its Hold, Direct and Crash attributes are
  // set or cleared to match.
  virtual uint8_t ArcmailStatus(TMemMsg* msg = nullptr) const;
  virtual uint8_t NetmailStatus(TMemMsg* msg = nullptr) const;

  // Outbound packet and ARCmail (link_packet.cpp, link_arcmail.cpp). What
  // is handed in (link_outbound.h) gives the outbound, the limits and the
  // mailer style, frees file handles, runs the archiver and writes log
  // lines.
  // Appends the message to the link's outbound packet; a null message closes
  // the packet. A pathAddr with a zone is added to an echomail's PATH; the
  // packet copy of an echomail carries the link's addresses, the message
  // keeps its own. False when the message was meant for the link but is not
  // in its packet (no packet could be made, or the write failed: an error
  // line names the link and the packet); only written messages are counted.
  // While the toss writes in batches (LinkPacketOut::Batched), a message
  // taken may still be lost when the buffer goes to the file, this call's
  // or a later one: FlushPacket gives such messages back.
  virtual bool WritePacketMsg(TMemMsg* msg, const TNodeAddr& pathAddr, const LinkPacketOut& out);
  // Closes the open packet (PacketName is kept, so the next message extends
  // it); false when none was open. sync: the packet reaches the disk now;
  // false while the caller syncs the outbound itself
  // (LinkPacketOut::Batched).
  virtual bool ClosePacket(bool sync);
  // Messages that were handed to the link's packet while the toss writes
  // in batches and then lost, because a write, flush or close of the packet
  // failed (reported with the link and the packet): the packet is cut back
  // behind the last message that reached its file whole, and the link's
  // counters no longer count them. fromMark is the smallest ForwardMark of
  // them; -1 when none was lost, or when one came without a mark; marks
  // holds the ForwardMark of each.
  struct Loss {
    int64_t fromMark = -1;
    uint32_t msgs = 0;
    std::vector<int64_t> marks;
    void Add(const Loss& other);
  };
  // Hands the messages waiting in the packet's buffer to its file; gives
  // what was lost since the last FlushPacket (this flush included).
  virtual Loss FlushPacket();
  // Adds to marks the ForwardMark of each message FlushPacket may still give
  // back: those not known to be in the packet's file yet and those lost
  // since the last FlushPacket.
  void AddUnsettledMarks(std::set<int64_t>& marks) const;
  // The name of today's bundle for the link ("6D05F002.MO0").
  virtual std::string ArcmailName();
  // The bundle in dir to pack into: isNew when it must be created (and
  // attached), else it exists and may be extended; '' when no name is free.
  virtual std::string NextArcmailName(const std::string& dir, bool& isNew, const LinkArcmailOut& out);
  // Whether the existing bundle may be extended: attached for the mailer,
  // not empty, not full, of the link's archive type.
  virtual bool CheckArcmailBundle(const std::string& name, const LinkArcmailOut& out);
  // Whether the bundle is handed to the mailer: listed in the link's flow
  // file (Binkley style) or announced by a file-attach netmail.
  bool BundleAttached(const std::string& name, const LinkArcmailOut& out);
  // Whether the link's flow file lists the bundle.
  virtual bool BundleInFlo(const std::string& name, const LinkArcmailOut& out);
  // Whether an unsent file-attach netmail from "ARCmail" in the netmail
  // folder announces the bundle; false without a folder.
  virtual bool FindArcmailAttach(const std::string& name, TMsgBase* netmailFolder);
  // The directory for the link's bundles, ending in '/'.
  virtual std::string OutboundDir(const LinkArcmailOut& out);
  // Packs the waiting packets (PacketList) into the link's bundle in dir and
  // attaches a new bundle for the mailer. True when the packets went into
  // the bundle; false when nothing was packed (reported when it failed).
  virtual bool PackArcmail(const std::string& dir, const LinkArcmailOut& out);

  // Writes a netmail from this system to the link into the netmail folder:
  // to-name the sysop (else "Sysop") when to is empty, from-name the program
  // name when from is empty, text as its one line. False when there is no
  // netmail folder or the message was not written. Its MSGID comes from
  // serials.
  virtual bool SendNetmail(const std::string& from, const std::string& to,
                           const std::string& subject, const std::string& text,
                           TMsgBase* netmailFolder, TMsgIdSerials& serials);

 private:
  void FoldBytesIntoFlowKb();
  // Hands what waits to the packet's file; messages lost there are
  // reported and go into lost_.
  void FlushBuffered();
  // With nothing waiting in the packet any more, the messages handed to it
  // are in its file or lost (the last ones): the lost ones leave the
  // counters and go into lost_. Gives their number.
  uint32_t SettleWaiting();
  void ReportWriteFailure() const;

  // The messages handed to the open packet since it last had all in its
  // file, counted already: their ForwardMark and text bytes.
  struct Waiting {
    int64_t mark;
    uint32_t bytes;
  };
  std::vector<Waiting> waiting_;
  // The packet's FlushedMsgCount when the first of them was handed in.
  int64_t flushedBefore_ = 0;
  Loss lost_;
  // The budget the open packet holds its file in; null while none is open.
  TOpenFileBudget* fileHeldIn_ = nullptr;
};
