/*
 * Imports a fastecho.cfg into the configuration: system paths and options, own addresses, group
 * names, packer lists, areas, links and routing rules. The constructor reads and checks the
 * header. Run then takes the system settings and walks the extension blocks between the header and
 * DataStart. It reads the area records that follow the node records and places each area in
 * AreaTable by its conference number. The nodes come next, and their area bits index that table.
 * The routes are appended last, because they look up links. Any nonzero Error stops Run.
 */
#include "programs/installer/fastecho_importer.h"

#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/free_memory.h"
#include "programs/installer/console_line.h"
#include "programs/installer/foreign_path.h"
#include "programs/installer/import_target.h"
#include "programs/installer/mailbox_config_reader.h"
#include "programs/installer/record_file.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/area_tag.h"
#include "shared/config/best_aka.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/mailer_types.h"
#include "shared/config/main_config.h"
#include "shared/config/own_addresses.h"
#include "shared/config/processor_flags.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/archive_type.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "shared/fileio/process_util.h"
#include "support/znlib/znstring.h"

namespace {

// Fixed size of the header; the extension blocks start right after it.
constexpr size_t kHeaderSize = 4644;
constexpr size_t kAkaEntrySize = 42;
// A route record is 128 bytes holding up to 15 address patterns of eight bytes each.
constexpr size_t kRouteSize = 128;
constexpr size_t kRoutePatterns = 15;
// Bytes read from each non-V141 area record; the record itself may be larger (AreaSize).
constexpr size_t kAreaRead = 190;
// Offset of the area bits in a non-V141 node record, and also the smallest node size allowed.
constexpr size_t kNodeAreaBits = 95;
constexpr size_t kNode141Size = 306;
constexpr size_t kArea141Size = 164;
constexpr size_t kMaxOwnAddresses = 32;
constexpr size_t kPathCapacity = 79;
// Free memory, in bytes, needed before a new area or a new link is created.
constexpr int64_t kAreaMemory = 10000, kNodeMemory = 8000;
// Header offset of the word holding the mailer bits.
constexpr size_t kMailerBits = 3818;
// Extension block types of the DOS and OS/2 packer lists.
constexpr uint16_t kDosPackersBlock = 0x000A, kOs2PackersBlock = 0x100A;
constexpr size_t kPackerTagSize = 6, kPackerCommandSize = 56;
// Tag, command, then the list switch, the ratio and reserved bytes.
constexpr size_t kPackerEntrySize = 74;

// The option bits of a 1.45/1.46 node record, from the lowest of byte 20.
namespace NodeOption {
constexpr uint32_t Passive = 1u << 0;
constexpr uint32_t ArcMail060 = 1u << 2;
constexpr uint32_t AllowAreaCreate = 1u << 6;
constexpr unsigned ArcmailStatusShift = 8;
constexpr uint32_t ArcmailStatusMask = 0x3;
constexpr unsigned ArcmailHold = 1, ArcmailCrash = 2;
constexpr uint32_t ArcmailDirect = 1u << 10;
constexpr uint32_t NoNotify = 1u << 16;
constexpr unsigned PackerShift = 17;
constexpr uint32_t PackerMask = 0xF;
// Packer number 15 means plain packets without an archiver.
constexpr unsigned PlainPackets = 0xF;
}  // namespace NodeOption

// The flag bits of an area record.
namespace AreaOption {
constexpr uint16_t TinySeenBy = 0x02;
constexpr uint16_t Passive = 0x08;
constexpr uint16_t Mandatory = 0x20;
}  // namespace AreaOption

void Report(const std::string& text) { MessageProc(0, text, 4); }
void ReportError(const std::string& text, int level = 4) { MessageProc(-1, text, level); }

// Free memory as the file's size limits were made for; unknown counts as enough.
bool MemoryBelow(int64_t bytes) {
  // A negative count means unknown and never blocks. With 9 KB free, 9216 bytes is below
  // kAreaMemory, so no area is created.
  const int64_t kb = platform::FreeMemoryKilobytes();
  return kb >= 0 && kb * 1024 < bytes;
}

std::string Field(const std::string& rec, size_t offset, size_t width) {
  return TextAt(rec, offset, width);
}

// Path fields in the header are 56 bytes wide.
std::string DirField(const std::string& header, size_t offset, size_t capacity = kPathCapacity) {
  return ForeignDir(TextAt(header, offset, 56), capacity);
}

// A route pattern as the routing file writes it: 0xFFFF is a wildcard and
// the text ends with it.
std::string PatternText(const TNodeAddr& a) {
  // Stops at the first wildcard: zone 2 with net 0xFFFF gives "2:*", and no wildcard gives a full
  // "2:240/1.0".
  if (a.Zone == 0xFFFF) return "*";
  std::string text = std::to_string(a.Zone);
  if (a.Net == 0xFFFF) return text + ":*";
  text += ":" + std::to_string(a.Net);
  if (a.Node == 0xFFFF) return text + "/*";
  text += "/" + std::to_string(a.Node);
  if (a.Point == 0xFFFF) return text + ".*";
  return text + "." + std::to_string(a.Point);
}

struct VersionTexts {
  const char* label;      // in the start line
  const char* revisionOf;  // in the revision message
  const char* openEnd;     // after the file name of the open error
};

// The area of a tag, or a new one in the area list; nullptr for no tag or
// no memory for it.
TArea* AreaOfTag(TImportTarget& config, const std::string& tag, bool console) {
  // An existing area is returned without the memory check; a new one gets its tag cut to
  // kAreaTagSize.
  if (tag.empty()) return nullptr;
  if (!IsAcceptableAreaTag(tag)) {
    ReportError("Areaname \"" + tag + "\" nicht zulässig, übersprungen");
    return nullptr;
  }
  if (TArea* area = config.FindArea(tag)) return area;
  // console picks the V141 way of telling the user, a console line instead of an error report.
  if (MemoryBelow(kAreaMemory)) {
    if (console)
      ConsoleLine("nicht genug Speicher um Area zu übernehmen");
    else
      ReportError("nicht genug Speicher um Area zu übernehmen");
    return nullptr;
  }
  auto fresh = std::make_unique<TArea>();
  fresh->Rec.Tag = tag.substr(0, kAreaTagSize);
  TArea* area = fresh.get();
  config.Areas.Insert(std::move(fresh));
  return area;
}

// Each flag bit on its own: an area may carry several.
void TakeAreaFlags(TArea& area, uint16_t flags) {
  // Flags are only set, never cleared, so an existing area keeps the flags it already has.
  if (flags & AreaOption::TinySeenBy) area.SetFlag(AreaFlag::KillSeenBy, true);
  if (flags & AreaOption::Passive) area.SetFlag(AreaFlag::Passive, true);
  if (flags & AreaOption::Mandatory) area.SetFlag(AreaFlag::Mandatory, true);
}

// The packer letter the codes of FastEcho's usual packer list stood for;
// taken only when the file's own list lacks the entry. 0: none.
char UsualPackerLetter(unsigned code) {
  switch (code) {
    case 0: case 1: return 'Z';
    case 2: return 'R';
    case 3: case 5: return 'L';
    case 4: return 'J';
    case 6: return 'A';
    case 7: return 'S';
    case 8: return 'U';
    default: return 0;
  }
}

// The archive type of a packer name or program name; PAK archives are
// ARC archives, and the programs of some types have names of their own.
char ArchiveLetterOfName(const std::string& name) {
  // The other names are checked first, so PKZIP counts as ZIP. Any other name must itself be an
  // archive type name, or 0 is returned.
  const std::string upper = znstring::STUPCASE(name);
  static const std::pair<const char*, const char*> kOtherNames[] = {
      {"PAK", "ARC"}, {"PKPAK", "ARC"}, {"PKARC", "ARC"}, {"PKZIP", "ZIP"}, {"LHARC", "LHA"}, {"UC", "UC2"}};
  for (const auto& [other, type] : kOtherNames)
    if (upper == other) return ArcTypeToLetter(ArcTypeFromName(type));
  const ArchiveType type = ArcTypeFromName(upper);
  return type == arcUnknown ? 0 : ArcTypeToLetter(type);
}

// The program a command starts, without its directory and extension.
std::string ProgramOfCommand(const std::string& command) {
  // Keeps the first word, drops everything up to the last '\', '/' or ':', then drops the
  // extension. "C:\ARC\PKZIP.EXE -a" gives "PKZIP".
  std::string word = znstring::TRIM(command);
  word = word.substr(0, word.find(' '));
  const size_t delimiter = word.find_last_of("\\/:");
  if (delimiter != std::string::npos) word.erase(0, delimiter + 1);
  return word.substr(0, word.find('.'));
}

}  // namespace

