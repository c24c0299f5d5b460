#pragma once
// TTossEngine: the inbound side of the mail engine. It sorts inbound packets
// by trust, checks their headers, tosses every message into the netmail
// folder or its echo area, files bad and duplicate messages, creates areas
// on demand, keeps what cannot be stored in the local buffer packet, and runs
// the TOSS, TOSSII and BAD tasks around that.
//
// Nothing inbound is lost: an inbound packet is erased only after everything
// written from it is on the disk (one syncfs for a batch of packets), and a
// packet from which a message could not be stored, or that could not be read
// to its end, is set aside under a free name instead.
//
// The engine reads the run's settings and lists from its public fields, which
// its owner fills from the program base. What belongs to other parts of the
// mail engine (error notifications, the sysop report, the status screen, the
// log, forwarding to links, link packets, groups and uplinks, aliases) is
// reached through the virtual hooks below; their defaults do what a run
// without those parts needs.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/engine/exit_level.h"
#include "shared/engine/task_bits.h"
#include "support/znlib/nodeaddr.h"

class TMemMsg;
class TMsgBase;
class TPktBase;

// Trust classes of inbound packets.
namespace PktClass {
inline constexpr int Local = 1;
inline constexpr int Secure = 0;
inline constexpr int Insecure = -1;
}  // namespace PktClass

// Results of CheckPktHeader.
namespace PktCheck {
inline constexpr int Accepted = 0;
inline constexpr int WrongPassword = 1;
inline constexpr int UnknownSender = 9;
inline constexpr int NotForUs = 10;
}  // namespace PktCheck

// Results of DupeCheck.
namespace DupeKind {
inline constexpr int New = 0;
inline constexpr int ByPath = 1;
inline constexpr int ByChecksum = 2;
}  // namespace DupeKind

// Kinds of log line the toss writes.
namespace TossLog {
inline constexpr uint16_t Statistik = 4;
inline constexpr uint16_t Befehl = 6;
inline constexpr uint16_t PktPwdError = 7;
inline constexpr uint16_t PktDestErr = 15;
inline constexpr uint16_t PktOrigErr = 16;
inline constexpr uint16_t Duper = 19;
inline constexpr uint16_t Comment = 99;
inline constexpr uint16_t Error = 100;
}  // namespace TossLog

// Error-notification codes the toss sends to links.
namespace SayErrCode {
inline constexpr int PktPwdErr = 1;
inline constexpr int AreaCreate = 3;
inline constexpr int EchoAkaErr = 5;
inline constexpr int SendDupes = 6;
inline constexpr int PktOrigAka = 9;
inline constexpr int PktDestAka = 10;
inline constexpr int TextAfterEom = 11;
}  // namespace SayErrCode

// The settings of a message group that new areas take.
struct TossGroup {
  char Letter = 0;
  std::string Name;
  char AreaBaseTyp = 0;
  std::string AreaPath;  // ends in '/' or is empty
  uint16_t StartArea = 0;
  TNodeAddr UpLink{};
};

// An uplink record: where areas are ordered and which settings they get.
struct TossUplink {
  uint16_t Zone = 0;
  TNodeAddr Aka{};
  char Group = 0;
  std::string Mgr;
  std::string EchoListFile;
  uint16_t ReadLevel = 0;
  uint16_t WriteLevel = 0;
  uint16_t AreaMaxMsgs = 0;
  uint16_t AreaDaysOld = 0;
};

class TTossEngine {
 public:
  TTossEngine();
  virtual ~TTossEngine();
  TTossEngine(const TTossEngine&) = delete;
  TTossEngine& operator=(const TTossEngine&) = delete;

  // Settings of the run; directories end in '/'.
  std::string InBound, UnSecInBound, LocalInbound, TmpInbound, OutBound, TmpOutBound;
  std::string WorkPath, HomeDir, ImportLog;
  std::string SysopName;  // sender of the relink requests
  uint32_t ProcessorFlags = 0;
  uint16_t DupeDays = 0;
  uint16_t MaxTime = 0;  // minutes, 0: no limit
  uint16_t MaxFilesOpen = 20;
  uint16_t DefaultZone = 0;
  int32_t MinDiskSpace = 0;  // kilobytes
  int32_t DupeMaxSaveDays = 0, DupeMaxSaveMsgs = 0;
  std::vector<TNodeAddr> AkaList;  // the first is the main address
  // Owned by the program base.
  TAreaCollection* AreaList = nullptr;
  TLinkCollection* LinkList = nullptr;
  TMsgBase* NetmailBase = nullptr;

  // Counters and state of the run.
  uint32_t Exported = 0, Imported = 0, Dupes = 0, Netmails = 0, Bad = 0;
  uint32_t TaskMask = 0;
  bool Aborted = false;
  int32_t RunStart = 0, TossStart = 0, TossEnd = 0;
  std::vector<std::string> SysopReport;

  // Tasks.
  void Toss();
  void TossII();
  void RetossBadArea();  // the BAD task
  void WriteImportLog();

  // Packets (packet_sorting.cpp, toss_messages.cpp).
  void TossPktList(std::vector<std::string>* list, int pktClass);
  int CheckPktHeader(TPktBase* pkt, TLink* link);
  void TossPktMessages(std::unique_ptr<TPktBase>& pkt, TLink* link, int pktClass);

