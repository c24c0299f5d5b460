/*
 * Writes a netmail of the folder into a type 2+ packet in the outbound for a Binkley-style mailer,
 * and lists the files it attaches in the node's flow file. ConvertNetmail holds the node's busy
 * lock while it works. It refuses file attaches not written here, or naming unsafe files, before
 * anything is written. It then writes the flow entries, then the packet, and sets Sent only after
 * the packet is closed. The packet's addresses and password come from the link when there is one,
 * else from the message's destination and the best own address.
 */
#include "shared/engine/netmail/netmail_convert.h"

#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "shared/config/best_aka.h"
#include "shared/config/flow_file.h"
#include "shared/config/outbound_names.h"
#include "shared/config/link.h"
#include "shared/engine/netmail/netmail_context.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"

namespace {

// Splits only at blanks, after trimming, and runs of blanks give no empty names; commas and
// semicolons stay part of a name here.
std::vector<std::string> AttachedFiles(const std::string& subject) {
  std::vector<std::string> names;
  std::string name;
  for (char c : znstring::TRIM(subject)) {
    if (c == ' ') {
      if (!name.empty()) names.push_back(std::move(name));
      name.clear();
    } else {
      name += c;
    }
  }
  if (!name.empty()) names.push_back(std::move(name));
  return names;
}

struct PacketAddresses {
  TNodeAddr Dest{};
  TNodeAddr Orig{};
  std::string Password;
};

// Without a link the packet goes straight to the message's destination, from the own address that
// suits it best, with one blank as the password.
PacketAddresses AddressesFor(const std::vector<TNodeAddr>& akas, const TMemMsg& msg, const TLink* link) {
  PacketAddresses a;
  if (link) {
    a.Dest = link->Rec.Address;
    a.Orig = link->Rec.UseAka;
    a.Password = link->Rec.PktPwd;
    return a;
  }
  msg.GetDest(a.Dest);
  a.Orig = BestAkaOrMain(akas, a.Dest);
  a.Password = " ";
  return a;
}

}  // namespace

std::string NetmailPacketExtension(uint32_t attr) {
  if (attr & MsgAttr::Crash) return ".CUT";
  if (attr & MsgAttr::Direct) return ".DUT";
  if (attr & MsgAttr::Hold) return ".HUT";
  return ".OUT";
}

uint8_t AttachFlavour(uint32_t attr) {
  if (attr & MsgAttr::Hold) return Flavour::Hold;
  if (attr & MsgAttr::Direct) return Flavour::Direct;
  if (attr & MsgAttr::Crash) return Flavour::Crash;
  return 0;
}

bool IsSendableAttachName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  // Each part between '/' or '\' is compared with ".." as a whole, so "..hidden" passes. An empty
  // last part after a trailing slash compares unequal, and start reaching size plus one ends the
  // loop.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool ConvertNetmail(const TNetmailContext& context, TMemMsg& msg, TLink* link) {
  // A message already carrying Sent is not packed again, so a later run does not send it twice.
  if (msg.TestAttr(MsgAttr::Sent)) return false;
  const PacketAddresses a = AddressesFor(context.settings.AkaList, msg, link);
  const std::string& outBound = context.settings.OutBound;
  // Outbound names are built with the zone of the main address, or with 0 when there are no own
  // addresses.
  const uint16_t mainZone = context.settings.AkaList.empty() ? 0 : context.settings.AkaList[0].Zone;

  // The mailer must not pick up the node's packet or flow file while we
  // write them.
  TNodeBusyLock busy;
  // A nonzero result means the lock was not got; the message stays unsent and is left for a later
  // run.
  if (busy.Acquire(outBound, mainZone, a.Dest) != 0) {
    MessageProc(0, "Node " + znstring::ADDRTOADDRSTR(a.Dest) + " ist online", 2);
    return false;
  }

  if (msg.TestAttr(MsgAttr::FileAttach)) {
    const std::vector<std::string> files = AttachedFiles(msg.GetSubject());
    // A netmail from elsewhere names files of its sender's choosing: it may
    // never make us send a file of this system.
    if (!msg.TestAttr(MsgAttr::Local)) {
      MessageProc(-1, "Dateianhang einer fremden Netmail nicht versandt: " + msg.GetSubject(), 4);
      return false;
    }
    // Every name is checked before any flow entry is written, so one bad name leaves the flow file
    // untouched.
    for (const std::string& file : files) {
      if (!IsSendableAttachName(file)) {
        MessageProc(-1, "unzulässiger Dateiname im Dateianhang: " + file, 4);
        return false;
      }
    }
    const uint8_t flavour = AttachFlavour(msg.Header.Attr);
    for (const std::string& file : files) {
      if (!WriteFlo(outBound, mainZone, file, a.Dest, flavour, 0)) return false;
      // Syncs the directory holding the flow file so that its entry is on the disk before the
      // packet is written.
      platform::SyncDirectoryOf(OutboundFileName(outBound, mainZone, a.Dest, FloExtension(flavour), false));
      if (DebugMode) MessageProc(0, "Binkleystyle Fattach erzeugt " + file, 1);
    }
  }

  const std::string name = OutboundFileName(outBound, mainZone, a.Dest, NetmailPacketExtension(msg.Header.Attr), true);
  // Checked before opening, which creates the file: only a newly created packet needs its
  // directory synced after closing.
  const bool isNew = !platform::PathExists(name);
  std::unique_ptr<TMsgBase> packetBase = OpenOrCreateMsgBase(MsgBaseType::Pkt, name, 0);
  // Null when the factory gave no packet base; the flow entries may already be written at this
  // point.
  auto* packet = dynamic_cast<TPktBase*>(packetBase.get());
  if (!packet) return false;
  MessageProc(0, "Netmail-convert to: " + znstring::ADDRTOADDRSTR(a.Dest), 2);
  if (DebugMode) MessageProc(0, "       Output File: " + name, 1);
  packet->SetHeader(PktKind::Type2Plus, a.Orig, a.Dest, a.Password, true);
  const bool written = packet->WriteMsg(&msg) == 0;
  // Closing makes the packet durable; only then may the folder's message
  // be marked or deleted.
  const bool closed = CloseMsgBase(packetBase);
  if (isNew) platform::SyncDirectoryOf(name);
  // Either failure leaves Sent unset, so the folder's message is not marked or deleted and can be
  // tried again.
  if (!written || !closed) {
    MessageProc(-1, "Fehler beim Schreiben von " + name, 4);
    return false;
  }
  msg.SetAttr(MsgAttr::Sent, true);
  return true;
}