// The tag decides when it names a known archive type; otherwise the program the command starts
// decides.
char FastEchoPackerLetter(const std::string& tag, const std::string& command) {
  if (const char letter = ArchiveLetterOfName(znstring::TRIM(tag))) return letter;
  return ArchiveLetterOfName(ProgramOfCommand(command));
}

// Groups 0..25 are 'A'..'Z' and 26..31 are '1'..'6'. From 32 up there is no letter (0), which
// callers treat as "keep the group".
char FastEchoGroupLetter(unsigned n) {
  if (n < 26) return static_cast<char>('A' + n);
  if (n < 32) return static_cast<char>('1' + (n - 26));
  return 0;
}

// The line is the target padded to 15 columns, followed by the non-empty patterns. A pattern
// naming the target's own link starts skipping, and a pattern that is no link ends it. A pattern
// naming another link leaves the state as it is. With target 2:240/1, pattern 2:240/1 is skipped
// and a following unknown 2:240/5 is written. An empty line comes back when there is no target or
// no pattern was kept.
std::string FastEchoRouteLine(TImportTarget& config, const std::string& record,
                              size_t patternOffset) {
  const TNodeAddr target = AddrAt(record, 0);
  if (target.Zone == 0) return "";
  std::string line = znstring::PAD(znstring::ADDRTOADDRSTR(target), 15);
  bool skip = false, any = false;
  for (size_t i = 0; i < kRoutePatterns; ++i) {
    const TNodeAddr pattern = AddrAt(record, patternOffset + 8 * i);
    if (pattern.Zone == 0) continue;
    const TLink* link = config.FindLink(pattern);
    if (!link)
      skip = false;
    else if (link->Rec.Address == target)
      skip = true;
    if (skip) continue;
    line += " " + PatternText(pattern);
    any = true;
  }
  return any ? line : "";
}

