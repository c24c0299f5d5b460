#include "shared/msgbase/pkt_base.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/cut_in_place.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/znlib/znstring.h"

namespace {

// Reading and writing alike; a buffered link packet goes to the file in
// writes of this size.
constexpr size_t kBufferSize = 65280;
constexpr uint16_t kCapabilityType2Plus = 1;
constexpr uint16_t kCapabilityCopy = 0x0100;
constexpr size_t kMaxNameLength = pkt::kNameFieldSize - 1;
constexpr size_t kMaxSubjectLength = pkt::kSubjectFieldSize - 1;

std::string Upper(const std::string& s) { return znstring::STUPCASE(s); }

// A file name of 8 hexadecimal digits (packets, bundles) as its value.
bool HexStemValue(const std::string& stem, uint32_t& value) {
  if (stem.size() != 8) return false;
  value = 0;
  for (char c : stem) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return true;
}

std::string Hex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// `path` with the extension; when a file of that name exists, the stem steps
// on (as a hex number for packet names, else by a counter) to a free name.
std::string FreeNameWithExtension(const std::string& path, const std::string& extension) {
  std::string target = znstring::FORCEEXTENSION(path, extension);
  if (!platform::PathExists(target)) return target;
  const std::string dir = target.substr(0, target.size() - znstring::JUSTFILENAME(target).size());
  const std::string file = znstring::JUSTFILENAME(target);
  const std::string stem = file.substr(0, file.size() - extension.size() - 1);
  uint32_t value = 0;
  const bool hex = HexStemValue(stem, value);
  for (uint32_t step = 1; step != 0; ++step) {
    std::string candidate = hex ? dir + Hex8(value + step) + "." + extension
                                : dir + stem + "_" + std::to_string(step) + "." + extension;
    if (!platform::PathExists(candidate)) return candidate;
  }
  return std::string();
}

}  // namespace

TPktBase::TPktBase() {
  SetHeader(PktKind::Type2Plus, NullAddr, NullAddr, " ", false);
  EndPending = true;
}

TPktBase::~TPktBase() { Close(); }

void TPktBase::ReleaseStream() {
  if (Stream) Stream->Close();
  Stream.reset();
  IsOpen = false;
}

void TPktBase::SetHeader(uint16_t kind, const TNodeAddr& orig, const TNodeAddr& dest,
                         const std::string& password, bool write) {
  Orig = orig;
  Dest = dest;
  PktHeader = TPktHeader();
  zndate::TDateTime16 now;
  zndate::GETACTDATETIME16(now);
  PktHeader.OrigNode = orig.Node;
  PktHeader.DestNode = dest.Node;
  PktHeader.Year = now.Year;
  PktHeader.Month = now.Month == 0 ? 0 : now.Month - 1;
  PktHeader.Day = now.Day;
  PktHeader.Hour = now.Hour;
  PktHeader.Min = now.Min;
  PktHeader.Sec = now.Sec;
  PktHeader.PktType = pkt::kPacketType;
  PktHeader.OrigNet = orig.Net;
  PktHeader.DestNet = dest.Net;
  std::copy_n(password.begin(), std::min(password.size(), pkt::kPasswordSize),
              PktHeader.Password.begin());
  PktHeader.QOrigZone = orig.Zone;
  PktHeader.QDestZone = dest.Zone;
  if (kind == PktKind::Type2Plus) {
    PktHeader.AuxNet = 0;
    PktHeader.CapWordCopy = kCapabilityCopy;
    PktHeader.CapWord = kCapabilityType2Plus;
    PktHeader.RevisionMajor = 2;
    PktHeader.RevisionMinor = 2;
    PktHeader.OrigZone = orig.Zone;
    PktHeader.DestZone = dest.Zone;
    PktHeader.OrigPoint = orig.Point;
    PktHeader.DestPoint = dest.Point;
    PktHeader.ProductData = {'T', 'X', 'R', 0};
    Kind = PktKind::Type2Plus;
  }
  if (write) WriteHeader();
}

