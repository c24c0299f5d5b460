/*
 * Adapts the mail engine to the toss engine. TEngineToss copies the engine's paths, settings,
 * lists and counters into the toss when it is built. It then routes the toss's reports, log lines,
 * status updates, error notifications and link-packet calls back to the engine. GiveBack copies
 * the counters and toss times back. RunTossTask builds one adapter per task, runs the task chosen
 * by its bit and hands the counters back afterwards. RunRelink builds its own adapter the same
 * way.
 */
#include "shared/engine/toss_task_bridge.h"

#include "shared/engine/mail_engine.h"
#include "shared/engine/toss_engine.h"
#include "shared/config/group_record.h"
#include "shared/config/uplink.h"
#include "shared/engine/mailer_semaphores.h"
#include "support/znlib/znstring.h"

namespace {

class TEngineToss : public TTossEngine {
 public:
  // The area and link lists are lent as raw pointers and stay owned by the engine, so an adapter
  // must not outlive the engine it was built from.
  explicit TEngineToss(TMailEngine& engine) : e(engine) {
    InBound = e.InBound;
    UnSecInBound = e.UnSecInBound;
    LocalInbound = e.LocalInbound;
    TmpInbound = e.TmpInbound;
    OutBound = e.OutBound;
    TmpOutBound = e.TmpOutBound;
    WorkPath = e.WorkPath;
    HomeDir = e.HomeDir;
    ImportLog = e.ImportLog;
    ProcessorFlags = e.ProcessorFlags;
    DupeDays = e.DupeDays;
    MaxTime = e.MaxTime;
    MaxFilesOpen = e.MaxFilesOpen;
    DefaultZone = e.DefaultZone;
    MinDiskSpace = e.MinDiskSpace;
    DupeMaxSaveDays = e.DupeMaxSaveDays;
    DupeMaxSaveMsgs = e.DupeMaxSaveMsgs;
    AkaList = e.AkaList;
    AreaList = e.AreaList.get();
    LinkList = e.LinkList.get();
    NetmailBase = e.NetmailFolder();
    Exported = e.Exported;
    Imported = e.Imported;
    Dupes = e.Dupes;
    Netmails = e.Netmails;
    Bad = e.Bad;
    Aborted = e.Aborted;
    RunStart = e.RunStart;
  }

  // Only counters and toss times go back; settings the toss changes on its own copy never reach
  // the engine.
  void GiveBack() {
    e.Exported = Exported;
    e.Imported = Imported;
    e.Dupes = Dupes;
    e.Netmails = Netmails;
    e.Bad = Bad;
    e.Aborted = Aborted;
    e.TossStart = TossStart;
    e.TossEnd = TossEnd;
  }

  void SayErr(const TNodeAddr& addr, int code, const std::string& text) override {
    e.SayErr(addr, static_cast<int16_t>(code), text);
  }
  void AddSysopReport(const std::string& text) override {
    // An empty text is dropped here, so it never reaches the engine's report.
    if (!text.empty()) e.AddSysopReport(text);
  }
  void UpdateStatus(int code, const std::string& data) override {
    e.UpdateStatus(static_cast<uint8_t>(code), data);
  }
  void WriteLog(uint16_t kind, const TLink* link, const TArea* area, const std::string& text) override {
    GiveBack();  // the statistics line prints the engine's counters
    e.WriteLog(kind, link, area, text);
  }
  int CloseLinkPackets(const TLink* except, int max) override { return e.CloseLinkPackets(except, max); }
  // Forwarding counts into the engine; the toss keeps its own count of the
  // run and hands it back at the end.
  void ExportToLinks(TArea* area, TMemMsg* msg, TLink* fromLink) override {
    // The delta, not the engine's total, is added. For example, if e.Exported goes from 10 to 13,
    // the toss's own count grows by 3.
    const uint32_t before = e.Exported;
    e.ExportToLinks(area, msg, fromLink);
    Exported += e.Exported - before;
    if (e.Aborted) Aborted = true;
  }
  // Closing a link packet puts what it holds on the disk; the next message
  // reopens and extends it.
  void SyncLinkPackets() override { e.CloseLinkPackets(nullptr, 0); }
  void SetJob(uint32_t bits) override { e.SetJob(bits); }

  // The program base's groups, uplinks and aliases, as the toss sees them.
  std::vector<TossGroup> ReadGroups() override {
    std::vector<TossGroup> groups;
    // The groups are read on first use; if the list is still missing after the read, the toss gets
    // no groups.
    if (!e.GroupList) e.ReadGroupIni();
    if (!e.GroupList) return groups;
    for (int32_t i = 0; i < e.GroupList->Count(); ++i) {
      const GroupRecord& g = *e.GroupList->At(i);
      groups.push_back({g.Letter, g.Desc, g.AreaBaseTyp, g.AreaPath, g.StartArea, g.UpLink});
    }
    return groups;
  }
  std::vector<TossUplink> ReadUplinks() override {
    std::vector<TossUplink> uplinks;
    if (!e.UplinkList) e.ReadUplinkIni();
    if (!e.UplinkList) return uplinks;
    for (const auto& u : *e.UplinkList) {
      const UplinkRecord& r = u->Rec;
      uplinks.push_back({r.Zone, r.Aka, r.Group, r.Mgr, r.EchoListFile, r.ReadLevel, r.WriteLevel,
                         r.AreaMaxMsgs, r.AreaDaysOld});
    }
    return uplinks;
  }
  bool FindAlias(const std::string& name, std::string& areaTag) override {
    // A count of zero triggers a read of the alias file. Indexes run from 1 to the count, and only
    // the searched name is upcased before comparing.
    if (e.AliasCount() == 0) e.ReadAliasCfg();
    for (int i = 1; i <= e.AliasCount(); ++i) {
      if (e.GetAliasName(i) == znstring::STUPCASE(name)) {
        areaTag = e.GetAliasArea(i);
        return true;
      }
    }
    return false;
  }
  bool MailboxUserOnline() override { return ::MailboxUserOnline(e); }

 private:
  TMailEngine& e;
};

}  // namespace

void RunTossTask(TMailEngine& engine, uint32_t task) {
  TEngineToss toss(engine);
  switch (task) {
    // Only this task sets BatchSyncsLinkPackets, and it clears it again right after Toss returns.
    case TaskBit::Toss: {
      // The toss syncs the outbound with each batch before erasing its
      // packets; the link packets it closes on the way need no fsync each.
      engine.BatchSyncsLinkPackets = true;
      toss.Toss();
      engine.BatchSyncsLinkPackets = false;
      break;
    }
    case TaskBit::TossII: toss.TossII(); break;
    case TaskBit::Bad: toss.RetossBadArea(); break;
    // Any bit other than the three handled ones writes the import list.
    default: toss.WriteImportLog(); break;
  }
  // Runs after every branch, so the engine sees the task's counters even for the import list.
  toss.GiveBack();
}

bool RunRelink(TMailEngine& engine, bool onlyUplinked) {
  TEngineToss toss(engine);
  return toss.Relink(onlyUplinked);
}