void ImportFastEcho(TImportTarget& config, const std::string& dir, FastEchoVersion version) {
  // An empty dir takes the FE environment variable with a trailing separator.
  const std::string given = dir.empty() ? fileutil::AddBackslash(fileutil::GetEnv("FE")) : dir;
  {
    TFastEchoImporter importer(given + "fastecho.cfg", version, config);
    if (importer.Error == 0) {
      importer.Run();
      // Settings are written only when the header could be used.
      config.WriteSettings();
    }
  }
  Report("Programm beendet");
}

TFastEchoImporter::TFastEchoImporter(const std::string& fileName, FastEchoVersion version,
                                     TImportTarget& config)
    : TImportJob(fileName, config), Version(version) {
  // The V141 layout announces its start with other texts and adds an empty console line.
  if (V141()) {
    Report("FE141TXR " + ProgVersion + "   FastEcho (1.41) to Tavrix " + ProgVersion +
           " Konvertierung");
    ConsoleLine("");
  } else {
    Report("Tavrix " + ProgVersion + "   FastEcho (" +
           (version == FastEchoVersion::V146 ? "1.46" : "1.45") + ") Daten-Import Utility");
  }
  // When the base job already set Error, the header is not read.
  if (Error == 0) ReadHeader();
  // Only the non-V141 layouts report the abort.
  if (Error != 0 && !V141()) ReportError("Import abgebrochen");
}

void TFastEchoImporter::ReadHeader() {
  const bool v146 = Version == FastEchoVersion::V146;
  if (File.Open(FileName, platform::OpenMode::kRead) != 0) {
    if (V141())
      ReportError("Error reading " + FileName, 255);
    else
      ReportError(" \xFE Fehler beim öffnen von " + FileName + (v146 ? "." : ""));
    // Error codes: -2 the file cannot be opened, -3 the header is short, -4 the revision or the
    // record sizes are wrong.
    Error = -2;
    return;
  }
  if (!ReadAt(File, 0, kHeaderSize, Header)) {
    ReportError(V141() ? "Error reading FastEcho.CFG!" : "Fehler beim lesen von " + FileName,
                V141() ? 255 : 4);
    Error = -3;
    return;
  }
  const uint16_t revision = WordAt(Header, 0);
  if (V141()) {
    if (revision != 5) {
      ConsoleLine(" \xFE Incompatible FastEcho.CFG, erforderlich Revision 5 (FastEcho 1.41)");
      Error = -4;
      return;
    }
    // The V141 layout has fixed record sizes.
    NodeSize = kNode141Size;
    AreaSize = kArea141Size;
  } else {
    if (revision != 6) {
      ReportError(std::string(" \xFE falsche FastEcho.CFG Version, erwartet Revision 6") +
                  (v146 ? " (FastEcho 1.45/1.46)" : " (FastEcho 1.45)"));
      ReportError("   gelesen Revision " + std::to_string(revision));
      Error = -4;
      return;
    }
    // The node record ends with one bit per area FastEcho was set up for,
    // so its size is the file's own, whatever the version.
    NodeSize = WordAt(Header, 4638);
    AreaSize = WordAt(Header, 4630);
    // Records smaller than their fields would mix the bytes of two records.
    if (NodeSize < kNodeAreaBits || AreaSize < kAreaRead) {
      ReportError(" \xFE Datensatzgröße in " + FileName + " zu klein: Nodes " +
                  std::to_string(NodeSize) + ", Areas " + std::to_string(AreaSize));
      Error = -4;
      return;
    }
  }
  // Records start after the header plus the length of the extension area, stored at 4640.
  DataStart = static_cast<int64_t>(kHeaderSize) + LongAt(Header, 4640);
  // AreaTable has one slot per conference number: 0..2048 for V141, 0..4096 for V146, 0..3072
  // otherwise.
  const size_t tableSize = V141() ? 2049 : v146 ? 4097 : 3073;
  AreaTable.assign(tableSize, nullptr);
  // Akas holds 32 zero addresses; the blocks fill it, and areas and nodes index it by their AKA
  // number.
  Akas.assign(kMaxOwnAddresses, TNodeAddr{});
}

void TFastEchoImporter::Run() {
  if (Error != 0) return;
  if (!V141()) TakeSystem();
  ReadBlocks();
  if (V141()) TakeSystem();

  const uint16_t areas = WordAt(Header, 8), nodes = WordAt(Header, 6);
  Report(V141() ? "lese Area Daten von " : "lese Area Daten von " + std::to_string(areas) + " Areas");
  ReadAreas();
  // Each placed area starts without links, so only the area bits of the node records connect
  // areas.
  Config.Areas.Modified = true;
  for (TArea* area : AreaTable)
    if (area) area->Links.clear();
  Report(V141() ? "lese Node/Link Daten " : "lese Node/Link Daten von " + std::to_string(nodes) + " Nodes");
  ReadNodes();
  Config.Links.Modified = true;
  // The routes name links; they are known only now.
  WriteRoutes();
}