void TPktBase::WriteHeader() {
  if (!IsOpen || !Stream) return;
  const int64_t pos = Stream->GetPos();
  const pkt::HeaderBytes bytes = PktHeader.Encode();
  Stream->Seek(0);
  Stream->Write(bytes.data(), bytes.size());
  if (pos > static_cast<int64_t>(pkt::kHeaderSize)) Stream->Seek(pos);
}

void TPktBase::DecodeHeader() {
  Orig = NullAddr;
  Dest = NullAddr;
  const TPktHeader& h = PktHeader;
  if (h.PktType != pkt::kPacketType) {
    Kind = PktKind::Unknown;
    Status = MsgBaseStatus::BadFormat;
    return;
  }
  Kind = PktKind::Type2;
  Orig = TNodeAddr{h.QOrigZone, h.OrigNet, h.OrigNode, 0};
  Dest = TNodeAddr{h.QDestZone, h.DestNet, h.DestNode, 0};
  if (h.CapWord == kCapabilityType2Plus && (h.CapWordCopy & 0x7FFF) == kCapabilityCopy) {
    Kind = PktKind::Type2Plus;
    Orig.Zone = h.OrigZone;
    Dest.Zone = h.DestZone;
    Orig.Point = h.OrigPoint;
    Dest.Point = h.DestPoint;
  }
  // A point that names its boss net only in the auxiliary net.
  if (Kind == PktKind::Type2Plus && Orig.Point != 0 && Orig.Net == 0xFFFF && h.AuxNet != 0) {
    Orig.Net = h.AuxNet;
  }
}

uint16_t TPktBase::PacketKind() {
  if (Kind == PktKind::Unknown) DecodeHeader();
  return Kind;
}

uint16_t TPktBase::Open() {
  if (Stream) Close();
  Status = MsgBaseStatus::OpenFailed;
  MsgCounter = 0;
  CutShort = false;
  if (Path.empty()) return Status;
  PendingEnds.clear();
  Stream = std::make_unique<TBufStream>(kBufferSize);
  const int rc = Stream->Open(Path);
  if (rc != platform::kOsOk) {
    if (rc == platform::kOsAccessDenied) Status = MsgBaseStatus::Locked;
    Stream.reset();
    return Status;
  }
  IsOpen = true;
  EndPending = false;
  WalkedEnd = -1;
  WalkedEndDamaged = false;
  if (Stream->GetSize() < static_cast<int64_t>(pkt::kHeaderSize)) {
    Status = MsgBaseStatus::TooShort;
    return Status;
  }
  pkt::HeaderBytes bytes{};
  // A packet reopened to append to is read no further than its header.
  if (ResumeEnd >= 0)
    Stream->ReadUncached(bytes.data(), bytes.size());
  else
    Stream->Read(bytes.data(), bytes.size());
  if (!Stream->Good()) {
    Status = MsgBaseStatus::ReadError;
    return Status;
  }
  PktHeader = TPktHeader::Decode(bytes);
  DecodeHeader();
  Status = MsgBaseStatus::Ok;
  return Status;
}

uint16_t TPktBase::Close() {
  Status = MsgBaseStatus::Ok;
  if (IsOpen && Stream) {
    const bool written = EndPending;
    bool kept = true;
    int64_t end = -1;
    if (EndPending) {
      // Messages still waiting go first; lost ones are cut off, so the
      // terminator follows the last message that is in the file.
      kept = FlushAppended();
      end = Stream->GetSize();
      if (Stream->GetPos() != end) Stream->Seek(end);
      const uint8_t terminator[2] = {0, 0};
      Stream->Write(terminator, sizeof terminator);
      EndPending = false;
    }
    // What was written must be on the disk before the mail it came from is
    // erased.
    if (written && SyncOnClose) Stream->Sync(); else Stream->Flush();
    if (!kept || !Stream->Good()) Status = MsgBaseStatus::CloseFailed;
    if (Stream->Close() != platform::kOsOk) Status = MsgBaseStatus::CloseFailed;
    ClosedAt = Status == MsgBaseStatus::Ok ? end : -1;
  }
  Stream.reset();
  IsOpen = false;
  return Status;
}

