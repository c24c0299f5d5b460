/*
 * Checks the local export helpers against an area whose main address is 2:240/100. It covers which
 * address LocalMsgAka returns, and how CompleteLocalMsg treats origin, MSGID and TID with
 * CorrectAka on and off, with and without an existing MSGID, and with a TID from another program.
 */
#include "shared/engine/local_export.h"

#include <gtest/gtest.h>

#include "shared/config/area.h"
#include "shared/fileio/base_globals.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgid_serial.h"

namespace {

const TNodeAddr kAreaAka{2, 240, 100, 0};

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
  // No area address and no own addresses: the zero address.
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
    // An empty msgId means the message gets no MSGID line at all.
    std::string text = std::string(c.msgId).empty() ? "" : "\x01MSGID: " + std::string(c.msgId) + "\r";
    m.PutString(text + "Hallo\r");
    CompleteLocalMsg(area, kAreaAka, m, serials);
    EXPECT_EQ(m.Header.OrigAddr, c.orig) << c.msgId;
    const std::string msgId = Kludge(m, "\x01MSGID:");
    if (c.newMsgId) {
      // A new MSGID starts with the origin address, followed by a blank and an 8-character serial.
      EXPECT_EQ(msgId.substr(0, msgId.find(' ')), znstring::ADDRTOADDRSTR(c.orig)) << msgId;
      // The new MSGID must differ from the one the message carried.
      EXPECT_NE(msgId, c.msgId);
      EXPECT_EQ(msgId.size() - msgId.find(' ') - 1, 8u) << msgId;
    } else {
      EXPECT_EQ(msgId, c.msgId);
    }
    EXPECT_EQ(Kludge(m, "\x01TID:"), ProgName + " " + ProgVersion);
    // One MSGID and one TID line, before the body.
    const std::string_view all = m.TextView();
    // The first and last match coincide, so the MSGID line exists exactly once.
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
  // A TID from another program is there already; it must be replaced, not joined by a second line.
  m.PutString("\x01TID: Fremd 1.0\rText\r");
  CompleteLocalMsg(area, kAreaAka, m, serials);
  const std::string_view all = m.TextView();
  EXPECT_EQ(all.find("\x01TID:"), all.rfind("\x01TID:"));
  // TidValue is checked against the fixed program name as well as against the kludge written into
  // the message.
  EXPECT_EQ(TidValue(), "Tavrix " + ProgVersion);
  EXPECT_EQ(Kludge(m, "\x01TID:"), TidValue());
}

}  // namespace