void TFastEchoImporter::ReadBlocks() {
  const int64_t end = DataStart;
  int64_t position = kHeaderSize;
  std::string head;
  // A block is a 6-byte head, a type word and a 32-bit size, followed by its data. The loop ends
  // at DataStart or at a failed read.
  while (position + 6 <= end && ReadAt(File, position, 6, head)) {
    const uint16_t type = WordAt(head, 0);
    const uint32_t size = LongAt(head, 2);
    const int64_t data = position + 6;
    // A block that claims more than the extension area holds is cut there.
    const size_t room = static_cast<size_t>(std::min<int64_t>(size, end - data));
    // The number of own addresses at 3250, at most 32.
    const uint8_t akaCount = static_cast<uint8_t>(std::min<size_t>(ByteAt(Header, 3250), kMaxOwnAddresses));
    // Group names come in block 2 for V141, 26 names of 35 bytes. In the other layouts they come
    // in block 12, with the count at 3816 and 36 bytes each. The count is also capped by what fits
    // in the block.
    if (V141() ? type == 2 : type == 12) {
      const size_t width = V141() ? 35 : 36;
      const size_t wanted = V141() ? 26 : ByteAt(Header, 3816);
      TakeGroupNames(data, std::min(wanted, room / width), width);
    } else if (V141() && type == 3) {
      Report("übernehme Sysop Namen");
      std::string name;
      // Sysop names of the V141 nodes, in node order; TakeNode picks them by node number.
      for (size_t i = 0; i < room / 36 && ReadAt(File, data + 36 * static_cast<int64_t>(i), 36, name); ++i)
        SysopNames.push_back(TextAt(name, 0, 35));
    } else if (type == 7) {
      Report(V141() ? "lese Akas" : "übernehme Akas");
      std::string entry;
      // Each entry is 42 bytes with the address first. The count is the smaller of the header's
      // count and what fits in the block.
      for (size_t i = 0; i < std::min<size_t>(akaCount, room / kAkaEntrySize); ++i)
        if (ReadAt(File, data + static_cast<int64_t>(kAkaEntrySize * i), kAkaEntrySize, entry))
          Akas[i] = AddrAt(entry, 0);
      TakeAkas();
    } else if (!V141() && (type == kDosPackersBlock || type == kOs2PackersBlock)) {
      ReadPackerList(data, room, type == kDosPackersBlock ? DosPackers : Os2Packers);
    } else if (type == 9) {
      Report("übernehme Routing-Regeln");
      // The non-V141 layouts also cap the count by the header word at 3810.
      const size_t count = V141() ? room / kRouteSize : std::min<size_t>(WordAt(Header, 3810), room / kRouteSize);
      std::string rec;
      for (size_t i = 0; i < count; ++i)
        if (ReadAt(File, data + static_cast<int64_t>(kRouteSize * i), kRouteSize, rec)) Routes.push_back(rec);
    }
    // Advances by the declared size, so a block cut at DataStart also ends the loop.
    position = data + size;
  }
}

// Entries are appended in the order read; NodePacker indexes the list by packer number.
void TFastEchoImporter::ReadPackerList(int64_t position, size_t room, std::vector<std::string>& list) {
  std::string entry;
  for (size_t i = 0; i < room / kPackerEntrySize; ++i)
    if (ReadAt(File, position + static_cast<int64_t>(kPackerEntrySize * i), kPackerEntrySize, entry))
      list.push_back(entry);
}

// Stops at the first group without a letter (index 32) or at a failed read. The groups are written
// either way.
void TFastEchoImporter::TakeGroupNames(int64_t position, size_t count, size_t width) {
  Report("übernehme Gruppen Namen");
  std::string field;
  for (size_t i = 0; i < count; ++i) {
    const char letter = FastEchoGroupLetter(static_cast<unsigned>(i));
    if (!letter || !ReadAt(File, position + static_cast<int64_t>(width * i), width, field)) break;
    TakeGroupName(Config, letter, TextAt(field, 0, width));
  }
  Config.WriteGroups();
}

