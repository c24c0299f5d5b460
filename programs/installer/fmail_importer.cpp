#include "programs/installer/fmail_importer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/file.h"
#include "programs/installer/foreign_path.h"
#include "programs/installer/import_target.h"
#include "programs/installer/mailbox_config_reader.h"
#include "programs/installer/mailbox_import.h"
#include "programs/installer/record_file.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/area_tag.h"
#include "shared/config/best_aka.h"
#include "shared/config/config_dir.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/mailer_types.h"
#include "shared/config/main_config.h"
#include "shared/config/own_addresses.h"
#include "shared/config/packer_table.h"
#include "shared/config/processor_flags.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

constexpr size_t kHeaderSize = 50;
constexpr uint16_t kNodeFileVersion = 0x202;
constexpr uint16_t kAreaFileVersion = 0x402;
// The bytes up to the end of the last field read of a record.
constexpr size_t kNodeFieldsSize = 95;
constexpr size_t kAreaFieldsSize = 759;
constexpr size_t kExportNodes = 64;
// Area files of later FMail versions: bigger records, the export list at
// 512 in entries of 10 bytes (the first 8 a TNodeAddr) up to the record end.
constexpr size_t kLaterAreaSize = 3072;
constexpr size_t kLaterExportOffset = 512;
constexpr size_t kLaterExportEntrySize = 10;
constexpr size_t kGroupNames = 26;
constexpr size_t kPathCapacity = 79;
constexpr size_t kAddressEntrySize = 10;

// What the two versions differ in.
struct Layout {
  size_t cfgSize, nodeSize, areaSize, addressOffset, addressCount;
  const char* name;  // as the reports give it
};

const Layout& LayoutOf(FMailVersion v) {
  static const Layout v100{8192, 96, 830, 46, 16, "1.00g"};
  static const Layout v122{18432, 192, 1024, 17792, 64, "1.22"};
  return v == FMailVersion::V122 ? v122 : v100;
}

// An FMail archiver and the packer table row that receives it.
struct Archiver {
  const char* name;
  int type;  // archive type, the packer table row + 1
  size_t extract, add, os2Extract, os2Add;  // field offsets; 0: none
  bool only122;
};

const Archiver kArchivers[] = {
    {"ARC", 3, 1280 + 48 * 0, 1664 + 48 * 0, 11264 + 48 * 0, 12128 + 48 * 0, false},
    {"ZIP", 1, 1280 + 48 * 1, 1664 + 48 * 1, 11264 + 48 * 1, 12128 + 48 * 1, false},
    {"LZH", 5, 1280 + 48 * 2, 1664 + 48 * 2, 11264 + 48 * 2, 12128 + 48 * 2, false},
    {"ZOO", 10, 1280 + 48 * 4, 1664 + 48 * 4, 11264 + 48 * 4, 12128 + 48 * 4, false},
    {"ARJ", 2, 1280 + 48 * 5, 1664 + 48 * 5, 11264 + 48 * 5, 12128 + 48 * 5, false},
    {"SQZ", 7, 1280 + 48 * 6, 1664 + 48 * 6, 11264 + 48 * 6, 12128 + 48 * 6, false},
    {"RAR", 6, 6448, 6832, 11648, 12512, true},
};

void Report(const std::string& text) { MessageProc(0, text, 4); }
void ReportError(const std::string& text) { MessageProc(-1, text, 4); }

std::string DirField(const std::string& cfg, size_t offset) {
  return ForeignDir(TextAt(cfg, offset, 48), kPathCapacity);
}

// One of FMail's record files: its header checked, then record i (from 0)
// read at its position, as many bytes as the version reads but never past
// the record size the header gives.
class TFMailRecords {
 public:
  // False, reported, when the file cannot be opened or is none of its kind.
  bool Open(const std::string& fileName, uint16_t version, size_t fieldsSize,
            const std::string& openError, const std::string& kindError, bool kindIsError) {
    if (file_.Open(fileName, platform::OpenMode::kRead) != 0) {
      ReportError(openError);
      return false;
    }
    std::string header;
    const bool ok = ReadAt(file_, 0, kHeaderSize, header);
    first_ = WordAt(header, 36);
    count_ = WordAt(header, 46);
    size_ = WordAt(header, 48);
    // A record smaller than its fields would mix two records' bytes.
    if (!ok || WordAt(header, 34) != version || size_ < fieldsSize) {
      MessageProc(kindIsError ? -1 : 0, kindError, 4);
      return false;
    }
    return true;
  }
  uint16_t Count() const { return count_; }
  uint16_t RecordSize() const { return size_; }
  bool Read(size_t i, size_t readSize, std::string& rec) {
    const size_t size = std::min<size_t>(readSize, size_);
    if (!ReadAt(file_, first_ + static_cast<int64_t>(i) * size_, size, rec)) return false;
    rec.resize(readSize, '\0');
    return true;
  }

