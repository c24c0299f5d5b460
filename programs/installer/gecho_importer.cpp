/*
 * Imports the GEcho mail processor's system, node and area files into the import target. Run calls
 * the three steps in order. Each step opens its own file and returns after reporting when that
 * file can't be opened or read, so one failure doesn't stop the later steps. Areas connect only to
 * links that FindLink returns, so links from the node file must already be imported for an area's
 * exports to connect. Only ImportSystem writes settings; nodes and areas are inserted into the
 * target's collections or updated in place and marked Modified.
 */
#include "programs/installer/gecho_importer.h"

#include <vector>

#include "platform/byte_codec.h"
#include "platform/file.h"
#include "platform/free_memory.h"
#include "programs/installer/console_line.h"
#include "programs/installer/foreign_path.h"
#include "programs/installer/import_target.h"
#include "programs/installer/mailbox_config_reader.h"
#include "programs/installer/mailbox_import.h"
#include "programs/installer/record_file.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/area_tag.h"
#include "shared/config/best_aka.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/mailer_types.h"
#include "shared/config/main_config.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// These are the bytes read from each record. The record sizes in the file headers may be larger,
// and any extra bytes are skipped.
constexpr size_t kSetupSize = 5605;
constexpr size_t kNodeSize = 96;
constexpr size_t kAreaSize = 244;
constexpr size_t kExportEntrySize = 9;
constexpr size_t kIndexEntrySize = 10;
// The most areas the index may hold. A larger index is rejected as a whole.
constexpr size_t kMaxAreas = 6500;
constexpr size_t kPathCapacity = 79;

// Report goes out at level 0 and ReportError at level -1, both through MessageProc.
void Report(const std::string& text) { MessageProc(0, text, 4); }
void ReportError(const std::string& text) { MessageProc(-1, text, 4); }

// A directory field: '' stays '', any other is made a usable directory.
std::string DirField(const std::string& record, size_t offset, size_t capacity = kPathCapacity) {
  // Each directory field in SETUP.GE is 52 bytes. The capacity defaults to 79; netmail passes 255.
  return ForeignDir(TextAt(record, offset, 52), capacity);
}

}  // namespace

void TGEchoImporter::Run() {
  ImportSystem();
  ImportNodes();
  ImportAreas();
}

void TGEchoImporter::ImportSystem() {
  platform::File file;
  if (file.Open(Dir + "SETUP.GE", platform::OpenMode::kRead) != 0) {
    Report("Unable to open SETUP.GE");
    return;
  }
  std::string s;
  if (!ReadAt(file, 0, kSetupSize, s)) {
    Report("Error reading SETUP.GE");
    return;
  }
  if (WordAt(s, 0) != 2) {
    Report("System file revision level mismatch");
    return;
  }
  TMainConfig& c = Config.Settings;
  const uint16_t options = WordAt(s, 2);
  // Several option bits are inverted, so a set bit turns a flag off. For example, options 0x01
  // clears Kill0ByteNM, and 0x100 clear sets ReturnReceipt.
  Config.Settings.SetFlag(ProcessorFlag::ReturnReceipt, !(options & 0x100));
  Config.Settings.SetFlag(ProcessorFlag::Kill0ByteNM, !(options & 0x01));
  Config.Settings.SetFlag(ProcessorFlag::KillDupes, options & 0x200);
  Config.Settings.SetFlag(ProcessorFlag::KillSentNM, !(options & 0x40));
  // With 0x80 set, only KillAreaMgrMsg is cleared and KillAreaMgrReq keeps its current value. With
  // 0x80 clear, both are set.
  if (options & 0x80) {
    Config.Settings.SetMgrFlag(AreaMgrFlag::KillAreaMgrMsg, false);
  } else {
    Config.Settings.SetMgrFlag(AreaMgrFlag::KillAreaMgrReq, true);
    Config.Settings.SetMgrFlag(AreaMgrFlag::KillAreaMgrMsg, true);
  }
  // A zero limit keeps the current value. A limit of 50 KB gives 50000.
  if (const uint16_t limit = WordAt(s, 6)) c.MaxPktSize = limit * 1000;

  c.HMBPath = DirField(s, 612);
  c.NetmailPath = DirField(s, 665, 255);
  c.NetmailBaseTyp = MsgBaseType::FidoMsg;
  c.InBound = DirField(s, 718);
  c.OutBound = DirField(s, 771);
  c.LocalInbound = DirField(s, 3648);
  c.SemaphorePath = DirField(s, 3807);

  // Any other mailer code leaves the mailer type as it was.
  switch (ByteAt(s, 3916)) {
    case 0: c.MailerType = MailerKind::Frontdoor; break;
    case 2: c.MailerType = MailerKind::Binkley; break;
    default: break;
  }
  // A count of 15 or less keeps the current value. A count of 40 is taken.
  if (const uint8_t files = ByteAt(s, 4087); files > 15) c.MaxFilesOpen = files;
  if (const uint16_t limit = WordAt(s, 4088)) c.MaxZipSize = limit * 1000;
  // Unlike the options above, this one both sets and clears the flag.
  Config.Settings.SetFlag(ProcessorFlag::Multiline, WordAt(s, 4092) & 0x200);
  if (ByteAt(s, 5028) == 1) c.MailboxType = MailboxKind::RemoteAccess200;
  // GEcho names the JAM log file; this system keeps the directory it lies in.
  const std::string jamLog = TextAt(s, 5499, 52);
  // An empty name leaves JamLog as it was.
  if (!jamLog.empty()) c.JamLog = ForeignDirOfFile(jamLog, kPathCapacity);
  // Written only when every check above has passed; each early return leaves the settings
  // unwritten.
  Config.WriteSettings();
}

