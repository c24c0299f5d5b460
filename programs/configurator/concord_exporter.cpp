/*
 * Writes the configuration's message areas as board records into a Concord mailbox's MAREAS.DAT,
 * taking the record size and the address table from CONFIG.DAT. The constructor checks both files
 * and records the first problem in Status. ReadBoard loads one record into Buffer, the Set*
 * overrides patch fields of Buffer from one area, and WriteBoard stores Buffer, growing the file
 * and raising the highest board number in CONFIG.DAT when needed. Commit writes the areas first
 * and the configuration only after that succeeds.
 */
#include "programs/configurator/concord_exporter.h"

#include <cctype>

#include "shared/fileio/file_paths.h"
#include "support/znlib/znstring.h"

namespace {

constexpr size_t kRecordSizeOffset = 16;
constexpr size_t kHighestBoardOffset = 38;
// Byte 787 of the main block counts the 64-byte records that lie between the main block and the
// address table.
constexpr size_t kSkippedCountOffset = kConcordHeaderSize + 787;
// The last byte of the main block counts the 28-byte address records.
constexpr size_t kAddressCountOffset = kConcordHeaderSize + kConcordMainSize - 1;
constexpr size_t kSkippedSize = 64;
constexpr size_t kAddressRecordSize = 28;
constexpr size_t kAddressOffset = 16;
// Up to 30 addresses are read, but SetAka matches only the first 29, because the board's address
// field holds 1..29.
constexpr size_t kAddressesRead = 30;
constexpr size_t kAddressesCompared = 29;
constexpr uint32_t kActiveBit = 0x1;
constexpr uint32_t kAllGroupsBit = 0x4000;

// Hudson, JAM and *.MSG get codes 0 to 2. Every other type gets 3, including Squish, which
// AcceptArea also lets through.
uint8_t BaseTypeCode(MsgBaseType baseTyp) {
  switch (baseTyp) {
    case MsgBaseType::Hudson: return 0;
    case MsgBaseType::Jam: return 1;
    case MsgBaseType::FidoMsg: return 2;
    default: return 3;
  }
}

}  // namespace

TConcordExporter::TConcordExporter(const std::string& dir, const std::string& hudsonDir)
    : TMailboxExporter(dir + "CONFIG.DAT", dir + "MAREAS.DAT"), HudsonDir(hudsonDir) {
  // Status comes from the base constructor. Each later check returns at the first failure, so
  // Status names the first problem found.
  if (Status != MailboxStatus::Ok) return;
  MailboxDir = dir;
  if (!ReadConfig()) {
    Status = MailboxStatus::ConfigNotFound;
    return;
  }
  // A record size that cannot hold the fields written belongs to another
  // version of Concord; writing there would overwrite the next board.
  if (RecordSize < kConcordBoardSize) {
    Status = MailboxStatus::WrongVersion;
    return;
  }
  // MAREAS.DAT is checked last. A missing or unloadable file is reported as ConfigNotFound, the
  // same as for CONFIG.DAT.
  if (!fileutil::FileExists(ChangedFile) || Areas.Load(ChangedFile) != 0) Status = MailboxStatus::ConfigNotFound;
}

bool TConcordExporter::ReadConfig() {
  if (!fileutil::FileExists(ConfigFile) || Config.Load(ConfigFile) != 0) return false;
  std::vector<uint8_t> bytes;
  if (!Config.Read(0, kConcordHeaderSize + kConcordMainSize, bytes)) return false;
  TBoardRecord head(0);
  head.Bytes = std::move(bytes);
  RecordSize = head.U16(kRecordSizeOffset);
  // Example: with 2 skipped records, the address table starts at 66 + 10369 + 2 x 64 = 10563.
  const size_t addressStart = kConcordHeaderSize + kConcordMainSize + head.U8(kSkippedCountOffset) * kSkippedSize;
  // The count byte can claim up to 255 addresses. Only 30 are read, so at most 30 x 28 = 840 bytes
  // are requested.
  const size_t addresses = std::min<size_t>(head.U8(kAddressCountOffset), kAddressesRead);
  if (!Config.Read(addressStart, addresses * kAddressRecordSize, bytes)) return false;
  TBoardRecord table(0);
  table.Bytes = std::move(bytes);
  Akas.clear();
  // Akas[i] is the node address at byte 16 of the i-th 28-byte record.
  for (size_t i = 0; i < addresses; ++i) Akas.push_back(table.Addr(i * kAddressRecordSize + kAddressOffset));
  return true;
}

bool TConcordExporter::AcceptArea(const TArea* area) {
  if (!TMailboxExporter::AcceptArea(area)) return false;
  const MsgBaseType base = area->Rec.BaseTyp.Type();
  return base == MsgBaseType::Hudson || base == MsgBaseType::Jam || base == MsgBaseType::FidoMsg ||
         base == MsgBaseType::Squish;
}

bool TConcordExporter::ReadBoard(uint32_t n) {
  // Board numbers start at 1. Board 0 or a failed read leaves Buffer as 405 zero bytes and returns
  // false without changing Board. Only 405 bytes are read, even when RecordSize is larger.
  if (n == 0 || !Areas.Read((n - 1) * RecordSize, kConcordBoardSize, Buffer.Bytes)) {
    Buffer.Bytes.assign(kConcordBoardSize, 0);
    return false;
  }
  Board = n;
  return true;
}