 private:
  platform::File file_;
  uint16_t first_ = 0, count_ = 0, size_ = 0;
};

// The export list of an area record, empty entries (zone 0) included.
std::vector<TNodeAddr> ExportNodes(const std::string& rec, bool laterLayout) {
  std::vector<TNodeAddr> nodes;
  if (laterLayout) {
    for (size_t at = kLaterExportOffset; at + kLaterExportEntrySize <= kLaterAreaSize; at += kLaterExportEntrySize)
      nodes.push_back(AddrAt(rec, at));
  } else {
    for (size_t n = 1; n <= kExportNodes; ++n) nodes.push_back(AddrAt(rec, 239 + 8 * n));
  }
  return nodes;
}

}  // namespace

char FMailPackerLetter(FMailVersion version, uint16_t code) {
  switch (code) {
    case 0: return 'A';
    case 1: return 'Z';
    case 2: return 'L';
    case 5: return 'J';
    default: break;
  }
  if (version != FMailVersion::V122) return 0;
  switch (code) {
    case 4: return 'O';
    case 6: return 'S';
    case 8: return 'U';
    case 9: return 'R';
    default: return 0;
  }
}

void ImportFMail(TImportTarget& config, const std::string& dir, FMailVersion version) {
  const std::string versionText = version == FMailVersion::V122 ? "1.22" : "1.00g";
  Report(ProgName + " Data-Import   von FMail " + versionText + "  --> " + ProgName + " v" +
         ProgVersion);
  const std::string given = ConfigDir(GivenDirectory(dir, "FMAIL"), 255);
  Report("allgemeine Configuration von FMail übernehmen");
  TFMailImporter(given, version, config).Run();
}

TFMailImporter::TFMailImporter(const std::string& dir, FMailVersion version, TImportTarget& config)
    : TImportJob(dir + "FMAIL.CFG", config), Dir(dir), Version(version) {}

void TFMailImporter::Run() {
  ImportConfig();
  ImportNodes();
  ImportAreas();
}

void TFMailImporter::ImportConfig() {
  const Layout& layout = LayoutOf(Version);
  std::string cfg;
  switch (ReadFirstRecord(Dir + "FMAIL.CFG", layout.cfgSize, cfg)) {
    case 0: break;
    case 2: ReportError("Datei FMAIL.CFG nicht gefunden"); return;
    default: return;  // too short: reported, nothing taken
  }
  TMainConfig& c = Config.Settings;
  const bool v122 = Version == FMailVersion::V122;
  if (const uint16_t limit = WordAt(cfg, 244)) c.MaxPktSize = limit * 1000;
  if (const uint16_t limit = WordAt(cfg, 252)) c.MaxZipSize = limit * 1000;
  TakeArchivers(cfg);

  c.NetmailPath = ForeignDir(TextAt(cfg, 560, 48), 255);
  c.NetmailBaseTyp = MsgBaseType::FidoMsg;
  c.LocalInbound = DirField(cfg, 800);
  c.SemaphorePath = DirField(cfg, 944);
  c.InBound = DirField(cfg, 704);
  c.OutBound = DirField(cfg, 752);
  c.MailBoxPath = DirField(cfg, 512);

  switch (WordAt(cfg, 250)) {
    case 0: if (v122) c.MailboxType = MailboxKind::RemoteAccess200; break;
    case 4: c.MailboxType = MailboxKind::RemoteAccess200; break;
    case 5: if (v122) c.MailboxType = MailboxKind::RemoteAccess250; break;
    case 6: if (v122) c.MailboxType = MailboxKind::Proboard; break;
    default: break;
  }
  switch (WordAt(cfg, 248)) {
    case 0: if (v122) c.MailerType = MailerKind::Frontdoor; break;
    case 1: if (v122) c.MailerType = MailerKind::InterMail; break;
    case 3: c.MailerType = MailerKind::Binkley; break;
    case 5: if (v122) c.MailerType = MailerKind::Xenia; break;
    default: break;
  }
  TakeGroupNames(cfg);

  const uint16_t options = WordAt(cfg, 242);
  if (options & 0x100) Config.Settings.SetFlag(ProcessorFlag::PathDupeCheck, true);
  if (options & 0x8000) Config.Settings.SetFlag(ProcessorFlag::Kill0ByteNM, true);
  if (v122) Config.Settings.SetFlag(ProcessorFlag::KillSentNM, !(options & 0x4000));
  const uint16_t mgr = WordAt(cfg, 44);
  Config.Settings.SetMgrFlag(AreaMgrFlag::KillAreaMgrReq, !(mgr & 0x01));
  Config.Settings.SetMgrFlag(AreaMgrFlag::KillAreaMgrMsg, !(mgr & 0x02));
  if (WordAt(cfg, 240) & 0x400) Config.Settings.SetFlag(ProcessorFlag::Multiline, true);

  for (size_t i = 0; i < layout.addressCount; ++i) {
    const TNodeAddr addr = AddrAt(cfg, layout.addressOffset + kAddressEntrySize * i);
    if (addr.Zone != 0 && !IsOwnAka(c.AkaList, addr)) AddAka(c.AkaList, addr);
  }
  Config.WriteSettings();
}

