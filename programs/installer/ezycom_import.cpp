// The links of Ezycom's echomail manager and its message boards, taken into
// the link and area lists (record layouts in ezycom_reader.h).
#include <cstdio>

#include "programs/installer/console_line.h"
#include "programs/installer/ezycom_reader.h"
#include "programs/installer/foreign_path.h"
#include "programs/installer/import_target.h"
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
#include "shared/fileio/file_util.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// Capacity of the stored directory paths; ForeignDir and substr cut to it.
constexpr size_t kPathCapacity = 79;
constexpr uint16_t kMaxBoardNumber = 0xFFFF;

// Trims before upper-casing, so padded and mixed-case tags and passwords compare equal.
std::string Upper(const std::string& text) { return znstring::STUPCASE(znstring::TRIM(text)); }

// Maps the packer code of a link record to an archive letter. Code 4 and codes above 6 return the
// link's current packer, so the packer stays as it is.
char PackerLetter(uint8_t code, char unchanged) {
  switch (code) {
    case 0: return 'Z';
    case 1: return 'L';
    case 2: return 'J';
    case 3: return 'A';
    case 5: return 'O';
    case 6: return 'S';
    default: return unchanged;
  }
}

// Kind 'P' counts with the ordered and echomail kinds, so a board that is not echomail must not
// take the tag of such an area.
bool IsEchoKind(const TArea* area) {
  const char kind = area->Rec.Typ;
  return kind == AreaKind::Ordered || kind == AreaKind::Echomail || kind == 'P';
}

void TakeLinkRecord(TLink& link, const std::string& rec) {
  for (int letter = 0; letter < 26; ++letter) {
    // Letter 0..25 is bit letter%8 of byte 31 + letter/8; 'K' (10), for example, is bit 2 of byte
    // 32. A letter already present is not added again, and none is added once Group is full, so a
    // second import leaves Group as it was.
    if (!(ByteAt(rec, 31 + letter / 8) & (1u << (letter % 8)))) continue;
    const char c = static_cast<char>('A' + letter);
    if (link.Rec.Group.find(c) == std::string::npos && link.Rec.Group.size() < kLinkGroupSize)
      link.Rec.Group += c;
  }
  // The current packer is passed as the fallback, so an unknown code changes nothing.
  link.Rec.Packer = PackerLetter(ByteAt(rec, 35), link.Rec.Packer);

  const uint8_t options = ByteAt(rec, 36);
  // Active is set both ways. The arcmail statuses are applied only when their bit is set.
  link.SetFlag(LinkFlag::Active, options & 0x01);
  if (options & 0x02) link.SetArcmailStatus(MailStatusBit::Crash);
  if (options & 0x04) link.SetArcmailStatus(MailStatusBit::Hold);
  if (options & 0x40) link.SetArcmailStatus(MailStatusBit::Direct);
  link.SetFlag(LinkFlag::AutoCreate, options & 0x08);

  // The area-manager password wins. The password at 37 is taken only when the area-manager
  // password is empty.
  std::string password = Upper(StringAt(rec, 58));
  if (password.empty()) password = Upper(StringAt(rec, 37));
  link.Rec.MgrPwd = password.substr(0, kLinkMgrPwdSize);
  link.Rec.Capability = ByteAt(rec, 80) & 0x01;
  // The packet password is a fixed 9-byte field ending in a zero, not a string with a length byte,
  // hence TextAt.
  link.Rec.PktPwd = znstring::STUPCASE(TextAt(rec, 150, 9)).substr(0, kMaxPktPwdLength);
  link.Modified = true;
}

// Right-aligns the number in five columns and adds a space: 42 with "FOO" gives "   42 FOO". The 8
// bytes hold 65535, the space and the terminator.
std::string BoardLine(uint16_t number, const std::string& name) {
  char text[8];
  std::snprintf(text, sizeof text, "%5u ", static_cast<unsigned>(number));
  return text + name;
}

}  // namespace

// The settings are written first. The links come before the boards, because ImportBoards looks
// links up in the table that ImportLinks fills.
void TEzycomReader::ImportAreasLinks(TImportTarget& config) {
  config.Settings.MailboxType = Version.MailboxType;
  ImportPathsAndOptions(config);
  config.WriteSettings();

  // The table is value-initialized, so every link number without a record stays nullptr, and
  // ImportBoards skips it.
  LinkTable table{};
  ImportLinks(config, table);
  config.SaveLinksIfChanged();

  ImportBoards(config, table);
  config.SaveAreasIfChanged();
}

