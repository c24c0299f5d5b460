/*
 * Builds and stores TXRPOST2's postings. PostEchomail and PostNetmail each start their own
 * TProgramBase and fill a TMemMsg with header, kludges, the user's text made postable, and a tear
 * line. Echomail is then written as a new packet into the local inbound; netmail goes into the
 * netmail base, once for the destination or once per link of the groups. PostToAddressList calls
 * PostNetmail once per list entry and merges the results into one PostOutcome.
 */
#include "programs/poster/posting.h"

#include <memory>
#include <string>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "programs/poster/address_list.h"
#include "programs/poster/post_text.h"
#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/config/program_base.h"
#include "shared/config/text_lines.h"
#include "shared/engine/netmail/system_netmail.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/znstring.h"

namespace {

// The all-zero address is what ParsePostParams leaves when -orig or -dest was not given.
bool Given(const TNodeAddr& addr) { return !(addr == NullAddr); }

std::string ProgramVersionText() { return ProgName + " v" + ProgVersion; }

// The program base of one posting; null, reported, when it did not start.
std::unique_ptr<TProgramBase> StartProgramBase(bool netmail) {
  auto base = std::make_unique<TProgramBase>(0);
  // Netmail also needs the netmail base to write into; echomail only writes a packet, so it starts
  // without one.
  if (base->InitStatus != InitState::Ok || (netmail && !base->NetmailBase)) {
    MessageProc(-1, "Tavrix Initialisierungsfehler", 255);
    return nullptr;
  }
  return base;
}

// The lines of the user's text file at the end of the message text, the
// message's buffer grown to hold them all; false, reported, when the file
// cannot be read or is larger than a base keeps a text (nothing is posted
// then: a text cut short would go out as if it were whole).
bool AppendTextFile(TMemMsg& msg, const std::string& path) {
  std::string text;
  if (platform::ReadWholeFile(path, text) != 0) {
    MessageProc(-1, "Input-File <" + path + "> nicht lesbar", 4);
    return false;
  }
  // The text is made postable before the size check, so the size counts the text as it will be
  // posted.
  const PostText postable = PostableText(text);
  if (postable.DroppedNuls > 0)
    MessageProc(0, "Warnung: " + std::to_string(postable.DroppedNuls) + " NUL-Bytes in <" + path +
                       "> ausgelassen", 4);
  if (postable.DefusedLines > 0)
    MessageProc(0, "Warnung: " + std::to_string(postable.DefusedLines) +
                       " Zeilen mit ^A oder SEEN-BY: in <" + path + "> als Text gepostet", 4);
  // Each line gains at most its CR; behind the text come the tear and
  // Origin lines and, for a group, the control lines of each link.
  constexpr size_t kTrailerRoom = 1024;
  // For example, a message whose text ends at 200, plus a 5000-byte postable text, plus 1, plus
  // the trailer room gives 6225. The text is refused if this exceeds kMaxStoredText or the buffer
  // cannot grow to it.
  const size_t textSize = msg.TextEnd() + postable.Text.size() + 1 + kTrailerRoom;
  // The order is: limit first, then growing the buffer, then appending. A failure at any of these
  // steps gives the same "too large" report and posts nothing.
  if (textSize > kMaxStoredText || !msg.MakeRoom(textSize) || !AppendTextLines(msg, postable.Text)) {
    MessageProc(-1, "Input-File <" + path + "> zu groß (" + std::to_string(postable.Text.size()) +
                        " Bytes, höchstens " + std::to_string(kMaxStoredText) + "): nichts gepostet", 4);
    return false;
  }
  return true;
}

bool StoreNetmail(TProgramBase& base, TMemMsg& msg, const TNodeAddr& dest) {
  if (base.NetmailBase->WriteMsg(&msg) != MsgBaseStatus::Ok) {
    MessageProc(-1, "Netmail an " + znstring::ADDRTOADDRSTR(dest) + " nicht gespeichert", 4);
    return false;
  }
  MessageProc(0, "post Netmail to " + znstring::ADDRTOADDRSTR(dest), 4);
  return true;
}

// Addresses the message anew for one link of a group.
void Readdress(TProgramBase& base, TMemMsg& msg, const TLink& link, const TNodeAddr& orig) {
  TNodeAddr from = orig;
  // Without -orig, the AKA that best fits this link is chosen anew for every link.
  if (!Given(from)) base.FindBestAka(link.Rec.Address, from);
  msg.SetTo(link.GetSysop());
  msg.SetDest(link.Rec.Address);
  msg.SetOrig(from);
  // The previous link's INTL, MSGID and TOPT kludges are removed before SetIntl and SetMsgId write
  // new ones, so a stored copy does not keep the address or id of the link before it.
  msg.RemoveKludge("\x01INTL");
  msg.RemoveKludge("\x01MSGID:");
  msg.RemoveKludge("\x01TOPT");
  msg.SetIntl();
  msg.SetMsgId(base.MsgIdSerials);
}

}  // namespace