uint16_t TPktBase::EraseBase() {
  ReleaseStream();
  EndPending = false;
  Status = MsgBaseStatus::Ok;
  if (CutShort) {
    // Its last message is incomplete: keep the data for the sysop.
    RenameTo("BAD");
    return 0;
  }
  if (platform::RemoveFile(Path) != platform::kOsOk && platform::PathExists(Path)) return 5;
  Path.clear();
  return 0;
}

uint16_t TPktBase::Create(uint16_t maxMsgs, uint16_t keepDays) {
  TMsgBase::Create(maxMsgs, keepDays);
  Status = MsgBaseStatus::CreateFailed;
  MsgCounter = 0;
  CutShort = false;
  if (Stream) Close();
  Status = MsgBaseStatus::CreateFailed;
  PendingEnds.clear();
  Stream = std::make_unique<TBufStream>(kBufferSize);
  CreateOsError = Stream->Create(Path);
  if (CreateOsError != platform::kOsOk) {
    Stream.reset();
    return Status;
  }
  const pkt::HeaderBytes bytes = PktHeader.Encode();
  Stream->Write(bytes.data(), bytes.size());
  Stream->Flush();
  IsOpen = true;
  EndPending = true;
  FlushedEnd = Stream->Good() ? static_cast<int64_t>(pkt::kHeaderSize) : 0;
  if (Stream->Good()) Status = MsgBaseStatus::Ok;
  else CreateOsError = Stream->ErrorInfo();
  return Status;
}

bool TPktBase::Exists() { return IsOpen || platform::PathExists(Path); }

bool TPktBase::Found() {
  if (!IsOpen || !Stream) return false;
  const int64_t pos = Stream->GetPos();
  const int64_t size = Stream->GetSize();
  if (pos + static_cast<int64_t>(pkt::kPackedHeaderSize) <= size) return true;
  // The reader reached the end: what is left must be the terminator.
  if (!EndPending && !CutShort && pos >= static_cast<int64_t>(pkt::kHeaderSize) &&
      !TailIsTerminator(pos)) {
    NoteCutShort();
  }
  return false;
}

bool TPktBase::TailIsTerminator(int64_t from) {
  // Fewer bytes than a message header are left: the packet ended properly
  // when they start with the terminator (what follows it is no message).
  if (!Stream) return true;
  const int64_t pos = Stream->GetPos();
  const int64_t left = Stream->GetSize() - from;
  uint8_t head[2] = {0, 0};
  Stream->Seek(from);
  // Two bytes at the end: a cache fill would bring nothing more.
  Stream->ReadUncached(head, static_cast<size_t>(std::min<int64_t>(left, 2)));
  Stream->Reset();
  Stream->Seek(pos);
  return head[0] == 0 && head[1] == 0;
}

void TPktBase::NoteCutShort() {
  CutShort = true;
  Status = MsgBaseStatus::ReadError;
  MessageProc(-1, "Fehler: PKT " + Path + " endet mitten in einer Nachricht", 1);
}

bool TPktBase::ReadStrings(bool& damaged) {
  std::string* fields[3] = {&ToName, &FromName, &Subject};
  const size_t widths[3] = {pkt::kNameFieldSize, pkt::kNameFieldSize, pkt::kSubjectFieldSize};
  char field[std::max(pkt::kNameFieldSize, pkt::kSubjectFieldSize)];
  damaged = false;
  DamagedEnd = -1;
  for (int i = 0; i < 3; ++i) {
    fields[i]->clear();
    if (AtDamagedEnd()) continue;
    bool nul = false;
    fields[i]->assign(field, Stream->ReadToNul(field, widths[i], nul));
    if (!nul && Stream->Good()) {
      // A field without its NUL inside its width: the rest up to the NUL is
      // passed over, so the fields behind it are read where they start; but
      // never past the message's end, or a sound message behind it would be
      // taken for its text.
      damaged = true;
      if (DamagedEnd < 0) DamagedEnd = EndOfDamagedMsg(Stream->GetPos());
      const size_t rest = DamagedEnd < 0 ? SIZE_MAX : static_cast<size_t>(DamagedEnd - Stream->GetPos());
      Stream->ReadToNul(nullptr, rest, nul);
    }
    if (!Stream->Good()) return false;
  }
  return true;
}

