/*
 * Writes a link's lost forwards into a packet of their own in a held folder, and later moves such
 * packets into the outbound. The folders are tried in order, the work path's first and the spare
 * second; Hold stops at the first folder whose packet is wholly written, and a packet that fails
 * is removed so none of its messages stays held. MoveTo takes each regular *.PKT file from every
 * folder, renumbering it when its name is taken in the outbound.
 */
#include "shared/engine/toss/held_forwards.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "shared/config/link.h"
#include "shared/fileio/file_transfer.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"

THeldForwards::THeldForwards(std::string dir, const std::string& spare, int32_t msgBufSize)
    : dirs_{std::move(dir)}, msgBufSize_(msgBufSize) {
  // A spare equal to the first folder is dropped, so one folder is never tried twice.
  if (!spare.empty() && spare != dirs_.front()) dirs_.push_back(spare);
}

THeldForwards THeldForwards::OfRun(const std::string& workPath, const std::string& homeDir, int32_t msgBufSize) {
  // Without a work path the home's held folder is both first and spare, and the constructor keeps
  // it once.
  return THeldForwards((workPath.empty() ? homeDir : workPath) + "held/", homeDir.empty() ? std::string() : homeDir + "held/",
                       msgBufSize);
}

std::string THeldForwards::Dirs() const {
  std::string text = dirs_.front();
  for (size_t i = 1; i < dirs_.size(); ++i) text += " und " + dirs_[i];
  return text;
}

std::string THeldForwards::Hold(const TLink& link, size_t count, const std::function<void(size_t, TMemMsg&)>& fill,
                                const std::function<void(const std::string&)>& made) const {
  for (const std::string& dir : dirs_)
    if (std::string packet = HoldIn(dir, link, count, fill, made); !packet.empty()) return packet;
  return "";
}

std::string THeldForwards::HoldIn(const std::string& dir, const TLink& link, size_t count,
                                  const std::function<void(size_t, TMemMsg&)>& fill,
                                  const std::function<void(const std::string&)>& made) const {
  TMemMsg msg(msgBufSize_);
  if (!msg.HasBuffer() || platform::MakeDirectories(dir) != 0) return "";
  TPktBase pkt;
  std::string name;
  // A link whose packet capability is unknown gets a Type2Plus packet.
  const uint16_t kind =
      link.Rec.Capability == LinkCapability::Unknown ? LinkCapability::Type2Plus : link.Rec.Capability;
  pkt.CreateNewPacket(name, kind, dir, link.Rec.UseAka, link.Rec.Address, link.Rec.PktPwd);
  // An empty name means no packet was made in this folder, so nothing is held here.
  if (name.empty()) return "";
  if (made) made(name);
  bool written = true;
  // The loop stops at the first message that fails; the packet is still closed and then removed.
  for (size_t n = 0; n < count && written; ++n) {
    fill(n, msg);
    // The packet copy goes from us to the link, as in its outbound packet.
    msg.SetOrig(link.Rec.UseAka);
    msg.SetDest(link.Rec.Address);
    written = pkt.WriteMsg(&msg) == MsgBaseStatus::Ok;
  }
  if (pkt.Close() != MsgBaseStatus::Ok) written = false;
  if (written) return name;
  platform::RemoveFile(name);
  return "";
}

namespace {

// A name in dir for the packet that no file there has: its own, or the
// next of its hexadecimal numbers that is free.
std::string FreeName(const std::string& dir, const std::string& name) {
  std::string candidate = dir + name;
  // strtoul stops at the dot: "0000001F.PKT" gives 0x1F, and the first try is 00000020.PKT; a name
  // without hex digits starts from 00000001.PKT.
  uint32_t number = static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 16));
  char hex[16];
  // At most 4096 further names are tried; if the last is taken too, "" makes MoveTo leave the
  // packet where it is.
  for (int tries = 0; platform::PathExists(candidate) && tries < 4096; ++tries) {
    std::snprintf(hex, sizeof hex, "%08X", ++number);
    candidate = dir + hex + ".PKT";
  }
  return platform::PathExists(candidate) ? "" : candidate;
}

}  // namespace

int THeldForwards::MoveTo(const std::string& outbound) const {
  int moved = 0;
  for (const std::string& dir : dirs_)
    for (const platform::FileInfo& info : platform::ListDirectory(dir + "*.PKT")) {
      const std::string target = FreeName(outbound, info.name);
      if (info.isRegular && !target.empty() && fileutil::MoveFile(dir + info.name, target)) ++moved;
    }
  return moved;
}

void THeldForwards::SendOut(const std::string& outbound) const {
  if (const int moved = MoveTo(outbound); moved > 0)
    MessageProc(0, std::to_string(moved) + " gehaltene Packets aus " + Dirs() + " in den Outbound gestellt", 4);
}