PostOutcome PostEchomail(const PostParams& params) {
  if (params.Netmail) {
    MessageProc(-1, "TXRPost: Netmail kann nicht als Echomail gesendet werden", 0);
    return PostOutcome::NotPosted;
  }
  if (params.Area.empty()) {
    MessageProc(-1, "TXRPost: kein Ziel Area angegeben", 4);
    return PostOutcome::NotPosted;
  }
  MessageProc(0, "TXRPost: Start post Echomail", 0);
  auto base = StartProgramBase(false);
  if (!base) return PostOutcome::InitFailed;

  // The area is looked up by the trimmed tag, while SetArea below takes params.Area as it stands.
  const std::string tag = znstring::TRIM(params.Area);
  TArea* area = base->FindArea(tag);
  if (!area) {
    MessageProc(-1, "Ziel-Area <" + tag + "> im Tavrix-AreaSetup nicht vorhanden", 255);
    return PostOutcome::NotPosted;
  }
  // Without -orig, the packet and message use the area's main AKA. The Origin line always shows
  // the main AKA, even when -orig is given.
  const TNodeAddr orig = Given(params.Orig) ? params.Orig : area->Rec.MainAka;

  TMemMsg msg(base->MsgBufSize);
  msg.Clear(MsgType::Echomail);
  msg.SetFrom(params.From);
  msg.SetOrig(orig);
  msg.SetTo(params.To);
  msg.SetDest(params.Dest);
  msg.SetSubject(params.Subject);
  msg.SetArea(params.Area);
  msg.SetMsgId(base->MsgIdSerials);
  msg.SetKludge("\x01PID:", ProgramVersionText());
  msg.SetAttr(MsgAttr::Local, true);
  // The user's text goes in before the blank line, tear line and Origin, so those close the
  // message.
  if (!AppendTextFile(msg, params.TextFile)) return PostOutcome::NotPosted;
  msg.AppendLine("");
  msg.AppendLine("--- " + ProgramVersionText());
  msg.AppendLine(" * Origin: " + area->GetOrigin() + " (" +
                 znstring::ADDRTOADDRSTR(area->Rec.MainAka) + ")");

  TPktBase packet;
  std::string name;
  // The packet is addressed from orig to orig. CreateNewPacket chooses the file name, and an empty
  // name means no packet was created.
  packet.CreateNewPacket(name, PktKind::Type2Plus, base->LocalInbound, orig, orig, "");
  if (name.empty()) {
    MessageProc(-1, "lokales Echomail Packet konnte nicht erstellt werden in " + base->LocalInbound,
                4);
    return PostOutcome::NotPosted;
  }
  // Close is called even after a failed write, so the file is closed before it is removed below.
  const bool written = packet.WriteMsg(&msg) == MsgBaseStatus::Ok;
  const bool closed = packet.Close() == MsgBaseStatus::Ok;
  // The toss takes the packet as it finds it: only a complete one may stay.
  if (!written || !closed || platform::SyncPath(name) != 0) {
    platform::RemoveFile(name);
    MessageProc(-1, "lokales Echomail Packet konnte nicht geschrieben werden " + name, 4);
    return PostOutcome::NotPosted;
  }
  MessageProc(0, "lokales Echomail Packet erstellt " + name, 2);
  return PostOutcome::Posted;
}