void TGEchoImporter::ImportNodes() {
  platform::File file;
  if (file.Open(Dir + "NODEFILE.GE", platform::OpenMode::kRead) != 0) {
    Report("Unable to open NodeFILE.GE");
    return;
  }
  std::string header;
  if (!ReadAt(file, 0, 4, header)) {
    ReportError("Error reading NODEFILE header");
    return;
  }
  const uint16_t headerSize = WordAt(header, 0), recordSize = WordAt(header, 2);
  // The header must be at least 4 bytes and a record at least 96. Only the first 96 bytes of each
  // record are read.
  if (headerSize < 4 || recordSize < kNodeSize) {
    ReportError("Incompatible NODEFILE record size");
    return;
  }
  const int64_t size = file.Size();
  // Integer division drops a partial record at the end. For example, header 8, records of 100 and
  // a file of 215 bytes give 2 records.
  const int64_t count = size > headerSize ? (size - headerSize) / recordSize : 0;
  std::string rec;
  for (int64_t i = 0; i < count; ++i) {
    // A record that can't be read is skipped, and the others still follow.
    if (!ReadAt(file, headerSize + recordSize * i, kNodeSize, rec)) continue;
    const TNodeAddr addr = AddrAt(rec, 0);
    TLink* link = Config.FindLink(addr);
    std::unique_ptr<TLink> fresh;
    // A node that already has a link updates that link. A new one is held in fresh and inserted
    // after its fields are set.
    if (!link) {
      fresh = std::make_unique<TLink>();
      link = fresh.get();
    }
    LinkRecord& r = link->Rec;
    r.Address = addr;
    // UseAka is chosen again for every node, existing links included.
    FindBestAka(Config.Settings.AkaList, addr, r.UseAka);
    r.Sysop = TextAt(rec, 8, 35).substr(0, kLinkSysopSize);
    r.PktPwd = TextAt(rec, 44, 8);
    r.MgrPwd = TextAt(rec, 53, 16).substr(0, kLinkMgrPwdSize);
    r.Packer = 'Z';
    // Bit 0 is A and bit 25 is Z, so bits 0 and 25 append "AZ".
    AppendGroupLetters(LongAt(rec, 70), r.Group, kLinkGroupSize);
    const uint16_t options = WordAt(rec, 74);
    if (options & 0x20) link->SetFlag(LinkFlag::PackNetmail, true);
    if (options & 0x40) link->SetFlag(LinkFlag::CheckPktPwd, true);
    // The ARCmail status word below is applied after this, so when that word is 2 or 0x200 it
    // replaces Direct.
    if (options & 0x08) link->SetArcmailStatus(MailStatusBit::Direct);
    if (!(options & 0x10)) link->SetFlag(LinkFlag::Notify, true);
    if (options & 0x100) link->SetFlag(LinkFlag::ArcMail060, true);
    const uint16_t arcmail = WordAt(rec, 77), netmail = WordAt(rec, 91);
    if (arcmail == 2) link->SetArcmailStatus(MailStatusBit::Crash);
    if (arcmail == 0x200) link->SetArcmailStatus(MailStatusBit::Hold);
    if (netmail == 2) link->SetNetmailStatus(MailStatusBit::Crash);
    if (netmail == 0x200) link->SetNetmailStatus(MailStatusBit::Hold);
    link->Modified = true;
    if (fresh) {
      Config.Links.Insert(std::move(fresh));
      Report(znstring::ADDRTOADDRSTR(addr) + " hinzugefügt");
    }
  }
}

