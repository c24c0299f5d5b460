/*
 * Reads another mail processor's four fixed-layout configuration files from one directory and
 * copies their settings into the shared import target. Run reads the system, group, node and area
 * files in that order. Links therefore exist before the area records look them up to connect them.
 * Run then writes the settings and group files, and saves the link and area stores only when they
 * are marked changed. A reader whose file cannot be opened returns and leaves its part as it was.
 * Fields are taken by byte offset with TextAt, ByteAt, WordAt and AddrAt, and foreign path text
 * goes through the Foreign* helpers.
 */
#include "programs/installer/imail_importer.h"

#include "programs/installer/foreign_path.h"
#include "programs/installer/import_job.h"
#include "programs/installer/import_target.h"
#include "programs/installer/mailbox_config_reader.h"
#include "programs/installer/record_file.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/area_tag.h"
#include "shared/config/group_record.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/mailer_types.h"
#include "shared/config/main_config.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// Record lengths of the four files; each reader consumes whole records of exactly these sizes, so
// a wrong value shifts every later record.
constexpr size_t kSystemSize = 6002;
constexpr size_t kGroupSize = 181;
constexpr size_t kGroupLetters = 26;
constexpr size_t kNodeSize = 195;
constexpr size_t kAreaSize = 2194;
// Connected-node slots per area record, 9 bytes apart from offset 394.
constexpr size_t kNodeEntries = 200;
// Longest directory kept; the text fields themselves span 80 bytes.
constexpr size_t kPathCapacity = 79;

// An 80-byte text field made into a directory of at most capacity characters; the test shows
// "/im/net" coming back as "/im/net/".
std::string DirField(const std::string& rec, size_t offset, size_t capacity = kPathCapacity) {
  return ForeignDir(TextAt(rec, offset, 80), capacity);
}

}  // namespace

// Only the low four bits choose the type, because the area file keeps the area kind in the high
// four: 0x84 gives JAM and 0x93 gives Hudson. Codes 0 and 5 to 15 fall to passthrough.
MsgBaseType ImailBaseType(uint8_t code) {
  switch (code & 0x0F) {
    case 1: return MsgBaseType::FidoMsg;
    case 2: return MsgBaseType::Squish;
    case 3: return MsgBaseType::Hudson;
    case 4: return MsgBaseType::Jam;
    default: return MsgBaseType::Passthrough;
  }
}

void TImailImporter::Run() {
  ImportSystem();
  ImportGroups();
  ImportNodes();
  ImportAreas();
  // Settings and groups are written on every run, even when their files were missing; the two
  // stores are saved only when a reader marked them.
  Config.WriteSettings();
  Config.WriteGroups();
  Config.SaveAreasIfChanged();
  Config.SaveLinksIfChanged();
}