int64_t TPktBase::EndOfDamagedMsg(int64_t from) {
  const int64_t size = Stream->GetSize();
  int64_t end = -1;
  Stream->Seek(from);
  while (end < 0) {
    bool nul = false;
    Stream->ReadToNul(nullptr, SIZE_MAX, nul);
    if (!nul) break;
    const int64_t behind = Stream->GetPos();
    if (MessageOrEndAt(behind)) end = behind;
    else Stream->Seek(behind);
    if (behind >= size) break;
  }
  Stream->Reset();
  Stream->Seek(from);
  return end;
}

bool TPktBase::MessageOrEndAt(int64_t at) {
  const int64_t left = Stream->GetSize() - at;
  pkt::PackedHeaderBytes bytes{};
  Stream->Seek(at);
  const size_t n = Stream->Read(bytes.data(), static_cast<size_t>(std::min<int64_t>(left, bytes.size())));
  Stream->Reset();
  // The terminator, with nothing or no message behind it.
  if (n >= 2 && bytes[0] == 0 && bytes[1] == 0 && n < bytes.size()) return true;
  if (n < bytes.size()) return false;
  const TPackedMsgHeader header = TPackedMsgHeader::Decode(bytes);
  // A message header: its type, and a date string that ends inside its field.
  return header.MsgType == pkt::kPackedMsgType &&
         std::find(header.DateTime.begin(), header.DateTime.end(), 0) != header.DateTime.end();
}

void TPktBase::ReadTrailingData(TMemMsg& msg) {
  // Bytes behind the logical end become the text of a message of their own,
  // so the sysop can see what was there.
  char* text = msg.Text();
  const size_t room = msg.HasBuffer() ? static_cast<size_t>(msg.BufSize()) - 1 : 0;
  size_t n = 0;
  if (n < room) text[n++] = TMemMsg::CR;
  uint8_t b = 0;
  while (n < room && Stream->ReadByte(b) && b != 0) text[n++] = static_cast<char>(b);
  if (msg.HasBuffer()) msg.SetTextEnd(n);
}

bool TPktBase::ReadText(TMemMsg& msg) {
  bool nul = false;
  if (AtDamagedEnd()) {
    msg.SetTextEnd(0);
    return true;
  }
  if (!msg.HasBuffer()) {
    // No buffer to hold it: the text is passed over.
    Stream->ReadToNul(nullptr, SIZE_MAX, nul);
    return Stream->Good();
  }
  size_t room = static_cast<size_t>(msg.BufSize()) - 1;
  size_t n = Stream->ReadToNul(msg.Text(), room, nul);
  // A text longer than the buffer: the buffer grows with it, up to MaxText.
  while (!nul && n == room && Stream->Good() && n < MaxText) {
    msg.SetTextEnd(n);  // what was read moves into the grown buffer
    if (!msg.MakeRoom(std::min(MaxText, 2 * n))) break;
    room = std::min(MaxText, static_cast<size_t>(msg.BufSize()) - 1);
    n += Stream->ReadToNul(msg.Text() + n, room - n, nul);
  }
  if (nul) {
    Status = MsgBaseStatus::Ok;
  } else if (n == room && Stream->Good()) {
    // What does not fit is passed over up to the text's end.
    Stream->ReadToNul(nullptr, SIZE_MAX, nul);
    Status = nul ? MsgBaseStatus::TextTooLong : MsgBaseStatus::TrailingData;
  }
  msg.SetTextEnd(n);
  return Stream->Good();
}

