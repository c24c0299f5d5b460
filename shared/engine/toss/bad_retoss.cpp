/*
 * Sends the bad area's messages back through the toss, each in a packet that looks as if it came
 * from the link that sent it. Run opens the bad area and first completes any handover an earlier
 * run left unfinished. It then reads the bad area through PlaceableMessages, which uses Placeable
 * and SenderOf to keep the messages that can go back and count those that stay. Each sender's
 * messages are written by Retoss into one packet in the handover's staging folder and given to the
 * toss by TBadHandover. The one TMemMsg buffer is shared by every step, so each step reads its
 * message again before using it.
 */
#include "shared/engine/toss/bad_retoss.h"

#include <map>

#include "platform/file_system.h"
#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/area_tag.h"
#include "shared/config/language_table.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/config/log_lines.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/own_addresses.h"
#include "shared/engine/toss/admission.h"
#include "shared/engine/toss/bad_and_dupe_areas.h"
#include "shared/engine/toss/bad_handover.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"

namespace {

// The tag a bad message goes back under: its AREA line, else the area it
// was filed from; empty when it has neither.
std::string RetossTag(TMemMsg& msg) {
  // Falls back to the ORIGAREA kludge only when the message has no AREA line.
  std::string tag;
  msg.GetAreaTag(tag);
  if (tag.empty()) msg.GetKludge("\x01ORIGAREA:", tag);
  return tag;
}

// Whether a message of the area reaches a base or a link other than its
// sender.
bool StoresOrForwards(const TArea& area, const TLink* sender) {
  // Any base type other than passthrough stores the message itself; a passthrough area needs an
  // active link that is not the sender, and null entries in its link list are skipped.
  if (area.Rec.BaseTyp.Type() != MsgBaseType::Passthrough) return true;
  for (const TLink* link : area.Links)
    if (link && link != sender && link->TestFlag(LinkFlag::Active)) return true;
  return false;
}

}  // namespace

TBadRetoss::TBadRetoss(const TTossContext& context, TBadAndDupeAreas& badAndDupe, TAdmission& admission)
    : context_(context), badAndDupe_(badAndDupe), admission_(admission) {}

std::string TBadRetoss::PacketDir() const {
  return context_.settings.TmpInbound.empty() ? context_.settings.InBound : context_.settings.TmpInbound;
}

bool TBadRetoss::Run() {
  // Counts every unscanned message with an acceptable tag, whether it goes back or stays.
  context_.counters.bad = 0;
  context_.notices.WriteLog(LogKind::Befehl, nullptr, nullptr, "BAD");
  TArea* badArea = badAndDupe_.BadArea();
  if (!badArea) {
    context_.notices.WriteLog(LogKind::Error, nullptr, nullptr, "kein BAD Area vorhanden");
    return false;
  }
  const std::string dir = PacketDir();
  if (dir.empty()) {
    MessageProc(-1, LangText(142), 4);
    return false;
  }
  auto base = context_.outlet.OpenAreaBase(*badArea);
  if (!base) {
    MessageProc(-1, LangText(29), 4);
    return false;
  }
  // Every return after this point releases the same five first.
  context_.openFiles.Hold(5);
  TMemMsg msg(context_.settings.MsgBufSize);
  if (!msg.HasBuffer()) {
    CloseMsgBase(base);
    context_.openFiles.Release(5);
    MessageProc(-1, LangText(31), 255);
    return false;
  }
  MessageProc(0, LangText(141), 4);
  // What a run killed in the middle of a handover left is completed first.
  TBadHandover handover(dir);
  // A recovered handover counts as a packet written, so Run can return true even when no new
  // packet is made.
  bool packed = handover.Recover(*base, msg);
  uint32_t staying = 0;
  // One packet per sender, in the order the senders first appear.
  std::vector<TLink*> senders;
  std::map<TLink*, std::vector<int32_t>> numbers;
  for (const TPlaced& placed : PlaceableMessages(*base, msg, staying)) {
    if (numbers.find(placed.sender) == numbers.end()) senders.push_back(placed.sender);
    numbers[placed.sender].push_back(placed.msgNum);
  }
  if (!senders.empty()) MessageProc(0, "Export from Badmail Area", 4);
  for (TLink* sender : senders) {
    // When the packet fails, all of that sender's messages are added to those that stay.
    if (Retoss(*base, msg, *sender, numbers[sender], handover)) packed = true;
    else staying += static_cast<uint32_t>(numbers[sender].size());
  }
  handover.LeaveStaging();
  CloseMsgBase(base);
  context_.openFiles.Release(5);
  MessageProc(0, std::to_string(context_.counters.bad) + " Badmails verarbeitet", 2);
  if (staying > 0)
    context_.notices.WriteLog(LogKind::Comment, nullptr, badArea,
                              std::to_string(staying) + " Badmails bleiben in der Bad-Area");
  return packed;
}

std::vector<TBadRetoss::TPlaced> TBadRetoss::PlaceableMessages(TMsgBase& base, TMemMsg& msg, uint32_t& staying) {
  std::vector<TPlaced> placed;
  for (base.SeekMsg(1); base.Found(); base.SeekNext()) {
    base.ReadMsg(&msg);
    // Messages marked as scanned are skipped without being counted.
    if (msg.TestAttr(MsgAttr::Scanned)) continue;
    const std::string tag = RetossTag(msg);
    // A tag that comes back through the toss must be one the toss takes.
    if (tag.empty() || !IsAcceptableAreaTag(tag)) continue;
    ++context_.counters.bad;
    TLink* sender = nullptr;
    if (Placeable(msg, tag, sender)) placed.push_back({base.CurrentMsgNum(), sender});
    else ++staying;
  }
  return placed;
}