bool TConcordExporter::WriteBoard(uint32_t n) {
  if (Status != MailboxStatus::Ok || n == 0) return false;
  // Example: with RecordSize 512 and a 512-byte file, writing board 3 needs 1536 bytes. A 405-byte
  // record with only the signature goes to 512, 619 zero bytes pad the file to 1536, and board 3
  // is written at 1024.
  const size_t end = static_cast<size_t>(n) * RecordSize;
  if (Areas.Size() < end) {
    TBoardRecord empty(kConcordBoardSize);
    empty.SetU32(0, kConcordSignature);
    Areas.Write(Areas.Size(), empty.Bytes);
    if (Areas.Size() < end) Areas.Write(Areas.Size(), std::vector<uint8_t>(end - Areas.Size(), 0));
  }
  // The signature is set on every write, so a record that was read back as zeros is still stored
  // with it.
  Buffer.SetU32(0, kConcordSignature);
  Areas.Write((n - 1) * RecordSize, Buffer.Bytes);
  std::vector<uint8_t> header;
  Config.Read(0, kConcordHeaderSize, header);
  TBoardRecord head(0);
  head.Bytes = std::move(header);
  // The highest board number only grows; writing a lower board leaves it unchanged.
  if (n > head.U32(kHighestBoardOffset)) {
    head.SetU32(kHighestBoardOffset, n);
    Config.Write(0, head.Bytes);
  }
  Board = n;
  return true;
}

void TConcordExporter::ClearBoard(uint32_t n) {
  // Buffer is saved and restored around the write, so a board being built survives clearing
  // another one. The written record is all zero except for the signature.
  const TBoardRecord saved = Buffer;
  Buffer.Clear();
  Buffer.SetU32(0, kConcordSignature);
  WriteBoard(n);
  Buffer = saved;
}

bool TConcordExporter::RecordMatchesArea(const TArea* area) {
  if (!area) return false;
  const std::string tag = Buffer.PString(344, 60);
  // A record with an empty tag never matches, so blank records are never taken for an area.
  return !tag.empty() && tag == area->Rec.Tag;
}

void TConcordExporter::SetName(const TArea& area) {
  // The description falls back to the tag. The tag is written twice: cut to 12 at 150, and up to
  // 60 at 344, where RecordMatchesArea and GetAreaTag read it.
  Buffer.SetPString(89, 60, area.Rec.Desc.empty() ? area.Rec.Tag : area.Rec.Desc);
  Buffer.SetPString(150, 12, area.Rec.Tag);
  Buffer.SetPString(344, 60, area.Rec.Tag);
}

void TConcordExporter::SetBase(const TArea& area) {
  Buffer.SetU8(8, BaseTypeCode(area.Rec.BaseTyp.Type()));
  Buffer.SetPString(9, 79, area.GetPath({HudsonDir, {}}));
  // Only the low byte of the area number fits; Hudson area 260 is stored as 4.
  if (area.Rec.BaseTyp == MsgBaseType::Hudson) Buffer.SetU8(183, static_cast<uint8_t>(area.Rec.Nr & 0xFF));
}

void TConcordExporter::SetKind(const TArea& area) {
  // The active bit is only OR-ed in, never cleared here. A passive area keeps whatever bit 0x1 the
  // record already had.
  if (!area.TestFlag(AreaFlag::Passive)) Buffer.SetU32(4, Buffer.U32(4) | kActiveBit);
  switch (area.Rec.Typ) {
    // Ordered areas leave both kind bytes as the record already had them.
    case AreaKind::Ordered: break;
    case AreaKind::Local: Buffer.SetU8(184, 0); break;
    case AreaKind::Echomail:
      Buffer.SetU8(184, 1);
      Buffer.SetU8(185, 2);
      break;
    case AreaKind::Netmail:
      Buffer.SetU8(184, 2);
      Buffer.SetU8(185, 1);
      break;
    default:
      Buffer.SetU8(184, 0);
      Buffer.SetU8(185, 0);
  }
}

void TConcordExporter::SetLimits(const TArea& area) {
  Buffer.SetU16(263, area.Rec.DaysOld);
  Buffer.SetU16(265, area.Rec.AgeExtra);
  Buffer.SetU16(267, area.Rec.MaxMsgs);
}

void TConcordExporter::SetAka(const TArea& area) {
  // The stored number is 1-based. An address that is not among the first 29 entries, or an empty
  // table, leaves byte 271 unchanged.
  for (size_t i = 1; i <= kAddressesCompared && i <= Akas.size(); ++i) {
    if (!znstring::SAMEADDR(Akas[i - 1], area.Rec.MainAka)) continue;
    Buffer.SetU8(271, static_cast<uint8_t>(i));
    break;
  }
  Buffer.SetPString(273, 60, area.GetOrigin());
}

void TConcordExporter::SetDefaults(const TArea&) {
  Buffer.SetU8(167, 0);
  // Both fields are set to 32000 only when they are 0, so a non-zero value already in the record
  // survives a re-export.
  for (size_t offset : {216u, 241u})
    if (Buffer.U16(offset) == 0) Buffer.SetU16(offset, 32000);
}

void TConcordExporter::SetGroup(const TArea& area) {
  const char group = area.Rec.Group;
  // '*' sets the all-groups bit and leaves the group string untouched.
  if (group == '*') {
    Buffer.SetU32(4, Buffer.U32(4) | kAllGroupsBit);
    return;
  }
  // A group above 'Z' becomes "A" plus its upper-case letter, so 'c' is stored as "AC". Any other
  // character is stored as it is.
  if (group > 'Z')
    Buffer.SetPString(163, 3, std::string("A") + static_cast<char>(std::toupper(static_cast<unsigned char>(group))));
  else
    Buffer.SetPString(163, 3, std::string(1, group));
}

int TConcordExporter::Commit() {
  // If the areas file fails to commit, its code is returned and CONFIG.DAT is not committed.
  const int rc = Areas.Commit();
  if (rc != 0) return rc;
  return Config.Commit();
}