void TImailImporter::ImportSystem() {
  std::string s;
  // A nonzero result means the single record could not be read (the test's 6001-byte file is
  // reported); nothing is taken then.
  if (ReadFirstRecord(Dir + "imail.cf", kSystemSize, s) != 0) return;
  // Bytes 4 and 1 at offsets 2 and 3 mark the one layout read here; any other version changes
  // nothing.
  if (ByteAt(s, 2) != 4 || ByteAt(s, 3) != 1) return;
  TMainConfig& c = Config.Settings;
  // Sixteen 8-byte address slots from offset 41, the second at 57. A slot with zone 0 is empty and
  // is skipped.
  for (size_t i = 0; i < 16; ++i) {
    const TNodeAddr addr = AddrAt(s, 41 + 8 * i);
    if (addr.Zone != 0) AddAka(c.AkaList, addr);
  }
  // Netmail alone may be 255 characters long; the other directories are cut to 79.
  c.NetmailPath = DirField(s, 2371, 255);
  c.NetmailBaseTyp = MsgBaseType::FidoMsg;
  c.OutBound = DirField(s, 2611);
  c.UnSecInBound = DirField(s, 2851);
  // A file, not a directory, so no '/' is appended: "\im\toss.log" becomes "/im/toss.log".
  c.EchoTossLog = ForeignFile(TextAt(s, 2931, 80), 255);
  c.SemaphorePath = DirField(s, 3091);

  const uint8_t options = ByteAt(s, 3451);
  // Kill0ByteNM is only ever switched on, while Multiline is set either way from bit 0x20.
  if (options & 0x02) Config.Settings.SetFlag(ProcessorFlag::Kill0ByteNM, true);
  Config.Settings.SetFlag(ProcessorFlag::Multiline, options & 0x20);
  // Bit 0x02 clears KillAreaMgrMsg; without it the flag keeps its current value.
  if (ByteAt(s, 3452) & 0x02) Config.Settings.SetMgrFlag(AreaMgrFlag::KillAreaMgrMsg, false);
  // The limits are stored in KB: 200 becomes 200000.
  c.MaxZipSize = WordAt(s, 3462) * 1000;
  c.MaxPktSize = WordAt(s, 3466) * 1000;
  // Mailer codes 0, 1 and 2; any other value keeps the mailer already set.
  switch (ByteAt(s, 3470)) {
    case 0: c.MailerType = MailerKind::Frontdoor; break;
    case 1: c.MailerType = MailerKind::Binkley; break;
    case 2: c.MailerType = MailerKind::InterMail; break;
    default: break;
  }
  c.HoldDays = ByteAt(s, 3485);
  // Imail names the JAM log file; this system keeps the directory it lies in.
  c.JamLog = ForeignDirOfFile(TextAt(s, 5310, 80), kPathCapacity);
}

void TImailImporter::ImportGroups() {
  TRecordFile file;
  if (!file.Open(Dir + "imail.gr")) return;
  std::string rec;
  // The record index is the group letter: record 0 is A, record 25 is Z.
  for (size_t i = 0; file.Next(kGroupSize, rec); ++i) {
    // Groups are letters A to Z here; a further record has no letter to go to.
    if (i >= kGroupLetters) {
      MessageProc(-1, Dir + "imail.gr: mehr als 26 Gruppen, der Rest nicht übernommen", 4);
      return;
    }
    const char letter = static_cast<char>('A' + i);
    // Looking the letter up first lets a rerun update the same group. Fields not set below, such
    // as StartArea, survive.
    GroupRecord* group = Config.Groups.Find(letter);
    if (!group) {
      GroupRecord fresh;
      fresh.Letter = letter;
      Config.Groups.Insert(fresh);
      // The lookup is repeated after Insert so that the fields below are set through the list's
      // own entry.
      group = Config.Groups.Find(letter);
    }
    group->Desc = TextAt(rec, 0, 27);
    group->AreaBaseTyp = ImailBaseType(ByteAt(rec, 27));
    group->AreaPath = ForeignDir(TextAt(rec, 28, 80), kGroupAreaPathSize);
  }
  // Reports a partial record left at the end of the file.
  file.ReportIfCut();
}

void TImailImporter::ImportNodes() {
  TRecordFile file;
  if (!file.Open(Dir + "imail.nd")) return;
  // Marked as soon as the file opens, so the link store is saved even when the file holds no whole
  // record.
  Config.Links.Modified = true;
  std::string rec;
  while (file.Next(kNodeSize, rec)) {
    const TNodeAddr addr = AddrAt(rec, 0);
    // Reuses the link of that address, so a second import updates instead of adding a duplicate.
    TLink* link = &FindOrAddLink(Config, addr);
    LinkRecord& r = link->Rec;
    // Each text is cut to the size of its link field.
    r.Sysop = TextAt(rec, 8, 37).substr(0, kLinkSysopSize);
    r.MgrPwd = TextAt(rec, 46, 21).substr(0, kLinkMgrPwdSize);
    r.Group = TextAt(rec, 69, 26).substr(0, kLinkGroupSize);
    const uint8_t options = ByteAt(rec, 98);
    if (options & 0x10) link->SetFlag(LinkFlag::AutoConnect, true);
    // Bit 0x20 turns on both AutoCreate and NewAreaInfo. None of the option bits ever clears a
    // flag.
    if (options & 0x20) {
      link->SetFlag(LinkFlag::AutoCreate, true);
      link->SetFlag(LinkFlag::NewAreaInfo, true);
    }
    if (options & 0x80) link->SetFlag(LinkFlag::Notify, true);
    r.PktPwd = TextAt(rec, 103, 9);
    // Reads messages sent (u32 at 137) and then bytes sent (i32 at 141) in sequence. Bytes become
    // KB by integer division: 5096 gives 4.
    bytes::Reader counters(rec);
    counters.seek(137);
    r.Flow = counters.u32();
    r.FlowKb = static_cast<uint32_t>(counters.i32() / 1024);
    r.Level = WordAt(rec, 150);
    link->Modified = true;
  }
  file.ReportIfCut();
}