bool TBadRetoss::Placeable(TMemMsg& msg, const std::string& tag, TLink*& sender) {
  sender = SenderOf(msg);
  if (!sender) {
    context_.notices.WriteLog(LogKind::Comment, nullptr, nullptr,
                              "Badmsg bleibt: kein Link als Absender im PATH " + tag);
    return false;
  }
  // These changes are made only to the buffer, so the admission check sees the message as an
  // echomail of the tag; the stored message is not rewritten.
  msg.SetType(MsgType::Echomail);
  msg.SetArea(tag);
  // As the toss would take it from that link; the check logs its refusal.
  TArea* area = context_.areas ? context_.areas->Find(tag) : nullptr;
  // True from BadMsgCheck means the message is refused, and the check logs the refusal itself.
  if (admission_.BadMsgCheck(msg, area, sender)) return false;
  if (static_cast<int64_t>(msg.TextEnd()) > MaxTextLengthOf(area->Rec.BaseTyp.Type())) {
    context_.notices.WriteLog(LogKind::Comment, sender, area, "Badmsg bleibt: zu gross fuer " + area->Rec.Tag);
    return false;
  }
  if (!StoresOrForwards(*area, sender)) {
    context_.notices.WriteLog(LogKind::Comment, sender, area,
                              "Badmsg bleibt: " + area->Rec.Tag + " speichert nichts und hat keinen weiteren Link");
    return false;
  }
  return true;
}

TLink* TBadRetoss::SenderOf(TMemMsg& msg) const {
  if (!context_.links) return nullptr;
  TNodeAddr sender{};
  bool hasPath = false;
  // The callback returns false on the first entry it is given, so that entry alone becomes the
  // sender.
  msg.AnyPathAddr([&](const TNodeAddr& entry, int) {
    sender = entry;
    hasPath = true;
    return false;
  });
  if (!hasPath) {
    msg.GetOrig(sender);
  } else if (sender.Zone == 0) {
    TNodeAddr dest{};
    msg.GetDest(dest);
    sender.Zone = dest.Zone != 0 ? dest.Zone : (context_.settings.AkaList.empty() ? 0 : context_.settings.AkaList.front().Zone);
  }
  return context_.links->FindLink(sender);
}

bool TBadRetoss::Retoss(TMsgBase& base, TMemMsg& msg, TLink& sender, const std::vector<int32_t>& numbers,
                        TBadHandover& handover) {
  const TNodeAddr main = context_.settings.AkaList.empty() ? NullAddr : context_.settings.AkaList.front();
  // The link's UseAka is used only when it is one of our own AKAs; otherwise the main AKA is used,
  // or NullAddr when there are no AKAs.
  const TNodeAddr us = IsOwnAka(context_.settings.AkaList, sender.Rec.UseAka) ? sender.Rec.UseAka : main;
  // A link of unknown capability gets a Type2Plus packet.
  const uint16_t kind = sender.Rec.Capability == LinkCapability::Unknown ? LinkCapability::Type2Plus
                                                                         : sender.Rec.Capability;
  const std::string staging = handover.StagingFolder();
  if (staging.empty()) return false;
  TPktBase packet;
  std::string name;
  packet.CreateNewPacket(name, kind, staging, sender.Rec.Address, us, sender.Rec.PktPwd, &context_.msgIdSerials);
  // An empty name is the only failure signal CreateNewPacket gives here.
  if (name.empty()) {
    MessageProc(-1, "Fehler: Packet fuer die Bad-Area in " + staging + " nicht erstellt, die Badmails bleiben", 2);
    return false;
  }
  bool complete = true;
  std::vector<TBadHandover::TCarried> written;
  for (int32_t n : numbers) {
    base.SeekMsg(n);
    // A number that cannot be found or read is left out of written, so that message stays in the
    // bad area.
    if (!base.Found() || base.ReadMsg(&msg) != 0) continue;
    // The checksum is taken before the type, area and kludges are changed, so it matches the
    // message as it is stored in the base.
    written.emplace_back(n, TBadHandover::ChecksumOf(msg));
    msg.SetType(MsgType::Echomail);
    msg.SetArea(RetossTag(msg));
    msg.RemoveKludge("\x01INTL");
    msg.RemoveKludge("\x01ORIGAREA:");
    if (packet.WriteMsg(&msg) != 0 || packet.Status != MsgBaseStatus::Ok) complete = false;
  }
  // The packet is on the disk before anything leaves the bad area; a packet
  // not written whole goes, so its messages are not tossed twice.
  if (packet.Close() != MsgBaseStatus::Ok || !complete) {
    platform::RemoveFile(name);
    MessageProc(-1, "Fehler: Packet " + name + " fuer die Bad-Area nicht geschrieben, die Badmails bleiben", 2);
    return false;
  }
  // The messages leave the bad area only through HandOver, and its result is what Retoss returns.
  return handover.HandOver(name, base, msg, written);
}