PostOutcome PostNetmail(const PostParams& params) {
  if (!params.Netmail) {
    MessageProc(-1, "TXRPost: Msg nicht als Netmail declariert", 0);
    return PostOutcome::NotPosted;
  }
  MessageProc(0, "TXRPost: Start post Netmail", 0);
  auto base = StartProgramBase(true);
  if (!base) return PostOutcome::InitFailed;

  SystemNetmail head;
  head.From = params.From;
  head.Orig = params.Orig;
  // Without -orig, the AKA that best fits the destination is used.
  if (!Given(head.Orig)) base->FindBestAka(params.Dest, head.Orig);
  head.Dest = params.Dest;
  // The "All" that ParsePostParams fills in for a missing -to becomes "Sysop" for netmail; a name
  // that was given is kept.
  head.To = params.To == "All" ? "Sysop" : params.To;
  head.Subject = params.Subject;
  std::unique_ptr<TMemMsg> msg = NewSystemNetmail(head, base->MsgIdSerials, base->MsgBufSize);
  if (params.FileAttach) msg->SetAttr(MsgAttr::FileAttach | MsgAttr::Direct, true);
  if (!AppendTextFile(*msg, params.TextFile)) return PostOutcome::NotPosted;
  msg->AppendLine("");
  msg->AppendLine("--- " + ProgramVersionText());

  // One message object is readdressed and stored for each link in the groups. StoreNetmail is
  // called before "|| any" is evaluated, so every link is tried even after an earlier one
  // succeeded. The result is Posted if at least one copy was stored.
  if (!params.GroupSpec.empty()) {
    bool any = false;
    for (const auto& link : base->LinkList->Items) {
      if (!link->InGroup(params.GroupSpec)) continue;
      // params.Orig is passed rather than head.Orig, so without -orig each link gets its own best
      // AKA instead of the one chosen for Dest.
      Readdress(*base, *msg, *link, params.Orig);
      any = StoreNetmail(*base, *msg, link->Rec.Address) || any;
    }
    return any ? PostOutcome::Posted : PostOutcome::NotPosted;
  }
  if (Given(params.Dest))
    return StoreNetmail(*base, *msg, params.Dest) ? PostOutcome::Posted : PostOutcome::NotPosted;
  // Reached when the message has neither a group nor a destination.
  MessageProc(-1, "Keine Msg erstellt: keine Gruppe angegeben", 4);
  return PostOutcome::NotPosted;
}

PostOutcome PostToAddressList(const PostParams& params) {
  // Drops the leading '@' that RunPoster checked before dispatching here; the rest is the list
  // file's name.
  const std::string listFile = params.GroupSpec.substr(1);
  std::string content;
  if (listFile.empty() || platform::ReadWholeFile(listFile, content) != 0) {
    MessageProc(-1, "Fehler: Adressliste nicht vorhanden", 4);
    return PostOutcome::NotPosted;
  }
  // The group part is cleared so PostNetmail sends each copy to the entry's Dest instead of
  // treating "@file" as groups.
  PostParams one = params;
  one.GroupSpec.clear();
  PostOutcome outcome = PostOutcome::NotPosted;
  for (const std::string& line : TextLines(content)) {
    AddressListEntry entry;
    switch (ParseAddressListLine(line, entry)) {
      case AddressLine::Skip:
        continue;
      case AddressLine::BadZone:
        // A line whose address lacks a zone is reported and skipped; the lines after it are still
        // posted.
        MessageProc(-1, "Empfänger-Aka falsch " + line, 4);
        continue;
      case AddressLine::Entry:
        break;
    }
    one.Dest = entry.Addr;
    one.To = entry.Name;
    const PostOutcome result = PostNetmail(one);
    // InitFailed ends the list at once and is returned as it is. A NotPosted entry only skips that
    // entry.
    if (result == PostOutcome::InitFailed) return result;
    // Posted if at least one entry was posted.
    if (result == PostOutcome::Posted) outcome = result;
  }
  return outcome;
}