void TEzycomReader::ImportPathsAndOptions(TImportTarget& config) {
  // Pairs each config.ezy offset with the settings member it fills. The entry at 635 follows the
  // one at 1367, so a non-empty value at 635 overwrites that outbound.
  const struct {
    size_t offset;
    std::string TMainConfig::*field;
  } paths[] = {{1306, &TMainConfig::InBound},
               {1367, &TMainConfig::OutBound},
               {635, &TMainConfig::OutBound},
               {1550, &TMainConfig::SemaphorePath}};
  for (const auto& p : paths) {
    const std::string value = StringAt(Config, p.offset);
    // An empty field leaves the current setting alone.
    if (!value.empty()) config.Settings.*p.field = ForeignDir(value, kPathCapacity);
  }

  // When constant.ezy was replaced by zeros, no option is set and MinDiskSpace becomes 0.
  const uint16_t options = WordAt(Constant, 181);
  if (options & 0x1) config.Settings.SetFlag(ProcessorFlag::CRCDupeCheck, true);
  if (options & 0x2) config.Settings.SetFlag(ProcessorFlag::Kill0ByteNM, true);
  if (options & 0x10) config.Settings.MailerType = MailerKind::Binkley;
  // Kilobytes to bytes: 2048 gives 2097152.
  config.Settings.MinDiskSpace = static_cast<int32_t>(WordAt(Constant, 418)) * 1024;
}

void TEzycomReader::ImportLinks(TImportTarget& config, LinkTable& table) {
  MessageProc(0, "übernehme Link-Daten", 4);
  TRecordFile file;
  if (!file.Open(Dir + "echomgr.ezy")) return;
  std::string rec;
  // position also counts the empty records it skips, so it equals the link number that
  // messages.ezy uses for the record.
  for (size_t position = 1; file.Next(kEzyLinkSize, rec); ++position) {
    const TNodeAddr addr = AddrAt(rec, 0);
    // Zone 0 marks an empty record.
    if (addr.Zone == 0) continue;
    TLink* link = config.FindLink(addr);
    if (!link) {
      auto fresh = std::make_unique<TLink>();
      fresh->Rec.Address = addr;
      // When no own address fits, the first AKA is used and a marker text is put into Sysop.
      if (!FindBestAka(config.Settings.AkaList, addr, fresh->Rec.UseAka)) {
        ::GetAka(config.Settings.AkaList, 1, fresh->Rec.UseAka);
        fresh->Rec.Sysop = "AbsAKAs ?";
      }
      link = fresh.get();
      config.Links.Insert(std::move(fresh));
    }
    // Records past 256 are still imported, but no board can refer to them.
    if (position < table.size()) table[position] = link;
    TakeLinkRecord(*link, rec);
  }
  file.ReportIfCut();
}

