// The link's outbound packet: opened on the first message for the link,
// appended to, and closed when it reaches the size limit, so that the zip
// task can pack it. A closed packet keeps its name until it is full, so the
// next message reopens and extends it. While the toss writes in batches,
// messages wait in the packet's buffer until the batch flushes them; the
// link keeps what it has not flushed yet, so that a failed write can tell
// which forwards were lost and take them out of its counters.
#include "shared/config/link.h"

#include <algorithm>

#include "shared/config/link_outbound.h"
#include "shared/config/open_file_budget.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/dos_error_text.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"

namespace {

// A buffered packet goes to its file when this much waits, at the end of a
// message, so that a failed write loses no more than that.
constexpr int64_t kFlushAtBytes = 32 * 1024;

int64_t PacketLimit(const TLink& link, const LinkPacketOut& out) {
  if (link.Rec.MaxPktSize > 0) return link.Rec.MaxPktSize;
  return out.MaxPktSize > 0 ? out.MaxPktSize : 0;
}

}  // namespace

void TLink::Loss::Add(const Loss& other) {
  if (other.msgs == 0) return;
  fromMark = msgs == 0 ? other.fromMark : std::min(fromMark, other.fromMark);
  msgs += other.msgs;
  marks.insert(marks.end(), other.marks.begin(), other.marks.end());
}

bool TLink::ClosePacket(bool sync) {
  if (!Packet) return false;
  FlushBuffered();
  Packet->SetSyncOnClose(sync);
  Packet->Close();
  ClosedPackets[Packet->Path] = {Packet->ClosedEnd(), Packet->ClosedSize()};
  Packet.reset();
  if (fileHeldIn_) fileHeldIn_->Release(1);
  fileHeldIn_ = nullptr;
  return true;
}

bool TLink::WritePacketMsg(TMemMsg* msg, const TNodeAddr& pathAddr, const LinkPacketOut& out) {
  if (!msg) {
    ClosePacket(!out.Batched);
    return true;
  }
  if (!TestFlag(LinkFlag::Active) && msg->Header.MsgType != MsgType::Netmail) return true;

  if (!Packet) {
    if (out.MaxFilesOpen <= out.OpenFiles.Held()) out.Reclaimer.FreeFilesFor(*this);
    Packet = std::make_unique<TPktBase>();
    bool open = false;
    if (!PacketName.empty()) {
      Packet->SetPath(PacketName);
      if (const auto closed = ClosedPackets.find(PacketName); closed != ClosedPackets.end())
        Packet->ResumeAt(closed->second.end, closed->second.size);
      open = Packet->Open() == MsgBaseStatus::Ok;
      // One ending in a damaged message is left as it stands for the link
      // (a message behind the damage could not be read) and a new one begun.
      if (open && Packet->EndsInDamagedMsg()) {
        MessageProc(-1, "Packet " + PacketName + " endet mit einer beschädigten Nachricht, neues Packet begonnen", 2);
        Packet->Close();
        open = false;
      }
      // A packet that went away meanwhile (packed, or moved by the sysop)
      // is started anew rather than losing the message.
      if (!open) PacketName.clear();
    }
    if (!open) {
      uint16_t kind = Rec.Capability == LinkCapability::Unknown ? LinkCapability::Type2Plus
                                                                 : Rec.Capability;
      const int error = Packet->CreateNewPacket(PacketName, kind, out.Dir, Rec.UseAka, Rec.Address,
                                                Rec.PktPwd, &out.PacketNames);
      if (PacketName.empty()) {
        Packet.reset();
        // The file system refused the file (rights, room): that is what the
        // sysop must hear, not a shortage of memory.
        MessageProc(-1,
                    "Outbound Packet in " + out.Dir + " nicht erstellt, Dos-Error " + std::to_string(error) +
                        ": " + znstring::TRIM(fileutil::DosErrorText(error)),
                    4);
        out.Aborted = true;
        return false;
      }
      if (DebugMode)
        MessageProc(0, "Link Pkt for " + znstring::ADDRTOADDRSTR(Rec.Address) + " created " +
                           PacketName, 4);
    }
    out.OpenFiles.Hold(1);
    fileHeldIn_ = &out.OpenFiles;
    flushedBefore_ = Packet->FlushedMsgCount();
    // A batch's messages go into packets it opened: the batches of a scan
    // begin with every packet closed.
    if (out.Watcher) out.Watcher->Writing(PacketName, Packet->AppendAt(), !open);
  }

  // The packet copy of an echomail goes from us to the link; the message
  // itself keeps its addresses for the area it is stored in.
  const TNodeAddr orig = msg->Header.OrigAddr;
  const TNodeAddr dest = msg->Header.DestAddr;
  if (msg->Header.MsgType == MsgType::Echomail) {
    msg->SetOrig(Rec.UseAka);
    msg->SetDest(Rec.Address);
    if (pathAddr.Zone != 0) msg->AddPath(pathAddr);
  }
  Packet->SetBuffered(out.Batched || out.Buffered);
  const bool written = Packet->WriteMsg(msg) == MsgBaseStatus::Ok;
  msg->SetOrig(orig);
  msg->SetDest(dest);
  if (!written) {
    // A buffered packet kept only what reached its file whole: messages
    // that waited may be lost with this one.
    SettleWaiting();
    ReportWriteFailure();
    return false;
  }
  const auto bytes = static_cast<uint32_t>(msg->TextEnd());
  ++Rec.Flow;
  ++Msgs;
  Bytes += bytes;
  waiting_.push_back({out.ForwardMark, bytes});
  // A buffered packet goes to its file at a message's end once enough
  // waits, so a failed write loses no more than that; what it loses, this
  // message included, FlushPacket gives back.
  const int64_t unflushed = Packet->UnflushedBytes();
  if (unflushed == 0 || unflushed >= kFlushAtBytes) FlushBuffered();

  int64_t limit = PacketLimit(*this, out);
  if (limit > 0 && Packet->StreamPos() >= limit) {
    ClosePacket(!out.Batched);
    PacketName.clear();
  }
  return true;
}

TLink::Loss TLink::FlushPacket() {
  if (Packet) FlushBuffered();
  const Loss lost = lost_;
  lost_ = Loss{};
  return lost;
}

void TLink::AddUnsettledMarks(std::set<int64_t>& marks) const {
  for (const Waiting& message : waiting_) marks.insert(message.mark);
  marks.insert(lost_.marks.begin(), lost_.marks.end());
}

void TLink::FlushBuffered() {
  Packet->FlushAppended();
  if (SettleWaiting() > 0) ReportWriteFailure();
}

uint32_t TLink::SettleWaiting() {
  const int64_t inFile = Packet->FlushedMsgCount() - flushedBefore_;
  uint32_t lost = 0;
  for (size_t i = static_cast<size_t>(std::max<int64_t>(inFile, 0)); i < waiting_.size(); ++i) {
    --Rec.Flow;
    --Msgs;
    Bytes -= waiting_[i].bytes;
    lost_.Add(Loss{waiting_[i].mark, 1, {waiting_[i].mark}});
    ++lost;
  }
  waiting_.clear();
  flushedBefore_ = Packet->FlushedMsgCount();
  return lost;
}

void TLink::ReportWriteFailure() const {
  MessageProc(-1, "Fehler: Schreiben in " + PacketName + " fuer Link " + znstring::ADDRTOADDRSTR(Rec.Address) +
                      " fehlgeschlagen, Platz im Outbound schaffen", 1);
}