void TFastEchoImporter::TakeSystem() {
  TMainConfig& c = Config.Settings;
  const std::string& h = Header;
  // The netmail path gets 255 characters; the other directories get the 79 of DirField.
  c.NetmailPath = ForeignDir(TextAt(h, 12, 56), 255);
  c.NetmailBaseTyp = MsgBaseType::FidoMsg;
  c.HMBPath = DirField(h, 68);
  c.InBound = DirField(h, 124);
  c.OutBound = DirField(h, 180);
  c.SemaphorePath = DirField(h, 908);
  c.LocalInbound = DirField(h, 1148);
  c.MailBoxPath = DirField(h, 964);
  // The packer directory holds FastEcho's DOS archivers; the packers here
  // come from this system's own table, so it is not taken.
  const uint32_t options = LongAt(h, 2);
  // The BBS code at 2665 selects MailboxType; codes not listed keep it.
  const uint8_t bbs = ByteAt(h, 2665);
  if (V141()) {
    // V141 has no separate unsecure inbound, so it uses the inbound for both.
    c.UnSecInBound = c.InBound;
    // Bits are checked in order, so when several are set the last match wins: 0x80 over 0x40 over
    // 0x10.
    if (options & 0x10) c.MailerType = MailerKind::Frontdoor;
    if (options & 0x40) c.MailerType = MailerKind::Binkley;
    if (options & 0x80) c.MailerType = MailerKind::InterMail;
    // V141 only switches these flags on; the other layouts set them both ways.
    if (options & 0x4) Config.Settings.SetFlag(ProcessorFlag::Kill0ByteNM, true);
    if (options & 0x8) Config.Settings.SetFlag(ProcessorFlag::KillDupes, true);
    if (bbs == 0) c.MailboxType = 0;
    if (bbs == 6) c.MailboxType = 1;
    if (bbs == 7) c.MailboxType = 2;
  } else {
    c.UnSecInBound = DirField(h, 740);
    const std::string log = ForeignFile(TextAt(h, 292, 56), 255);
    // Only the directory of the log file is kept.
    if (!log.empty()) c.LogPath = ForeignDirOfFile(log, kPathCapacity);
    const uint16_t mailers = WordAt(h, kMailerBits);
    if (mailers & 0x01) c.MailerType = MailerKind::Frontdoor;
    if (mailers & 0x02) c.MailerType = MailerKind::InterMail;
    if (mailers & 0x10) c.MailerType = MailerKind::Binkley;
    if (mailers & 0x40) c.MailerType = MailerKind::McMail;
    // Mailer bits outside these four leave MailerType unchanged and are reported.
    if (mailers != 0 && !(mailers & (0x01 | 0x02 | 0x10 | 0x40)))
      Report("Mailer von FastEcho (Code " + std::to_string(mailers) +
             ") hat hier keinen Mailer-Typ, Mailer-Typ bleibt");
    Config.Settings.SetFlag(ProcessorFlag::Kill0ByteNM, options & 0x4);
    Config.Settings.SetFlag(ProcessorFlag::KillDupes, options & 0x8);
    Config.Settings.SetFlag(ProcessorFlag::ReturnReceipt, options & 0x10000000);
    if (bbs == 0 || bbs == 1) c.MailboxType = 0;
    if (bbs == 6) c.MailboxType = 1;
    if (bbs == 8 || bbs == 9) c.MailboxType = 2;
  }
  // Bit 0x800000 turns KillSentNM off; when it is clear the setting stays.
  if (options & 0x800000) Config.Settings.SetFlag(ProcessorFlag::KillSentNM, false);
}

void TFastEchoImporter::TakeAkas() {
  // Addresses that are zero or already own are skipped, so a second run adds nothing.
  for (const TNodeAddr& aka : Akas)
    if (aka.Zone != 0 && !IsOwnAka(Config.Settings.AkaList, aka)) AddAka(Config.Settings.AkaList, aka);
  Config.WriteSettings();
}

void TFastEchoImporter::ReadAreas() {
  const uint16_t areas = WordAt(Header, 8), nodes = WordAt(Header, 6);
  // Area records follow all node records. With 10 nodes of 300 bytes, area 0 starts at DataStart +
  // 3000.
  const int64_t start = DataStart + static_cast<int64_t>(nodes) * NodeSize;
  // Only the first readSize bytes of each AreaSize record are read.
  const size_t readSize = V141() ? kArea141Size : kAreaRead;
  std::string rec;
  for (size_t i = 0; i < areas; ++i) {
    if (!ReadAt(File, start + static_cast<int64_t>(i) * AreaSize, readSize, rec)) {
      // The file ends before the count it declares: the records after this
      // one cannot be there either.
      ReportError("Fehler beim lesen der Areadaten: die Datei nennt " + std::to_string(areas) +
                  " Areas, lesbar sind " + std::to_string(i));
      break;
    }
    if (V141())
      TakeArea141(rec);
    else
      TakeArea(rec);
  }
}

void TFastEchoImporter::ReadNodes() {
  const uint16_t nodes = WordAt(Header, 6);
  std::string rec;
  // A node record that cannot be read is skipped. The next one keeps its own number, which matches
  // its sysop name and its place in the file.
  for (size_t i = 0; i < nodes; ++i)
    if (ReadAt(File, DataStart + static_cast<int64_t>(i) * NodeSize, NodeSize, rec)) TakeNode(rec, i);
}