bool TPktBase::ReadNextMsg(TMemMsg& msg) {
  ++MsgCounter;
  Packed = TPackedMsgHeader();
  ToName.clear();
  FromName.clear();
  Subject.clear();
  msg.Clear(MsgType::Netmail);
  if (!IsOpen || !Stream) {
    Status = MsgBaseStatus::ReadError;
    return false;
  }
  const int64_t start = Stream->GetPos();
  if (start + static_cast<int64_t>(pkt::kPackedHeaderSize) > Stream->GetSize()) {
    // End of the packet: fine when only the terminator is left.
    if (!CutShort && !TailIsTerminator(start)) NoteCutShort();
    return false;
  }
  pkt::PackedHeaderBytes bytes{};
  Stream->Read(bytes.data(), bytes.size());
  if (!Stream->Good()) {
    if (Stream->GetState() == TBufStream::State::ReadPastEnd) {
      Stream->Reset();
      NoteCutShort();
    } else {
      MessageProc(-1, "Fehler: Lesefehler in PKT " + Path, 1);
      Status = MsgBaseStatus::ReadError;
    }
    return false;
  }
  Packed = TPackedMsgHeader::Decode(bytes);
  if (Packed.MsgType != pkt::kPackedMsgType) {
    MessageProc(-1, "Fehler: Daten in PKT " + Path + " nach logischem Dateiende", 1);
    Status = MsgBaseStatus::TrailingData;
    ReadTrailingData(msg);
    if (Stream->GetState() == TBufStream::State::ReadPastEnd) Stream->Reset();
    return Stream->Good();
  }
  bool damaged = false;
  if (!ReadStrings(damaged)) {
    if (Stream->GetState() == TBufStream::State::ReadPastEnd) {
      Stream->Reset();
      NoteCutShort();
    }
    Status = MsgBaseStatus::ReadError;
    msg.SetTextEnd(0);
    return false;
  }
  if (!ReadText(msg)) {
    if (Stream->GetState() == TBufStream::State::ReadPastEnd) {
      Stream->Reset();
      NoteCutShort();
    }
    Status = MsgBaseStatus::ReadError;
    return false;
  }
  if (damaged) Status = MsgBaseStatus::DamagedMsg;
  HeaderToMem(msg.Header);
  msg.ParseKludges();
  TMsgHeader& h = msg.Header;
  if (h.OrigAddr.Zone == 0) h.OrigAddr.Zone = PktHeader.QOrigZone;
  if (h.DestAddr.Zone == 0 && h.OrigAddr.Zone != 0) h.DestAddr.Zone = h.OrigAddr.Zone;
  return true;
}

uint16_t TPktBase::ReadMsgInto(TMemMsg& msg) { return ReadNextMsg(msg) ? 0 : 1; }

void TPktBase::HeaderToMem(TMsgHeader& header) {
  header.Attr = 0;
  header.OrigAddr = TNodeAddr{0, Packed.OrigNet, Packed.OrigNode, 0};
  header.DestAddr = TNodeAddr{0, Packed.DestNet, Packed.DestNode, 0};
  ParseDate(Packed.DateTime, header.DateWritten);
  zndate::GETACTDATETIME16(header.DateArrived);
  header.ToName = ToName;
  header.FromName = FromName;
  header.Subject = Subject;
  header.Attr = pkt::AttrToMsgAttr(Packed.Attr);
}

void TPktBase::MemToHeader(const TMsgHeader& header) {
  Packed = TPackedMsgHeader();
  Packed.MsgType = pkt::kPackedMsgType;
  Packed.OrigNode = header.OrigAddr.Node;
  Packed.DestNode = header.DestAddr.Node;
  Packed.OrigNet = header.OrigAddr.Net;
  Packed.DestNet = header.DestAddr.Net;
  Packed.Attr = pkt::MsgAttrToAttr(header.Attr);
  Packed.Cost = 0;
  FormatDate(header.DateWritten, Packed.DateTime);
  // Called per message and link: the fields keep their storage.
  ToName.assign(header.ToName, 0, kMaxNameLength);
  FromName.assign(header.FromName, 0, kMaxNameLength);
  Subject.assign(header.Subject, 0, kMaxSubjectLength);
}

