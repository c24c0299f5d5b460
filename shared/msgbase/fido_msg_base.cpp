// A message file is a 190-byte header, then the text and a NUL byte.
// Header (numbers are little-endian 16-bit words):
//     0 sender, 36 bytes, NUL-terminated       36 addressee, 36 bytes
//    72 subject, 72 bytes                     144 date "DD NNN YY  HH:II:SS", NUL
//   164 times read   166 destination node   168 origin node   170 cost
//   172 origin net   174 destination net    176 destination zone
//   178 origin zone  180 destination point  182 origin point
//   184 reply to     186 attribute          188 next reply
// Zones and points are written as 0: they travel in the INTL, FMPT and TOPT
// control lines.
#include "shared/msgbase/fido_msg_base.h"

#include <algorithm>
#include <utility>

#include "platform/byte_codec.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/fileio/planted_file.h"
#include "shared/msgbase/mem_msg.h"

namespace {

template <size_t N>
void ReadField(bytes::Reader& r, std::array<uint8_t, N>& field) {
  const std::string s = r.raw(N);
  std::copy(s.begin(), s.end(), field.begin());
}

template <size_t N>
std::string FieldText(const std::array<uint8_t, N>& field) {
  return std::string(field.begin(), std::find(field.begin(), field.end(), 0));
}

template <size_t N>
void SetFieldText(std::array<uint8_t, N>& field, const std::string& text) {
  field.fill(0);
  std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

struct MsgAttrPair {
  uint16_t stored;
  TMsgAttr attr;
};

// Bits that map one to one; Hold and Crash together mean Direct, and Sent
// stands for Scanned too.
constexpr MsgAttrPair kAttrPairs[] = {
    {0x0001, MsgAttr::Private},    {0x0004, MsgAttr::Read},        {0x0010, MsgAttr::FileAttach},
    {0x0020, MsgAttr::InTransit},  {0x0040, MsgAttr::Orphan},      {0x0080, MsgAttr::KillSent},
    {0x0100, MsgAttr::Local},      {0x0800, MsgAttr::FileRequest}, {0x1000, MsgAttr::ReceiptReq},
    {0x2000, MsgAttr::ConfirmReq},
};
constexpr uint16_t kStoredCrash = 0x0002;
constexpr uint16_t kStoredSent = 0x0008;
constexpr uint16_t kStoredHold = 0x0200;
constexpr int64_t kAttrOffset = 186;
// Header words that readers, reply linkers and the scan's own mark change in
// a message that stays the same: times read, reply to, the attribute and
// next reply.
constexpr TFileMark::TByteRange kUncheckedHeaderBytes[] = {{164, 2}, {184, 6}};

TMsgAttr StoredToMsgAttr(uint16_t stored) {
  TMsgAttr attr = 0;
  for (const MsgAttrPair& p : kAttrPairs) {
    if (stored & p.stored) attr |= p.attr;
  }
  if (stored & kStoredSent) attr |= MsgAttr::Sent | MsgAttr::Scanned;
  const bool hold = stored & kStoredHold;
  const bool crash = stored & kStoredCrash;
  if (hold && crash) attr |= MsgAttr::Direct;
  else if (hold) attr |= MsgAttr::Hold;
  else if (crash) attr |= MsgAttr::Crash;
  return attr;
}

uint16_t MsgAttrToStored(TMsgAttr attr) {
  uint16_t stored = 0;
  for (const MsgAttrPair& p : kAttrPairs) {
    if (attr & p.attr) stored |= p.stored;
  }
  if (attr & (MsgAttr::Sent | MsgAttr::Scanned)) stored |= kStoredSent;
  if (attr & MsgAttr::Hold) stored |= kStoredHold;
  if (attr & MsgAttr::Crash) stored |= kStoredCrash;
  return stored;
}

}  // namespace

std::array<uint8_t, TFidoMsgHeader::kSize> TFidoMsgHeader::Encode() const {
  bytes::Writer w(kSize);
  w.raw(FromName.data(), FromName.size());
  w.raw(ToName.data(), ToName.size());
  w.raw(Subject.data(), Subject.size());
  w.raw(DateTime.data(), DateTime.size());
  for (uint16_t v : {TimesRead, DestNode, OrigNode, Cost, OrigNet, DestNet, DestZone, OrigZone,
                     DestPoint, OrigPoint, ReplyTo, Attr, NextReply}) {
    w.u16(v);
  }
  std::array<uint8_t, kSize> out{};
  std::copy_n(w.data().begin(), kSize, out.begin());
  return out;
}

TFidoMsgHeader TFidoMsgHeader::Decode(const std::array<uint8_t, kSize>& bytes) {
  bytes::Reader r(bytes.data(), bytes.size());
  TFidoMsgHeader h;
  ReadField(r, h.FromName);
  ReadField(r, h.ToName);
  ReadField(r, h.Subject);
  ReadField(r, h.DateTime);
  for (uint16_t* v : {&h.TimesRead, &h.DestNode, &h.OrigNode, &h.Cost, &h.OrigNet, &h.DestNet,
                      &h.DestZone, &h.OrigZone, &h.DestPoint, &h.OrigPoint, &h.ReplyTo, &h.Attr,
                      &h.NextReply}) {
    *v = r.u16();
  }
  return h;
}

TFidoMsgBase::TFidoMsgBase() : TFolderBase("msg", 0, kUncheckedHeaderBytes) {}

void TFidoMsgBase::SetPath(const std::string& path) {
  std::string folder = path;
  while (!folder.empty() && static_cast<unsigned char>(folder.back()) < 0x21) folder.pop_back();
  if (folder.empty()) folder = ".";
  if (folder.back() != '/') folder += '/';
  TMsgBase::SetPath(folder);
  Folder.SetDirectory(Path);
}

void TFidoMsgBase::HeaderToMem(TMsgHeader& header) {
  header.OrigAddr = TNodeAddr{0, Header.OrigNet, Header.OrigNode, 0};
  header.DestAddr = TNodeAddr{0, Header.DestNet, Header.DestNode, 0};
  header.FromName = FieldText(Header.FromName);
  header.ToName = FieldText(Header.ToName);
  header.Subject = FieldText(Header.Subject);
  ParseFidoDate(Header.DateTime, header.DateWritten);
  zndate::GETACTDATETIME16(header.DateArrived);
  header.Attr = StoredToMsgAttr(Header.Attr);
}

void TFidoMsgBase::MemToHeader(const TMsgHeader& header) {
  Header.Attr = MsgAttrToStored(header.Attr);
  Header.OrigNet = header.OrigAddr.Net;
  Header.OrigNode = header.OrigAddr.Node;
  Header.DestNet = header.DestAddr.Net;
  Header.DestNode = header.DestAddr.Node;
  Header.OrigZone = Header.DestZone = 0;
  Header.OrigPoint = Header.DestPoint = 0;
  FormatFidoDate(header.DateWritten, Header.DateTime);
  SetFieldText(Header.FromName, header.FromName);
  SetFieldText(Header.ToName, header.ToName);
  SetFieldText(Header.Subject, header.Subject);
  Header.ReplyTo = static_cast<uint16_t>(header.ReplyTo);
  Header.NextReply = static_cast<uint16_t>(header.FirstReply);
}

void TFidoMsgBase::LoadMsg(TMemMsg& msg) {
  msg.Clear(MsgType::Netmail);
  Status = MsgBaseStatus::Ok;
  std::array<uint8_t, TFidoMsgHeader::kSize> bytes{};
  size_t read = 0;
  if (!ReadCurrentFile(msg, bytes, read)) return;
  if (read < bytes.size()) {
    const bool empty = read == 0 && Status == MsgBaseStatus::Ok;
    Status = MsgBaseStatus::ReadError;
    if (empty) {
      // An empty file left by a crashed writer holds nothing to keep.
      platform::RemoveFile(CurrentFile);
      Folder.Forget(Current);
    }
    return;
  }
  Header = TFidoMsgHeader::Decode(bytes);
  HeaderToMem(msg.Header);
  msg.ParseKludges();
}

uint16_t TFidoMsgBase::AppendMsg(TMemMsg& msg) {
  DropReadAhead();
  MemToHeader(msg.Header);
  const std::array<uint8_t, TFidoMsgHeader::kSize> header = Header.Encode();
  const std::string_view text = msg.HasBuffer() ? msg.TextView() : std::string_view();
  std::string data(header.begin(), header.end());
  data.append(text.substr(0, text.find('\0')));
  data.push_back('\0');
  Status = Folder.WriteNext(data) != 0 ? MsgBaseStatus::Ok : MsgBaseStatus::WriteError;
  return Status;
}

void TFidoMsgBase::RewriteHeader(int32_t n, const TMsgHeader& header) {
  DropReadAhead();
  Status = MsgBaseStatus::Ok;
  SeekMsg(n);
  // Only message n itself: SeekMsg lands on the next one when n is gone.
  if (!Found() || Current != n) return;
  platform::File file;
  int rc = file.OpenGuarded(CurrentFile, platform::OpenMode::kReadWrite);
  if (rc != platform::kOsOk) fileutil::ReportPlantedFile(CurrentFile, "geschrieben", false);
  std::array<uint8_t, TFidoMsgHeader::kSize> bytes{};
  size_t got = 0;
  // Times read and cost are the message's own: start from its stored header.
  if (rc == platform::kOsOk) rc = file.ReadAt(0, bytes.data(), bytes.size(), got);
  if (rc == platform::kOsOk && got == bytes.size()) Header = TFidoMsgHeader::Decode(bytes);
  MemToHeader(header);
  bytes = Header.Encode();
  if (rc == platform::kOsOk) rc = file.WriteAt(0, bytes.data(), bytes.size());
  if (rc == platform::kOsOk) rc = file.Close();
  if (rc != platform::kOsOk) Status = MsgBaseStatus::WriteError;
}

void TFidoMsgBase::MarkScanned(int32_t n, const TMsgHeader& read) {
  Status = MsgBaseStatus::Ok;
  std::optional<TFileMark> mark = ScannedFileMark(n, read);
  if (mark && mark->Write() != platform::kOsOk) Status = MsgBaseStatus::WriteError;
}

std::optional<TFileMark> TFidoMsgBase::ScannedFileMark(int32_t n, const TMsgHeader& read) {
  // A scan asks for the message it has just read: no seek then.
  if (!Found() || Current != n) SeekMsg(n);
  if (!Found() || Current != n) return std::nullopt;
  // Sent stands for both marks and lies in the attribute word's low byte,
  // whose bits all have attributes: that byte alone is written, so times
  // read, cost and the high attribute bits stay as they are on the disk,
  // and nothing needs reading first.
  const char low =
      static_cast<char>(MsgAttrToStored(read.Attr | MsgAttr::Scanned | MsgAttr::Sent) & 0xFF);
  // The mark of the message just read goes only into a file that still
  // holds what was read (and sent); after a seek there is nothing to hold
  // it to.
  return TFileMark{CurrentHandle.IsOpen() ? std::string() : CurrentFile, kAttrOffset, std::string(1, low),
                   std::move(CurrentHandle),
                   CurrentReadContent()};
}