void TImailImporter::ImportAreas() {
  TRecordFile file;
  if (!file.Open(Dir + "imail.ar")) return;
  Config.Areas.Modified = true;
  std::string rec;
  while (file.Next(kAreaSize, rec)) {
    // Tags are stored in upper case, so "im.echo" is found and kept as "IM.ECHO".
    const std::string tag = znstring::STUPCASE(TextAt(rec, 0, 51));
    // A rejected tag is reported and its whole record is dropped.
    if (!IsAcceptableAreaTag(tag)) {
      MessageProc(-1, "Areaname \"" + tag + "\" nicht zulässig, übersprungen", 4);
      continue;
    }
    TArea* area = Config.FindArea(tag);
    if (!area) {
      auto fresh = std::make_unique<TArea>();
      fresh->Rec.Tag = tag.substr(0, kAreaTagSize);
      // The raw pointer is taken before the move; the object stays where it is, now owned by the
      // list.
      area = fresh.get();
      Config.Areas.Insert(std::move(fresh));
    }
    AreaRecord& r = area->Rec;
    r.Desc = TextAt(rec, 51, 60);
    r.Origin = TextAt(rec, 112, 64).substr(0, kAreaOriginSize);
    r.Group = static_cast<char>(ByteAt(rec, 176));
    const uint8_t kind = ByteAt(rec, 194);
    r.BaseTyp = ImailBaseType(kind);
    // The high four bits give the kind: 0x80 is echomail, 0x90 local and 0xA0 netmail. Other
    // values keep the current kind.
    switch (kind & 0xF0) {
      case 0x80: r.Typ = AreaKind::Echomail; break;
      case 0x90: r.Typ = AreaKind::Local; break;
      case 0xA0: r.Typ = AreaKind::Netmail; break;
      default: break;
    }
    r.Nr = ByteAt(rec, 195);
    // The path form depends on the base type; for JAM the test expects "/im/jam/echo" with no
    // trailing '/'.
    r.Path = ForeignBasePath(TextAt(rec, 196, 80), r.BaseTyp.Type(), kPathCapacity);
    const uint8_t options = ByteAt(rec, 276);
    // Passive is set both ways: a clear bit 0x01 makes the area passive.
    area->SetFlag(AreaFlag::Passive, !(options & 0x01));
    // KillSeenBy is switched on when bit 0x10 is clear; it is never switched off here.
    if (!(options & 0x10)) area->SetFlag(AreaFlag::KillSeenBy, true);
    if (options & 0x80) area->SetFlag(AreaFlag::Mandatory, true);
    r.AgeExtra = ByteAt(rec, 280);
    r.MaxMsgs = WordAt(rec, 281);
    r.ReadLevel = WordAt(rec, 360);
    r.WriteLevel = WordAt(rec, 362);
    // Each slot holds an address and one byte. Only addresses that match an already imported link
    // are connected, so a slot naming 2:240/999 with no link is ignored.
    for (size_t i = 0; i < kNodeEntries; ++i) {
      if (TLink* link = Config.FindLink(AddrAt(rec, 394 + 9 * i)))
        area->Connect(link, &Config.Links);
    }
    area->Modified = true;
  }
  file.ReportIfCut();
}