void TFastEchoImporter::TakeArea(const std::string& rec) {
  const std::string tag = znstring::STUPCASE(znstring::TRIM(Field(rec, 0, 52)));
  const uint16_t board = WordAt(rec, 52);
  const uint16_t type = WordAt(rec, 62);
  // Base type 0 is Hudson, which needs a board number from 1 to 200.
  if ((type & 0x0F) == 0 && !HudsonBoardInLimit(tag, board)) return;
  TArea* area = AreaOfTag(Config, tag, false);
  if (!area) return;
  AreaRecord& r = area->Rec;
  // Links are cleared so that the node bits alone build them again.
  area->Links.clear();
  r.ReadLevel = WordAt(rec, 56);
  r.WriteLevel = WordAt(rec, 58);
  r.Desc = znstring::TRIM(Field(rec, 138, 52)).substr(0, kAreaDescSize);
  r.Origin.clear();
  const std::string path = znstring::TRIM(Field(rec, 82, 56));
  // Numbers from 0x4000 up are not kept as Nr.
  if (board < 0x4000) r.Nr = board;
  switch (type & 0x0F) {
    case 7: r.BaseTyp = MsgBaseType::Passthrough; break;
    case 0:
      r.BaseTyp = MsgBaseType::Hudson;
      r.Nr = board;
      break;
    case 1: r.BaseTyp = MsgBaseType::FidoMsg; break;
    case 2: r.BaseTyp = MsgBaseType::Squish; break;
    case 3: r.BaseTyp = MsgBaseType::Jam; break;
    default: break;
  }
  // Hudson areas get no path; the others get the path converted for their base type.
  r.Path = (type & 0x0F) == 0 ? "" : ForeignBasePath(path, r.BaseTyp.Type(), kPathCapacity);
  static constexpr char kKinds[] = {AreaKind::Echomail, AreaKind::Netmail, AreaKind::Local,
                                    AreaKind::Bad, AreaKind::Dupes};
  // The high nibble is the kind: 0 echomail, 1 netmail, 2 local, 3 bad, 4 dupes. Values 5 to 15
  // keep the kind.
  if (const unsigned kind = (type & 0xF0) >> 4; kind < 5) r.Typ = kKinds[kind];
  const uint8_t aka = ByteAt(rec, 60);
  // The AKA index must be below 32 and below the header's count, and it must give a non-zero
  // address; otherwise MainAka stays.
  if (aka < kMaxOwnAddresses && aka < ByteAt(Header, 3250) && Akas[aka].Zone != 0)
    r.MainAka = Akas[aka];
  // Group codes from 32 up give no letter, and the group stays.
  if (const char letter = FastEchoGroupLetter(ByteAt(rec, 61))) r.Group = letter;
  TakeAreaFlags(*area, WordAt(rec, 64));
  r.MaxMsgs = WordAt(rec, 78);
  r.DaysOld = WordAt(rec, 76);
  r.AgeExtra = WordAt(rec, 80);
  area->Modified = true;
  // The conference number at 54 places the area where the node bits find it.
  PlaceArea(area, WordAt(rec, 54), Field(rec, 0, 52));
}

void TFastEchoImporter::TakeArea141(const std::string& rec) {
  const std::string tagField = Field(rec, 0, 41);
  const std::string tag = znstring::STUPCASE(znstring::TRIM(tagField));
  const uint16_t board = WordAt(rec, 42);
  const uint16_t bits = WordAt(rec, 46);
  // Bits 8 to 10 give the base: 0 Hudson, 1 msg, 2 Squish, 3 JAM, 7 passthrough.
  const unsigned base = (bits & 0x700) >> 8;
  if (base == 0 && !HudsonBoardInLimit(tag, board)) return;
  TArea* area = AreaOfTag(Config, tag, true);
  if (!area) return;
  AreaRecord& r = area->Rec;
  area->Links.clear();
  static constexpr char kKinds[] = {AreaKind::Echomail, AreaKind::Netmail, AreaKind::Local,
                                    AreaKind::Bad, AreaKind::Dupes};
  if (const uint8_t kind = ByteAt(rec, 41); kind < 5) r.Typ = kKinds[kind];
  if (board < 0x4000) r.Nr = board;
  r.MaxMsgs = WordAt(rec, 44);
  r.DaysOld = WordAt(rec, 48);
  r.ReadLevel = WordAt(rec, 52);
  r.WriteLevel = WordAt(rec, 54);
  r.AgeExtra = WordAt(rec, 60);
  r.Desc = znstring::TRIM(Field(rec, 122, 42)).substr(0, kAreaDescSize);
  r.Origin.clear();
  const std::string path = znstring::TRIM(Field(rec, 66, 56));
  switch (base) {
    case 0:
      r.BaseTyp = MsgBaseType::Hudson;
      r.Nr = board;
      break;
    case 1: r.BaseTyp = MsgBaseType::FidoMsg; break;
    case 2: r.BaseTyp = MsgBaseType::Squish; break;
    case 3: r.BaseTyp = MsgBaseType::Jam; break;
    case 7: r.BaseTyp = MsgBaseType::Passthrough; break;
    default: break;
  }
  // Hudson and passthrough areas get no path.
  r.Path = base == 0 || base == 7 ? "" : ForeignBasePath(path, r.BaseTyp.Type(), kPathCapacity);
  // 1.41 counts its groups from 1.
  const unsigned code = (bits & 0xF8) >> 3;
  // Code 0 leaves the group. Codes 1 to 25 are shifted down by one, so code 1 gives 'A'. Codes 26
  // to 31 pass unchanged, so 27 gives '2'.
  if (code >= 1) {
    if (const char letter = FastEchoGroupLetter(code < 26 ? code - 1 : code)) r.Group = letter;
  }
  TakeAreaFlags(*area, WordAt(rec, 56));
  area->Modified = true;
  PlaceArea(area, WordAt(rec, 50), tagField);
}