int64_t TPktBase::FindLogicalEnd() {
  if (WalkedEnd >= 0) return WalkedEnd;
  int64_t end = static_cast<int64_t>(pkt::kHeaderSize);
  bool damagedEnd = false;
  Stream->Seek(end);
  for (bool damaged = false; SkipPackedMsg(damaged);) {
    end = Stream->GetPos();
    damagedEnd = damaged;
  }
  Stream->Reset();
  WalkedEnd = end;
  WalkedEndDamaged = damagedEnd;
  return end;
}

int64_t TPktBase::LogicalEnd() {
  const bool asClosed = ResumeEnd >= static_cast<int64_t>(pkt::kHeaderSize) &&
                        Stream->GetSize() == ResumeSize && ResumeSize == ResumeEnd + 2 &&
                        TailIsTerminator(ResumeEnd);
  return asClosed ? ResumeEnd : FindLogicalEnd();
}

bool TPktBase::EndsInDamagedMsg() {
  if (!IsOpen || !Stream || Stream->GetSize() < static_cast<int64_t>(pkt::kHeaderSize)) return false;
  // A packet as its writer closed it ends in a message that writer wrote.
  LogicalEnd();
  return WalkedEnd >= 0 && WalkedEndDamaged;
}

bool TPktBase::SkipPackedMsg(bool& damaged) {
  damaged = false;
  const int64_t start = Stream->GetPos();
  if (start + static_cast<int64_t>(pkt::kPackedHeaderSize) > Stream->GetSize()) return false;
  pkt::PackedHeaderBytes bytes{};
  Stream->Read(bytes.data(), bytes.size());
  if (!Stream->Good() || TPackedMsgHeader::Decode(bytes).MsgType != pkt::kPackedMsgType) {
    return false;
  }
  if (!ReadStrings(damaged)) return false;
  if (AtDamagedEnd()) return true;
  bool nul = false;
  Stream->ReadToNul(nullptr, SIZE_MAX, nul);
  return Stream->Good();
}

uint16_t TPktBase::EnsureTerminated(bool& mended) {
  mended = false;
  if (!IsOpen || !Stream || Kind == PktKind::Unknown) {
    Status = MsgBaseStatus::BadFormat;
    return Status;
  }
  Status = MsgBaseStatus::Ok;
  const int64_t end = LogicalEnd();
  // Whatever may follow a terminator is no message and does no harm.
  if (end + 2 <= Stream->GetSize() && TailIsTerminator(end)) return Status;
  Stream->Truncate(end);
  Stream->Seek(end);
  EndPending = true;
  FlushedEnd = end;
  mended = true;
  if (Close() != MsgBaseStatus::Ok) Status = MsgBaseStatus::WriteError;
  return Status;
}

bool TPktBase::KeepFrom(int64_t offset) {
  Close();
  std::string data;
  if (offset < static_cast<int64_t>(pkt::kHeaderSize) || platform::ReadWholeFile(Path, data) != 0 ||
      offset > static_cast<int64_t>(data.size()))
    return false;
  data.erase(pkt::kHeaderSize, static_cast<size_t>(offset) - pkt::kHeaderSize);
  const int rc = platform::ReplaceFileAtomically(Path, data);
  // A full disk has no room for the copy: kept whole, the packet would give
  // the messages done again when it is put back, so the done ones are cut
  // out where they lie.
  if (rc == platform::kOsDiskFull)
    return platform::CutInPlace(Path, static_cast<int64_t>(pkt::kHeaderSize), offset) == platform::kOsOk;
  return rc == platform::kOsOk;
}