// FMail's archiver programs are DOS and OS/2 command lines; run here they
// would do nothing useful and could do harm. What is taken is that the
// sysop uses the archive type: its commands come from this system's own
// packer table, filled from the archivers found here when it has none.
void TFMailImporter::TakeArchivers(const std::string& cfg) {
  std::optional<PackerTables> defaults;
  for (const Archiver& a : kArchivers) {
    if (a.only122 && Version != FMailVersion::V122) continue;
    std::string program = TextAt(cfg, a.add, 46);
    if (program.empty()) program = TextAt(cfg, a.extract, 46);
    if (Version == FMailVersion::V122) {
      if (program.empty()) program = TextAt(cfg, a.os2Add, 46);
      if (program.empty()) program = TextAt(cfg, a.os2Extract, 46);
    }
    if (program.empty()) continue;
    const size_t row = static_cast<size_t>(a.type - 1);
    Report(std::string("Packer ") + a.name + " von FMail (" + program +
           "): Befehle kommen aus txrzip.ini");
    PackerEntry& own = Config.Packers[GenericPackers][row];
    if (!own.Add.empty() && !own.Extract.empty()) continue;
    if (!defaults) defaults = DefaultPackerTables(Config.PackerPath);
    const PackerEntry& found = (*defaults)[GenericPackers][row];
    if (own.Add.empty() && own.Extract.empty()) own.ListSign = found.ListSign;
    if (own.Add.empty()) own.Add = found.Add;
    if (own.Extract.empty()) own.Extract = found.Extract;
    if (own.Add.empty() || own.Extract.empty())
      ReportError(std::string("Packer ") + a.name +
                  " hier nicht gefunden, bitte mit txrcfg2 in txrzip.ini eintragen");
  }
  Config.WritePackers();
}

// The 26 group names become the descriptions of new groups A to Z; groups
// that exist keep what the sysop gave them.
void TFMailImporter::TakeGroupNames(const std::string& cfg) {
  for (size_t i = 0; i < kGroupNames; ++i)
    TakeGroupName(Config, static_cast<char>('A' + i), TextAt(cfg, 2560 + 27 * i, 27));
  Config.WriteGroups();
}

void TFMailImporter::ImportNodes() {
  const Layout& layout = LayoutOf(Version);
  TFMailRecords file;
  if (!file.Open(Dir + "FMail.Nod", kNodeFileVersion, kNodeFieldsSize,
                 "kann Datei FMAIL.NOD nicht öffnen", "keine FMail Node Datei", true))
    return;
  std::string rec;
  for (size_t i = 0; i < file.Count(); ++i) {
    if (!file.Read(i, layout.nodeSize, rec)) {
      ReportError("vorzeitiges Dateiende");
      break;
    }
    // FMail's own setup writes "ND"; files converted from older versions
    // keep "NO".
    if (rec.compare(0, 2, "ND") != 0 && rec.compare(0, 2, "NO") != 0) {
      ReportError(std::string("keine FMail ") + layout.name + " NodeCfg");
      break;
    }
    const TNodeAddr addr = AddrAt(rec, 4);
    if (addr == TNodeAddr{}) {
      // An unused slot of FMail's node list; as a link it would be 0:0/0.
      Report("Node " + std::to_string(i + 1) + " von FMAIL.NOD ohne Adresse (0:0/0) übersprungen");
      continue;
    }
    TLink* link = &FindOrAddLink(Config, addr);
    LinkRecord& r = link->Rec;
    if (const char packer = FMailPackerLetter(Version, WordAt(rec, 24))) r.Packer = packer;
    r.Level = WordAt(rec, 2);
    r.Address = addr;
    const uint16_t options = WordAt(rec, 22);
    link->SetFlag(LinkFlag::Active, options & 0x10);
    link->SetFlag(LinkFlag::PackNetmail, options & 0x80);
    link->SetFlag(LinkFlag::ForwardMgr, options & 0x1000);
    AppendGroupLetters(LongAt(rec, 26), r.Group, kLinkGroupSize);
    r.Sysop = TextAt(rec, 32, 36).substr(0, kLinkSysopSize);
    r.MgrPwd = TextAt(rec, 68, 18).substr(0, kLinkMgrPwdSize);
    r.PktPwd = TextAt(rec, 86, 9);
    // 0x08 tells FMail to ignore the packet password; otherwise a password
    // that is given is checked.
    link->SetFlag(LinkFlag::CheckPktPwd, !r.PktPwd.empty() && !(options & 0x08));
    if (r.UseAka.Zone == 0) {
      for (const TNodeAddr& aka : Config.Settings.AkaList) {
        if (aka.Zone == addr.Zone) {
          r.UseAka = aka;
          break;
        }
      }
    }
    link->Modified = true;
  }
  Config.SaveLinksIfChanged();
}