bool TFastEchoImporter::HudsonBoardInLimit(const std::string& tag, uint16_t board) {
  // Boards 1 to 200 pass; any other number is reported and the area is not taken.
  if (board >= 1 && board <= 200) return true;
  // Taken, the area would have no base a toss could write to.
  const std::string text = "Error: Hudson Areanr nicht im Limit: " + tag + " (Board " + std::to_string(board) +
                           "), Area nicht übernommen";
  if (V141())
    ConsoleLine(text);
  else
    ReportError(text);
  return false;
}

void TFastEchoImporter::PlaceArea(TArea* area, unsigned conference, const std::string& tagField) {
  // A conference number beyond the table is reported, and the area stays unplaced.
  if (conference >= AreaTable.size()) {
    ReportError("Conference Nr falsch: " + tagField);
    return;
  }
  // A conference once found double stays empty for every later area.
  if (DoubleConferences.count(conference)) {
    ReportError("Area Doppelbelegung: " + tagField);
    return;
  }
  // Placing the same area twice is no conflict. Two different areas empty the slot, so neither
  // gets connections from the node bits.
  if (TArea* first = AreaTable[conference]; first && first != area) {
    ReportError("Area Doppelbelegung: " + first->Rec.Tag);
    ReportError("Area Doppelbelegung: " + tagField);
    AreaTable[conference] = nullptr;
    DoubleConferences.insert(conference);
    return;
  }
  AreaTable[conference] = area;
}

void TFastEchoImporter::TakeNode(const std::string& rec, size_t number) {
  const TNodeAddr addr = AddrAt(rec, 0);
  TLink* link = Config.FindLink(addr);
  if (!link) {
    // An existing link is updated even when memory is low; only creating a new one is skipped.
    if (MemoryBelow(kNodeMemory)) {
      if (V141())
        ConsoleLine("nicht genügend Speicher um Node zu übernehmen");
      else
        ReportError("nicht genügend Speicher um Node zu übernehmen");
      return;
    }
    link = &FindOrAddLink(Config, addr);
  }
  LinkRecord& r = link->Rec;
  size_t groupOffset, areaBitsOffset, areaBits;
  if (V141()) {
    // V141 takes the sysop from the name block, by node number.
    if (number < SysopNames.size()) r.Sysop = SysopNames[number].substr(0, kLinkSysopSize);
    r.PktPwd = Field(rec, 24, 9);
    r.MgrPwd = Field(rec, 33, 9);
    FindBestAka(Config.Settings.AkaList, addr, r.UseAka);
    const uint16_t options = WordAt(rec, 20);
    // These options are only applied when their bit is set: 0x400 clears Active and 0x800 sets
    // AutoCreate.
    if (options & 0x200) link->SetFlag(LinkFlag::ArcMail060, true);
    if (options & 0x08) link->SetArcmailStatus(MailStatusBit::Crash);
    if (options & 0x04) link->SetArcmailStatus(MailStatusBit::Direct);
    if (options & 0x80) link->SetArcmailStatus(MailStatusBit::Hold);
    if (options & 0x400) link->SetFlag(LinkFlag::Active, false);
    if (options & 0x800) link->SetFlag(LinkFlag::AutoCreate, true);
    r.Level = WordAt(rec, 22);
    groupOffset = 42;
    areaBitsOffset = 50;
    // V141 area bits are capped at the area count and at 2048.
    areaBits = std::min<size_t>(WordAt(Header, 8), 256 * 8);
  } else {
    r.Sysop = Field(rec, 59, 36).substr(0, kLinkSysopSize);
    r.PktPwd = Field(rec, 27, 9);
    r.MgrPwd = Field(rec, 36, 9).substr(0, kLinkMgrPwdSize);
    const uint8_t aka = ByteAt(rec, 16);
    // The node's AKA number is used when it is below 32 and below the header's count and gives a
    // non-zero address. Otherwise the best-matching own address is used.
    if (aka < kMaxOwnAddresses && aka < ByteAt(Header, 3250) && Akas[aka].Zone != 0)
      r.UseAka = Akas[aka];
    else
      FindBestAka(Config.Settings.AkaList, addr, r.UseAka);
    // Bytes 20, 21 and 22 form a 24-bit option word, lowest byte first.
    TakeNodeOptions(*link, ByteAt(rec, 20) | ByteAt(rec, 21) << 8 | static_cast<uint32_t>(ByteAt(rec, 22)) << 16);
    r.Level = WordAt(rec, 45);
    groupOffset = 47;
    areaBitsOffset = kNodeAreaBits;
    // Every byte after offset 95 holds eight area bits, so a 300-byte record gives 1640 bits.
    areaBits = (NodeSize - kNodeAreaBits) * 8;
  }
  // A password that is given is checked: the other program checks it too.
  link->SetFlag(LinkFlag::CheckPktPwd, !r.PktPwd.empty());
  // A clear group bit makes the link a member.
  for (unsigned n = 0; n < 32; ++n) {
    // Bits go from the top of each byte down: n = 0 is 0x80 of the first byte.
    const uint8_t byte = ByteAt(rec, groupOffset + n / 8);
    const char letter = FastEchoGroupLetter(n);
    if (!(byte & (0x80 >> (n % 8))) && r.Group.find(letter) == std::string::npos &&
        r.Group.size() < kLinkGroupSize)
      r.Group += letter;
  }
  // Area bit j, counted from the top bit of each byte, connects the area in conference j; j = 9 is
  // 0x40 of the second byte.
  for (size_t j = 0; j < areaBits && j < AreaTable.size(); ++j) {
    if (!(ByteAt(rec, areaBitsOffset + j / 8) & (0x80 >> (j % 8)))) continue;
    if (TArea* area = AreaTable[j]) area->Connect(link, &Config.Links);
  }
  link->Modified = true;
}