uint16_t TPktBase::AppendMsg(TMemMsg& msg) {
  Status = MsgBaseStatus::Ok;
  if (!IsOpen || !Stream) {
    MessageProc(-1, "Error Packet " + Path + " nicht zum schreiben geöffnet", 1);
    Status = MsgBaseStatus::WriteError;
    return Status;
  }
  if (!EndPending) {
    // An opened packet: write over its terminator, behind its last complete
    // message. A crash may have left it without a terminator or with half a
    // message; neither may cost the messages before.
    if (Kind == PktKind::Unknown || Stream->GetSize() < static_cast<int64_t>(pkt::kHeaderSize)) {
      MessageProc(-1, "Error Packet " + Path + " ist kein Typ-2-Packet", 1);
      Status = MsgBaseStatus::WriteError;
      return Status;
    }
    const int64_t end = LogicalEnd();
    if (EndsInDamagedMsg()) {
      MessageProc(-1, "Error Packet " + Path + " endet mit einer beschädigten Nachricht, nichts angehängt", 1);
      Status = MsgBaseStatus::WriteError;
      return Status;
    }
    Stream->Truncate(end);
    Stream->Seek(end);
    EndPending = true;
    FlushedEnd = end;
  }
  ++MsgCounter;
  MemToHeader(msg.Header);
  const pkt::PackedHeaderBytes bytes = Packed.Encode();
  Stream->Write(bytes.data(), bytes.size());
  for (const std::string* s : {&ToName, &FromName, &Subject}) Stream->Write(s->c_str(), s->size() + 1);
  const std::string_view text = msg.HasBuffer() ? msg.TextView() : std::string_view();
  const std::string_view body = text.substr(0, text.find('\0'));
  Stream->Write(body.data(), body.size());
  const uint8_t nul = 0;
  Stream->Write(&nul, 1);
  // A buffered packet may have sent a full buffer to the file on the way.
  if (!Stream->Good()) {
    CutBack();
    return Status;
  }
  PendingEnds.push_back(Stream->GetPos());
  if (!Buffered) FlushAppended();
  return Status;
}

int64_t TPktBase::AppendAt() {
  if (!IsOpen || !Stream) return -1;
  if (EndPending) return Stream->GetPos();
  if (Kind == PktKind::Unknown || Stream->GetSize() < static_cast<int64_t>(pkt::kHeaderSize)) return -1;
  return LogicalEnd();
}

bool TPktBase::FlushAppended() {
  if (!IsOpen || !Stream || !EndPending) return true;
  Stream->Flush();
  if (!Stream->Good()) {
    CutBack();
    return false;
  }
  FlushedEnd = Stream->GetPos();
  FlushedMsgs += static_cast<int64_t>(PendingEnds.size());
  PendingEnds.clear();
  return true;
}

void TPktBase::CutBack() {
  Stream->Reset();
  // A write that failed part-way (a full disk) may have put some of the
  // waiting messages into the file whole: they stay.
  const int64_t inFile = Stream->GetSize();
  size_t whole = 0;
  while (whole < PendingEnds.size() && PendingEnds[whole] <= inFile) ++whole;
  if (whole > 0) FlushedEnd = PendingEnds[whole - 1];
  FlushedMsgs += static_cast<int64_t>(whole);
  PendingEnds.clear();
  // Nothing half-written may stay in the packet.
  Stream->Truncate(FlushedEnd);
  Stream->Seek(FlushedEnd);
  Stream->Reset();
  Status = MsgBaseStatus::WriteError;
}

void TPktBase::DoneProcessed(std::unique_ptr<TPktBase>& packet) {
  if (!packet) return;
  TPktBase& p = *packet;
  p.ReleaseStream();
  p.EndPending = false;
  if (p.Status == MsgBaseStatus::Ok && !p.CutShort) {
    platform::RemoveFile(p.Path);
  } else {
    p.RenameTo("BAD");
  }
  p.Path.clear();
  p.Status = MsgBaseStatus::Ok;
  packet.reset();
}