void TGEchoImporter::ImportAreas() {
  platform::File file;
  if (file.Open(Dir + "AREAFILE.GE", platform::OpenMode::kRead) != 0) {
    Report("Unable to open AREAFILE.GE");
    return;
  }
  std::string header;
  if (!ReadAt(file, 0, 6, header)) {
    // This one failure goes to ConsoleLine rather than through MessageProc.
    ConsoleLine("Error reading AREAFILE header");
    return;
  }
  const uint16_t headerSize = WordAt(header, 0), recordSize = WordAt(header, 2);
  const uint16_t exportCount = WordAt(header, 4);
  // The export count is not checked. With a count of 0, each area reads no export bytes and
  // connects no links.
  if (headerSize < 6 || recordSize < kAreaSize) {
    Report("Incompatible AREAFILE record size");
    return;
  }
  platform::File indexFile;
  if (indexFile.Open(Dir + "AREAFILE.GEX", platform::OpenMode::kRead) != 0) {
    Report("Unable to open AREAFILE.GEX");
    return;
  }
  const int64_t indexSize = indexFile.Size();
  // Bytes left over after the last whole 10-byte entry are ignored.
  const size_t areas = indexSize > 0 ? static_cast<size_t>(indexSize) / kIndexEntrySize : 0;
  if (areas > kMaxAreas) {
    Report("Index file too large");
    return;
  }
  const int64_t freeKb = platform::FreeMemoryKilobytes();
  // A negative result means free memory is unknown, and the check is skipped. The comparison is in
  // bytes.
  if (freeKb >= 0 && static_cast<size_t>(freeKb) * 1024 < kIndexEntrySize * areas) {
    Report("Insufficient memory");
    return;
  }
  std::string index;
  // A failed index read ends the import of areas without a report.
  if (!ReadAt(indexFile, 0, areas * kIndexEntrySize, index)) return;
  indexFile.Close();

  std::string rec, exports;
  for (size_t i = 0; i < areas; ++i) {
    bytes::Reader entry(index);
    // Entry i starts at i*10, and the record position is the 32-bit word 6 bytes into it.
    entry.seek(i * kIndexEntrySize + 6);
    const int64_t position = entry.u32();
    if (!ReadAt(file, position, kAreaSize, rec)) continue;
    const std::string tag = TextAt(rec, 0, 50);
    Report("Area " + tag);
    // The export entries directly follow the record, recordSize bytes after its start. If they
    // can't be read in full, the area is skipped even though its tag was already reported.
    if (!ReadAt(file, position + recordSize, kExportEntrySize * exportCount, exports)) continue;
    if (tag.empty()) continue;
    if (!IsAcceptableAreaTag(tag)) {
      ReportError("Areaname \"" + tag + "\" nicht zulässig, übersprungen");
      continue;
    }
    // An area already known by this tag is updated in place; otherwise a new one is inserted at
    // the end.
    TArea* area = Config.FindArea(tag);
    std::unique_ptr<TArea> fresh;
    if (!area) {
      fresh = std::make_unique<TArea>();
      area = fresh.get();
    }
    AreaRecord& r = area->Rec;
    // Tags are stored upper case and cut to kAreaTagSize.
    r.Tag = znstring::STUPCASE(tag).substr(0, kAreaTagSize);  // stored tags are upper case
    r.Desc = TextAt(rec, 51, 60);
    r.Origin = TextAt(rec, 163, 60);
    r.Nr = WordAt(rec, 224);
    r.Group = static_cast<char>(ByteAt(rec, 226));

    const uint16_t options = WordAt(rec, 227);
    if (!(options & 0x08)) area->SetFlag(AreaFlag::ExcludeBbs, true);
    if (options & 0x01) area->SetFlag(AreaFlag::ImportSeenBy, true);
    // The type byte read below replaces 'P' and Netmail whenever it is under 4. These bits only
    // decide the type when that byte is 4 or more.
    if (options & 0x04) r.Typ = 'P';
    if (options & 0x20) area->SetFlag(AreaFlag::Mandatory, true);
    if (options & 0x40) area->SetFlag(AreaFlag::KillSeenBy, true);
    if (options & 0x10) area->SetFlag(AreaFlag::Passive, true);
    if (options & 0x400) r.Typ = AreaKind::Netmail;
    r.MaxMsgs = WordAt(rec, 235);
    r.DaysOld = WordAt(rec, 239);
    static constexpr char kKinds[] = {AreaKind::Echomail, AreaKind::Netmail, AreaKind::Local,
                                      AreaKind::Bad};
    if (const uint8_t type = ByteAt(rec, 241); type < 4) r.Typ = kKinds[type];
    static constexpr MsgBaseType kFormats[] = {MsgBaseType::Passthrough, MsgBaseType::Hudson, MsgBaseType::FidoMsg,
                                               MsgBaseType::Jam};
    // A format of 4 or more keeps the current base type.
    if (const uint8_t format = ByteAt(rec, 242); format < 4) r.BaseTyp = kFormats[format];
    // This must follow the format: a FidoMsg base gets a directory path, and any other type keeps
    // the file name converted.
    r.Path = ForeignBasePath(TextAt(rec, 112, 50), r.BaseTyp.Type(), kPathCapacity);
    // This bit can only set ExcludeBbs, never clear it. So it adds to bit 0x08 of the options.
    if (ByteAt(rec, 243) & 0x04) area->SetFlag(AreaFlag::ExcludeBbs, true);

    size_t walked = 0;
    // The walk stops at the first address with zone 0. Addresses without a link are still counted,
    // so with exports 2:240/100, 2:240/200 and 9:9/9, walked is 3 even if only two connect.
    for (; walked < exportCount; ++walked) {
      const TNodeAddr addr = AddrAt(exports, walked * kExportEntrySize);
      if (addr.Zone == 0) break;
      if (TLink* link = Config.FindLink(addr)) area->Connect(link, &Config.Links);
    }
    if (walked > 0) Report(std::to_string(walked) + " Links angeklemmt");
    area->Modified = true;
    if (fresh) Config.Areas.Insert(std::move(fresh));
  }
}