void TEzycomReader::ImportBoards(TImportTarget& config, const LinkTable& table) {
  MessageProc(0, "übernehme Area-Daten", 4);
  TRecordFile file;
  if (!file.Open(Dir + "messages.ezy")) return;
  // All boards share one base path, with a trailing separator and cut to the path capacity.
  const std::string basePath = fileutil::AddBackslash(EzyMsgBasePath()).substr(0, kPathCapacity);
  std::string rec;
  // Board numbers run from 1 to 65535, record n being board n. A board with an empty name is
  // skipped but still uses up its number.
  for (uint32_t number = 1; number <= kMaxBoardNumber && file.Next(kEzyBoardSize, rec); ++number) {
    const std::string name = znstring::TRIM(StringAt(rec, 0));
    if (name.empty()) continue;
    const uint16_t board = static_cast<uint16_t>(number);
    ConsoleLine(BoardLine(board, name));

    // Types 2 to 4 take the echo tag. The other types take the second tag, or the board name when
    // that tag is empty or already names an echo area.
    const uint8_t type = ByteAt(rec, 120);
    const bool echoType = type == 2 || type == 3 || type == 4;
    std::string tag;
    if (echoType) {
      tag = Upper(StringAt(rec, 31));
    } else {
      tag = Upper(StringAt(rec, 107));
      const TArea* named = tag.empty() ? nullptr : config.FindArea(tag);
      if (tag.empty() || (named && IsEchoKind(named))) tag = Upper(name);
    }
    if (!IsAcceptableAreaTag(tag)) {
      MessageProc(-1, "Board " + std::to_string(board) + ": Areaname \"" + tag +
                          "\" nicht zulässig, übersprungen", 4);
      continue;
    }
    TArea* area = config.FindArea(tag);
    // A second area under the tag of an echomail area would make the tag
    // ambiguous in every store and list.
    if (area && !echoType && IsEchoKind(area)) {
      MessageProc(-1, "Board " + std::to_string(board) + ": " + tag +
                          " ist bereits eine Echomail-Area, übersprungen", 4);
      continue;
    }

    // Read and write levels are taken only for an area that already existed, so a new area keeps
    // its default levels.
    const bool existed = area != nullptr;
    if (!area) {
      auto fresh = std::make_unique<TArea>();
      fresh->Rec.Tag = tag.substr(0, kAreaTagSize);
      area = fresh.get();
      config.Areas.Insert(std::move(fresh));
    }
    AreaRecord& r = area->Rec;
    r.BaseTyp = MsgBaseType::Ezycom;
    r.Path = basePath;
    r.Nr = board;
    r.Desc = name.substr(0, kAreaDescSize);
    // The group letter comes from the record first. The local and netmail types then force group
    // '0'.
    r.Group = static_cast<char>(ByteAt(rec, 218));
    // Types 3 and 4 become passthrough, and 4 is also ordered and passive. Values above 5 keep the
    // kind that is already there, with BaseTyp left at Ezycom.
    switch (type) {
      case 0:
      case 5:
        r.Typ = AreaKind::Local;
        r.Group = '0';
        break;
      case 1:
        r.Typ = AreaKind::Netmail;
        r.Group = '0';
        break;
      case 2:
        r.Typ = AreaKind::Echomail;
        break;
      case 3:
        r.BaseTyp = MsgBaseType::Passthrough;
        r.Typ = AreaKind::Echomail;
        break;
      case 4:
        r.BaseTyp = MsgBaseType::Passthrough;
        r.Typ = AreaKind::Ordered;
        area->SetFlag(AreaFlag::Passive, true);
        break;
      default:
        break;
    }
    const uint8_t flags = ByteAt(rec, 123);
    // Bit 0x01 sets both the SEEN-BY import flag and the PATH import flag.
    area->SetFlag(AreaFlag::ImportSeenBy, flags & 0x01);
    area->SetFlag(AreaFlag::ImportPath, flags & 0x01);
    area->SetFlag(AreaFlag::KillSeenBy, flags & 0x04);
    r.DaysOld = ByteAt(rec, 125);
    r.AgeExtra = ByteAt(rec, 126);
    r.MaxMsgs = WordAt(rec, 127);
    if (existed) {
      r.ReadLevel = WordAt(rec, 131);
      r.WriteLevel = WordAt(rec, 141);
    }
    r.Origin = StringAt(rec, 162).substr(0, kAreaOriginSize);
    const uint8_t akaNumber = ByteAt(rec, 213);
    TNodeAddr aka{};
    // MainAka changes only for AKA numbers 1 to 32 that give a non-zero address.
    if (akaNumber >= 1 && akaNumber <= 32 && GetAka(akaNumber, aka)) r.MainAka = aka;

    const uint8_t uplink = ByteAt(rec, 223);
    // The uplink is connected even when its export bit is clear. Its number is a byte, at most
    // 255, so it always falls within the 257 entries.
    if (uplink >= 1 && table[uplink]) area->Connect(table[uplink], &config.Links);
    for (size_t linkNumber = 1; linkNumber < table.size(); ++linkNumber) {
      // Link n is bit (n-1)%8 of byte 224 + (n-1)/8, so link 10 is bit 1 of byte 225.
      const size_t byte = (linkNumber - 1) / 8, bit = (linkNumber - 1) % 8;
      TLink* link = table[linkNumber];
      if (!(ByteAt(rec, 224 + byte) & (1u << bit)) || !link) continue;
      area->Connect(link, &config.Links);
      // Uplink gets its address only when the uplink's export bit is also set.
      if (linkNumber == uplink) r.Uplink = link->Rec.Address;
    }
    // Every board taken is marked modified, whether it is new or existing.
    area->Modified = true;
  }
  file.ReportIfCut();
}