void TFMailImporter::ImportAreas() {
  const Layout& layout = LayoutOf(Version);
  TFMailRecords file;
  if (!file.Open(Dir + "FMail.AR", kAreaFileVersion, kAreaFieldsSize,
                 "kann Datei FMAIL.AR nicht öffnen", "keine FMail Area Datei", false))
    return;
  const bool later = file.RecordSize() >= kLaterAreaSize;
  if (later)
    Report("FMAIL.AR mit Datensätzen von " + std::to_string(file.RecordSize()) +
           " Bytes: neueres Format, Export-Liste ab Byte " + std::to_string(kLaterExportOffset));
  std::string rec;
  for (size_t i = 0; i < file.Count(); ++i) {
    if (!file.Read(i, later ? kLaterAreaSize : layout.areaSize, rec)) {
      ReportError("vorzeitiges Dateiende");
      break;
    }
    if (rec.compare(0, 2, "AE") != 0) {
      ReportError("keine FMail 1.00g AreaCfg");
      break;
    }
    const std::string tag = TextAt(rec, 4, 51);
    if (!IsAcceptableAreaTag(tag)) {
      ReportError("Areaname \"" + tag + "\" nicht zulässig, übersprungen");
      continue;
    }
    TArea* area = Config.FindArea(tag);
    if (!area) {
      // Stored tags are upper case; FMail keeps the sysop's spelling.
      auto fresh = std::make_unique<TArea>();
      fresh->Rec.Tag = znstring::STUPCASE(tag).substr(0, kAreaTagSize);
      area = fresh.get();
      Config.Areas.Insert(std::move(fresh));
    }
    AreaRecord& r = area->Rec;
    r.WriteLevel = WordAt(rec, 2);
    r.Desc = TextAt(rec, 55, 51).substr(0, kAreaDescSize);
    r.Path = ForeignBasePath(TextAt(rec, 111, 61), MsgBaseType::Jam, kPathCapacity);
    r.Nr = WordAt(rec, 172);
    r.Origin = TextAt(rec, 174, 59).substr(0, kAreaOriginSize);

    const uint16_t options = WordAt(rec, 106);
    if (!(options & 0x01)) area->SetFlag(AreaFlag::Passive, true);
    if (options & 0x02) area->SetFlag(AreaFlag::KillSeenBy, true);
    if (options & 0x20) area->SetFlag(AreaFlag::ImportSeenBy, true);
    r.Typ = (options & 0x100) ? AreaKind::Local : AreaKind::Echomail;

    const uint32_t groups = LongAt(rec, 235);
    for (int n = 25; n >= 0; --n) {
      if (groups & (1u << n)) {
        r.Group = static_cast<char>('A' + n);
        break;
      }
    }
    TNodeAddr last{};
    for (const TNodeAddr& node : ExportNodes(rec, later)) {
      if (node.Zone == 0) continue;
      last = node;
      if (TLink* link = Config.FindLink(node)) area->Connect(link, &Config.Links);
    }
    // The own address that best fits the last export node.
    if (last.Zone != 0) FindBestAka(Config.Settings.AkaList, last, r.MainAka);
    r.MaxMsgs = WordAt(rec, 241);
    r.DaysOld = WordAt(rec, 243);
    r.AgeExtra = WordAt(rec, 245);
    r.BaseTyp = !r.Path.empty() ? MsgBaseType::Jam : r.Nr != 0 ? MsgBaseType::Hudson : MsgBaseType::Passthrough;
    area->Modified = true;
  }
  Config.SaveAreasIfChanged();
}