void TPktBase::RenameExt(const std::string& extension) {
  Close();
  RenameTo(extension);
}

void TPktBase::RenameTo(const std::string& extension) {
  // A cut that stopped part-way is completed by the next toss, under this name.
  if (platform::CutUnfinished(Path)) {
    MessageProc(-1, "Fehler: PKT " + Path + " nur teilweise gekuerzt, bleibt fuer den naechsten Lauf", 2);
    Path.clear();
    Status = MsgBaseStatus::Ok;
    return;
  }
  const std::string ext = extension.substr(0, 3);
  const std::string target = FreeNameWithExtension(Path, ext);
  if (!target.empty()) platform::RenamePath(Path, target);
  Path.clear();
  Status = MsgBaseStatus::Ok;
}

int TPktBase::CreateNewPacket(std::string& name, uint16_t kind, const std::string& directory,
                               const TNodeAddr& orig, const TNodeAddr& dest,
                               const std::string& password, TMsgIdSerials* serials) {
  MsgCounter = 0;
  name.clear();
  if (IsOpen) Close();
  zndate::TDateTime16 now;
  zndate::GETACTDATETIME16(now);
  uint32_t v = (static_cast<uint32_t>(orig.Node) + dest.Net) << 16;
  v += now.Hour * 360000u + now.Min * 6000u + now.Sec * 100u;
  const uint32_t step = now.Sec == 0 ? 1 : now.Sec;
  auto issued = [serials](uint32_t wanted) { return serials ? serials->Issue(wanted) : wanted; };
  v = issued(v);
  std::string candidate = directory + Hex8(v) + ".PKT";
  while (platform::PathExists(candidate)) {
    v = issued(v + step);
    candidate = directory + Hex8(v) + ".PKT";
  }
  SetPath(candidate);
  SetHeader(kind, orig, dest, password, false);
  if (Create(0, 0) != MsgBaseStatus::Ok) {
    const int error = CreateOsError != 0 ? CreateOsError : platform::kOsGeneralFailure;
    // A file made without its whole header (a full disk) is no packet: left
    // in the outbound, it would go to the link as one.
    if (Stream) {
      ReleaseStream();
      EndPending = false;
      platform::RemoveFile(candidate);
    }
    return error;
  }
  name = candidate;
  return 0;
}

std::string TPktBase::RenameWithSerial(const std::string& path, TMsgIdSerials& serials) {
  const std::string dir = path.substr(0, path.size() - znstring::JUSTFILENAME(path).size());
  std::string candidate;
  do candidate = dir + Hex8(serials.Issue(0)) + ".PKT";
  while (platform::PathExists(candidate));
  return platform::RenamePath(path, candidate) == 0 ? candidate : "";
}

std::string TPktBase::GetPassword() const {
  const auto& pw = PktHeader.Password;
  const auto nul = std::find(pw.begin(), pw.end(), 0);
  return Upper(std::string(pw.begin(), nul));
}

void TPktBase::GetPacketDate(zndate::TDateTime16& dt) const {
  dt = zndate::TDateTime16{PktHeader.Year, static_cast<uint16_t>(PktHeader.Month + 1),
                           PktHeader.Day, PktHeader.Hour, PktHeader.Min, PktHeader.Sec};
}

int32_t TPktBase::StreamPos() const { return Stream ? static_cast<int32_t>(Stream->GetPos()) : 0; }

uint16_t TPktBase::ProductCode() const {
  return static_cast<uint16_t>(PktHeader.ProductCodeHigh << 8 | PktHeader.ProductCodeLow);
}

uint16_t TPktBase::Revision() const {
  return static_cast<uint16_t>(PktHeader.RevisionMajor << 8 | PktHeader.RevisionMinor);
}

void TPktBase::FormatDate(const zndate::TDateTime16& dt, TFidoDateField& field) {
  FormatFidoDate(dt, field);
}

void TPktBase::ParseDate(const TFidoDateField& field, zndate::TDateTime16& dt) {
  ParseFidoDate(field, dt);
}