  // Netmail (netmail_processing.cpp).
  virtual void ProcessNetmail(TMemMsg* msg, TLink* link, int pktClass);
  virtual void ReturnReceipt(TMemMsg* msg);
  virtual void AliasCopy(TMemMsg* msg, TArea* area);
  virtual void Bounce(TMemMsg* msg, TLink* link);

  // Bad and duplicate messages (bad_and_dupes.cpp).
  virtual bool BadMsgCheck(TMemMsg* msg, TArea*& area, TLink* link);
  virtual int DupeCheck(TArea* area, TMemMsg* msg, TLink* link);
  virtual bool LinkMayWrite(TLink* link, TArea* area);
  virtual void MoveToBad(TMemMsg* msg);
  virtual void MoveToDupe(TMemMsg* msg);
  TArea* BadArea();
  TArea* DupeArea();

  // Areas (area_writing.cpp, area_autocreate.cpp).
  virtual void WriteToArea(TArea* area, TMemMsg* msg);
  virtual void CreateAreaBase(TArea* area);
  TArea* FindAreaByPath(const std::string& path);
  TArea* FindAreaByBoard(uint16_t board);
  virtual std::unique_ptr<TMsgBase> OpenAreaBase(TArea* area);
  virtual TArea* AutoCreateArea(const std::string& tag, TLink* link);
  virtual TArea* ForwardToUplink(const std::string& tag, TLink* link);
  bool FindInAreaList(const std::string& listFile, const std::string& tag, std::string& desc);

  // Local buffer packets (toss_buffer.cpp).
  // Appends to the buffer packet; false when the message could not be kept.
  bool WriteTossBuffer(TMemMsg* msg);
  std::string NewTossBufferName();
  // Closes the buffer packet for now, so what it holds is on the disk.
  void FlushTossBuffer();
  std::unique_ptr<std::vector<std::string>> ListLocalPkts(const std::string& dir);
  bool Relink(bool onlyUplinked);

  // Addresses.
  bool IsOwnAka(const TNodeAddr& addr) const;
  // The own address for a partner: same zone, preferably the same net; the
  // first own address when none shares the zone.
  TNodeAddr FindBestAka(const TNodeAddr& addr) const;
  TArea* FindArea(const std::string& tag) const;
  TLink* FindLink(const TNodeAddr& addr) const;
  bool TestFlag(uint32_t mask) const { return (ProcessorFlags & mask) != 0; }
  // Closes open area bases but the one given (TAreaCollection::CloseBases).
  int CloseAreaBases(const TArea* except, int max);

  // Hooks to the rest of the mail engine.
  // Error notification to a link (keyword by code).
  virtual void SayErr(const TNodeAddr& addr, int code, const std::string& text);
  // A line of the report netmail to the system operator.
  virtual void AddSysopReport(const std::string& text);
  // A counter or name for the status screen.
  virtual void UpdateStatus(int code, const std::string& data);
  // A log line of the given kind.
  virtual void WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text);
  // Forwarding of an accepted echomail to the other links of its area: the
  // one place where the outbound side plugs into the toss.
  virtual void ExportToLinks(TArea* area, TMemMsg* msg, TLink* fromLink);
  // Closes open link packets, at most max handles' worth; returns the handles freed.
  virtual int CloseLinkPackets(const TLink* except, int max);
  // Writes the links' outbound packets to the disk, before inbound packets go.
  virtual void SyncLinkPackets();
  virtual bool MailboxUserOnline();
  virtual void SetJob(uint32_t bits) { TaskMask |= bits; }
  virtual std::vector<TossGroup> ReadGroups();
  virtual std::vector<TossUplink> ReadUplinks();
  // The area tag the alias list gives a name ('' for the netmail folder);
  // false when the name is no alias.
  virtual bool FindAlias(const std::string& name, std::string& areaTag);
  // Whether the message's key was recorded for the area before; records it.
  virtual bool IsDupe(const std::string& areaTag, TMemMsg* msg);

 protected:
  // A message of the packet in hand could not be stored where it belongs:
  // the packet is kept.
  void NoteStoreFailure() { StoreFailed = true; }
  // Makes sure what was written so far reaches the disk and then erases the
  // inbound packets that waited for it.
  void CommitTossedPackets();
  void NoteWrittenPath(const std::string& path);

  std::unique_ptr<TPktBase> TossBuffer;
  // Closed at every packet end so its messages are on the disk; reopened to append.
  bool TossBufferClosed = false;
  TArea* BadAreaCache = nullptr;
  TArea* DupeAreaCache = nullptr;
  bool StoreFailed = false;
  // Tossed inbound packets waiting for their erasure.
  std::vector<std::string> PendingErase;
  // Files and directories written since the last commit.
  std::set<std::string> WrittenPaths;

 private:
  void TossMessagesOf(TPktBase& pkt, TLink* link, int pktClass, bool& stopped);
  int TossEchomail(TMemMsg& msg, TLink* link, int pktClass);
  bool StoreNetmail(TMemMsg& msg);
  void RewriteAttachNames(TMemMsg& msg, int pktClass);
  bool PathDupe(TMemMsg& msg, TLink* link);
  void ConnectAutoLinks(TArea& area);
  bool TimeLimitReached();
  bool DiskSpaceOk(const std::string& dir);
  std::unique_ptr<TLink> MakeLocalSender();
  std::string InboundOfClass(int pktClass) const;
  bool BadArea(TArea* area, TMemMsg& msg);
  std::string NewAreaStem(const std::string& tag) const;
};
