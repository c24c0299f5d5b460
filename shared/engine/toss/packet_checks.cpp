/*
 * Vets an inbound packet before its messages are read. CheckHeader tests the destination, the
 * sender link and the password, in that order. Each failure goes to the log and the sysop report,
 * and also to the sender when a link is known. SkipDonePart asks TTossProgress how far a killed
 * run got, then erases the packet, cuts it to the rest, or leaves it whole.
 */
#include "shared/engine/toss/packet_checks.h"

#include "platform/file_system.h"
#include "shared/config/link.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/own_addresses.h"
#include "shared/config/program_base.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "shared/msgbase/msgbase.h"
#include "shared/msgbase/pkt_base.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// The header's day, month and year are turned into a day number and then into the date text the
// notices use.
std::string PacketDateText(const TPktBase& pkt) {
  zndate::TDateTime16 dt{};
  pkt.GetPacketDate(dt);
  const int32_t day = zndate::DMYTODATE(static_cast<int16_t>(dt.Day), static_cast<int16_t>(dt.Month),
                                        static_cast<int16_t>(dt.Year));
  return zndate::DATETOSTRING(day);
}

}  // namespace

TPacketChecks::TPacketChecks(const TTossContext& context, TTossProgress& progress)
    : context_(context), progress_(progress) {}

PktCheck TPacketChecks::CheckHeader(const TPktBase& pkt, const TLink* link) const {
  TTossNotices& notices = context_.notices;
  TNodeAddr orig{}, dest{};
  pkt.GetOrig(orig);
  pkt.GetDest(dest);
  const std::string date = PacketDateText(pkt);
  // The destination is tested before the link. A packet not addressed to an own address is
  // therefore NotForUs even from an unknown sender, and the sender is told only when link is
  // known.
  if (!IsOwnAka(context_.settings.AkaList, dest)) {
    const std::string text = "von: " + AddrText(orig) + "-> an: " + AddrText(dest) + " erstellt: " + date;
    notices.WriteLog(LogKind::PktDestErr, link, nullptr, text);
    notices.AddSysopReport("BadPkt: nicht an uns " + text);
    if (link) notices.SayErr(orig, SayErrCode::PktDestAka, text);
    return PktCheck::NotForUs;
  }
  if (!link) {
    notices.WriteLog(LogKind::PktOrigErr, nullptr, nullptr, "");
    const std::string text = "von: " + AddrText(orig) + "-> an: " + AddrText(dest) +
                             "  Filename: " + znstring::JUSTFILENAME(pkt.Path) + " erstellt: " + date;
    notices.SayErr(orig, SayErrCode::PktOrigAka, text);
    notices.AddSysopReport("BadPkt: unbekannter Link " + text);
    return PktCheck::UnknownSender;
  }
  // The password is compared only when the link has CheckPktPwd set. The sender is told at most
  // the first 25 characters of the password it sent.
  if (link->TestFlag(LinkFlag::CheckPktPwd) && pkt.GetPassword() != link->Rec.PktPwd) {
    notices.WriteLog(LogKind::PktPwdError, link, nullptr, AddrText(link->Rec.Address));
    notices.SayErr(orig, SayErrCode::PktPwdErr, pkt.GetPassword().substr(0, 25));
    notices.AddSysopReport("falsches PKT-Passwort von " + AddrText(link->Rec.Address));
    return PktCheck::WrongPassword;
  }
  return PktCheck::Accepted;
}

bool TPacketChecks::SkipDonePart(std::unique_ptr<TPktBase>& pkt) {
  const std::string path = pkt->Path;
  const int64_t doneUpTo = progress_.DoneUpTo(path);
  // A mark of 0 means nothing was done, so the packet is tossed whole and stays open.
  if (doneUpTo == 0) return true;
  // A mark at or beyond the file size means every message was tossed, so the packet is erased
  // rather than cut.
  const bool whole = doneUpTo >= platform::FileSize(path);
  bool skipped = false;
  if (whole) {
    pkt->Close();
    skipped = platform::RemoveFile(path) == 0;
    MessageProc(skipped ? 0 : -1,
                skipped ? "PKT " + path + " war schon getosst, geloescht"
                        : "Fehler: getosstes Packet " + path + " nicht zu loeschen, bitte von Hand entfernen",
                4);
  } else {
    // A killed run tossed its first messages; the packet keeps the rest.
    skipped = pkt->KeepFrom(doneUpTo) && pkt->Open() == MsgBaseStatus::Ok;
    MessageProc(skipped ? 0 : -1,
                skipped ? "PKT " + path + " bis Byte " + std::to_string(doneUpTo) + " schon getosst, der Rest folgt"
                        : "Fehler: PKT " + path + " nicht zu kuerzen, bleibt fuer den naechsten Lauf",
                4);
  }
  // The mark is forgotten only when the erase or the cut worked. After a failure it stays, so the
  // next run tries again.
  if (skipped) progress_.Forget(path);
  // An erased packet, or one whose cut or reopen failed, is closed and its slot is given back to
  // the open-file budget. The pointer is then reset, so the caller sees null.
  if (whole || !skipped) {
    pkt->Close();
    context_.openFiles.Release(1);
    pkt.reset();
    return false;
  }
  return true;
}