void TFastEchoImporter::TakeNodeOptions(TLink& link, uint32_t options) {
  // Each option is set both ways, unlike the V141 path.
  link.SetFlag(LinkFlag::Active, !(options & NodeOption::Passive));
  link.SetFlag(LinkFlag::ArcMail060, options & NodeOption::ArcMail060);
  link.SetFlag(LinkFlag::AutoCreate, options & NodeOption::AllowAreaCreate);
  const unsigned flavour = (options >> NodeOption::ArcmailStatusShift) & NodeOption::ArcmailStatusMask;
  // Direct is bit 10, and the two-bit field at bit 8 adds Hold for 1 or Crash for 2. 0x500, for
  // example, gives Direct plus Hold.
  uint8_t status = options & NodeOption::ArcmailDirect ? MailStatusBit::Direct : 0;
  if (flavour == NodeOption::ArcmailHold) status |= MailStatusBit::Hold;
  if (flavour == NodeOption::ArcmailCrash) status |= MailStatusBit::Crash;
  link.SetArcmailStatus(status);
  link.SetFlag(LinkFlag::Notify, !(options & NodeOption::NoNotify));
  const unsigned packer = (options >> NodeOption::PackerShift) & NodeOption::PackerMask;
  // A letter of 0 keeps the link's packer.
  if (const char letter = NodePacker(packer, link.Rec.Address)) link.Rec.Packer = letter;
}

char TFastEchoImporter::NodePacker(unsigned number, const TNodeAddr& addr) const {
  if (number == NodeOption::PlainPackets) return ' ';
  const std::string node = "Node " + znstring::ADDRTOADDRSTR(addr) + ": ";
  // Numbers within the DOS list use that list. Larger ones fall to the OS/2 list, and past that
  // list too to the usual letters.
  const std::vector<std::string>& list = number < DosPackers.size() ? DosPackers : Os2Packers;
  // A missing entry is reported in both cases. When there is no usual letter either, 0 leaves the
  // packer.
  if (number >= list.size()) {
    const char usual = UsualPackerLetter(number);
    Report(node + "Packer Nr " + std::to_string(number) + " fehlt in der Packerliste, " +
           (usual ? "nach Standardliste " + ArcLetterToName(usual) : std::string("Packer nicht übernommen")));
    return usual;
  }
  const std::string& entry = list[number];
  const std::string tag = TextAt(entry, 0, kPackerTagSize);
  // The tag decides first, then the command's program. An unknown packer is reported and gives 0.
  if (const char letter = FastEchoPackerLetter(tag, TextAt(entry, kPackerTagSize, kPackerCommandSize)))
    return letter;
  Report(node + "Packer \"" + tag + "\" (Nr " + std::to_string(number) +
         ") ist hier unbekannt, Packer nicht übernommen");
  return 0;
}

// Each line once: a rerun of the import leaves the file as it was.
void TFastEchoImporter::WriteRoutes() {
  if (Routes.empty()) return;
  const std::string fileName = Config.HomeDir + "txrroute.cfg";
  std::string text;
  // A missing file counts as empty; a file that cannot be read stops the step with nothing
  // written.
  if (platform::PathExists(fileName) && platform::ReadWholeFile(fileName, text) != 0) {
    ReportError("kann " + fileName + " nicht lesen, Routing-Regeln nicht übernommen");
    return;
  }
  std::vector<std::string> lines = TextLines(text);
  // The file is written only when the count of lines grew.
  const size_t before = lines.size();
  for (const std::string& rec : Routes) {
    // patternOffset is 8 for V141 and 0 otherwise.
    const std::string line = FastEchoRouteLine(Config, rec, V141() ? 8 : 0);
    // A line equal to one already in the file, or to one added earlier in this run, is left out.
    if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end()) {
      lines.push_back(line);
      // A newline goes first when the old text does not end with one.
      text += (text.empty() || text.back() == '\n' ? "" : "\n") + line + "\n";
    }
  }
  // The file is replaced as a whole through ReplaceFileAtomically; a failure is reported.
  if (lines.size() != before && platform::ReplaceFileAtomically(fileName, text) != 0)
    ReportError("Error: beim schreiben von " + fileName);
}
