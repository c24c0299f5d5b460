/*
 * Tests the local export helpers with in-memory messages. It covers the address LocalMsgAka
 * chooses and how CompleteLocalMsg sets origin, MSGID and TID across the CorrectAka cases. It also
 * checks how TLocalExport sends by area kind, with TFakeScanOutlet recording echomail handed to
 * links and a real FidoMsg folder read back for stored netmail copies.
 */
#include "shared/engine/scan/local_export.h"

#include <gtest/gtest.h>

#include "platform/scratch_dir_for_tests.h"
#include "shared/config/area.h"
#include "shared/engine/scan/fake_scan_outlet_for_tests.h"
#include "shared/fileio/base_globals.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"

namespace {

const TNodeAddr kAreaAka{2, 240, 100, 0};

// Reads one kludge's value by its full name, including the leading 0x01 byte.
std::string Kludge(TMemMsg& m, const char* name) {
  std::string value;
  m.GetKludge(name, value);
  return value;
}

TEST(LocalMsgAka, AreaAddressElseTheSystemsMain) {
  TArea area;
  area.Rec.MainAka = kAreaAka;
  EXPECT_EQ(LocalMsgAka(area, {{21, 1, 2, 0}}), kAreaAka);
  area.Rec.MainAka = {};
  EXPECT_EQ(LocalMsgAka(area, {{21, 1, 2, 0}}), (TNodeAddr{21, 1, 2, 0}));
  // With neither an area address nor any akas, the result is the all-zero address.
  EXPECT_EQ(LocalMsgAka(area, {}), TNodeAddr{});
}

TEST(CompleteLocalMsg, OriginMsgIdAndTid) {
  struct Case {
    bool correctAka;
    TNodeAddr written;
    const char* msgId;  // as the message carries it, '' none
    TNodeAddr orig;     // expected
    bool newMsgId;
  } cases[] = {
      // Without CorrectAka only a zone-0 origin is replaced.
      {false, {0, 240, 100, 0}, "", kAreaAka, true},
      {false, {2, 240, 5, 0}, "", {2, 240, 5, 0}, true},
      {false, {2, 240, 5, 0}, "2:240/5 0000abcd", {2, 240, 5, 0}, false},
      // With CorrectAka a wrong own address is replaced and the MSGID renewed.
      {true, {2, 240, 5, 0}, "2:240/5 0000abcd", kAreaAka, true},
      {true, {2, 240, 100, 1}, "2:240/100.1 0000abcd", kAreaAka, true},
      {true, kAreaAka, "2:240/100 0000abcd", kAreaAka, false},
      {true, kAreaAka, "", kAreaAka, true},
  };
  for (const Case& c : cases) {
    TArea area;
    TMsgIdSerials serials;
    area.Rec.MainAka = kAreaAka;
    area.SetFlag(AreaFlag::CorrectAka, c.correctAka);
    TMemMsg m;
    m.Clear(MsgType::Echomail);
    m.SetOrig(c.written);
    // An empty msgId in a case means the text has no MSGID line at all.
    std::string text = std::string(c.msgId).empty() ? "" : "\x01MSGID: " + std::string(c.msgId) + "\r";
    m.PutString(text + "Hallo\r");
    CompleteLocalMsg(area, kAreaAka, m, serials);
    EXPECT_EQ(m.Header.OrigAddr, c.orig) << c.msgId;
    const std::string msgId = Kludge(m, "\x01MSGID:");
    if (c.newMsgId) {
      // A new MSGID is the origin address, a blank and eight characters, and it must differ from
      // the one the message carried.
      EXPECT_EQ(msgId.substr(0, msgId.find(' ')), znstring::ADDRTOADDRSTR(c.orig)) << msgId;
      EXPECT_NE(msgId, c.msgId);
      EXPECT_EQ(msgId.size() - msgId.find(' ') - 1, 8u) << msgId;
    } else {
      EXPECT_EQ(msgId, c.msgId);
    }
    EXPECT_EQ(Kludge(m, "\x01TID:"), ProgName + " " + ProgVersion);
    // One MSGID and one TID line, before the body.
    const std::string_view all = m.TextView();
    // The first and last matches coincide, so the MSGID line is not doubled.
    EXPECT_EQ(all.find("\x01MSGID:"), all.rfind("\x01MSGID:"));
    EXPECT_LT(all.find("\x01TID:"), all.find("Hallo"));
  }
}

TEST(CompleteLocalMsg, TidReplacedNotDoubled) {
  TArea area;
  TMsgIdSerials serials;
  area.Rec.MainAka = kAreaAka;
  TMemMsg m;
  m.Clear(MsgType::Echomail);
  m.SetOrig(kAreaAka);
  // The foreign TID already present must be replaced, not joined by a second line.
  m.PutString("\x01TID: Fremd 1.0\rText\r");
  CompleteLocalMsg(area, kAreaAka, m, serials);
  const std::string_view all = m.TextView();
  EXPECT_EQ(all.find("\x01TID:"), all.rfind("\x01TID:"));
  // The TID has no v before the version, unlike the PID line that ExportNetmail writes.
  EXPECT_EQ(TidValue(), "Tavrix " + ProgVersion);
  EXPECT_EQ(Kludge(m, "\x01TID:"), TidValue());
}

// Builds a local message with a sender name, origin, destination and a one-line body; dest
// defaults to the zero address.
TMemMsg LocalMsg(const TNodeAddr& orig, const TNodeAddr& dest = {}) {
  TMemMsg m;
  m.Clear(MsgType::Local);
  m.SetFrom("Susi Sorglos");
  m.SetOrig(orig);
  m.SetDest(dest);
  m.PutString("Hallo\r");
  return m;
}

TEST(LocalExport, EchomailGoesToTheLinksWithAreaAndOriginAndOnlyEchoAndNetmailAreasSend) {
  TFakeScanOutlet outlet;
  const std::vector<TNodeAddr> akas{kAreaAka};
  const std::string netmailPath = "/netmail/";
  uint32_t netmails = 0;
  TMsgIdSerials serials;
  TLocalExport exporter(outlet, akas, netmailPath, false, netmails, serials);
  TArea area;
  area.Rec.Tag = "TEST.ECHO";
  area.Rec.MainAka = kAreaAka;
  area.Rec.Origin = "Testsystem";
  // Local, bad and dupe areas return false and hand nothing to the outlet.
  for (char kind : {AreaKind::Local, AreaKind::Bad, AreaKind::Dupes}) {
    area.Rec.Typ = kind;
    TMemMsg m = LocalMsg(kAreaAka);
    EXPECT_FALSE(exporter.Export(area, m, false)) << kind;
  }
  EXPECT_TRUE(outlet.sent.empty());

  area.Rec.Typ = AreaKind::Echomail;
  TMemMsg m = LocalMsg(kAreaAka);
  EXPECT_TRUE(exporter.Export(area, m, false));
  // The same message goes out again, now with the fake's links refusing it, and Export passes that
  // false through.
  outlet.linksTake = false;
  EXPECT_FALSE(exporter.Export(area, m, true)) << "a link's refusal leaves the message unmarked";
  ASSERT_EQ(outlet.sent.size(), 2u);
  EXPECT_EQ(outlet.sent[0].first, "TEST.ECHO");
  // The echomail text starts with the AREA line for the tag, and its Origin line carries the
  // area's address 2:240/100.
  EXPECT_TRUE(outlet.sent[0].second.starts_with("AREA:TEST.ECHO\r")) << outlet.sent[0].second;
  EXPECT_NE(outlet.sent[0].second.find(" * Origin: Testsystem (2:240/100)\r"), std::string::npos);
  // Echomail leaves the netmail counter untouched.
  EXPECT_EQ(netmails, 0u);
}

TEST(LocalExport, NetmailIsCopiedIntoTheFolderUnderTheAddressOfItsZone) {
  platform::ScratchDirForTests dir;
  std::unique_ptr<TMsgBase> folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, dir / "netmail/", 0);
  ASSERT_TRUE(folder);
  TFakeScanOutlet outlet;
  outlet.folder = folder.get();
  const std::vector<TNodeAddr> akas{kAreaAka, {21, 1, 5, 0}};
  const std::string netmailPath = dir / "netmail/";
  uint32_t netmails = 0;
  TMsgIdSerials serials;
  // killSentNM is true here, so every stored copy must carry KillSent.
  TLocalExport exporter(outlet, akas, netmailPath, true, netmails, serials);
  TArea area;
  area.Rec.Tag = "NETMAIL";
  area.Rec.Typ = AreaKind::Netmail;
  area.Rec.MainAka = kAreaAka;
  // A zone-0 origin takes the area's address. A zone-21 origin to a zone-21 destination is
  // expected to keep 21:1/5, while the same origin sent to zone 3 is expected to fall back to
  // 2:240/100.
  struct Case {
    TNodeAddr written, dest, orig;
  } cases[] = {
      {{0, 240, 100, 0}, {2, 240, 7, 0}, kAreaAka},
      {{21, 1, 5, 0}, {21, 1, 9, 0}, {21, 1, 5, 0}},
      {{21, 1, 5, 0}, {3, 1, 9, 0}, kAreaAka},
  };
  for (const Case& c : cases) {
    TMemMsg m = LocalMsg(c.written, c.dest);
    EXPECT_TRUE(exporter.Export(area, m, true));
  }
  // Each case ran with fromList true and was stored, so both the counter and the written paths
  // number three.
  EXPECT_EQ(netmails, std::size(cases));
  EXPECT_EQ(outlet.written, std::vector<std::string>(std::size(cases), netmailPath));
  // Netmail goes only to the folder and never to the outlet's links.
  EXPECT_TRUE(outlet.sent.empty());
  size_t i = 0;
  TMemMsg stored;
  // The folder is read from message 1 on, and the stored copies are expected in the order they
  // were exported.
  for (folder->SeekMsg(1); folder->Found(); folder->SeekNext(), ++i) {
    folder->ReadMsg(&stored);
    ASSERT_LT(i, std::size(cases));
    EXPECT_EQ(stored.Header.OrigAddr, cases[i].orig) << i;
    EXPECT_TRUE(stored.Header.Attr & MsgAttr::KillSent);
    EXPECT_FALSE(stored.Header.Attr & MsgAttr::Sent);
  }
  EXPECT_EQ(i, std::size(cases));
  CloseMsgBase(folder);
}

}  // namespace
