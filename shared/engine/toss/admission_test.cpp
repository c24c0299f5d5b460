/*
 * Tests TAdmission on a fixture that holds one link connected to one echo area, building a small
 * echomail for each test with Echo. The tests cover acceptance, each kind of refusal and which
 * refusals reach the link through SayErr. They also cover activation of an ordered area, automatic
 * connection of an unconnected link, and creation of an unknown area.
 */
#include "shared/engine/toss/admission.h"

#include <gtest/gtest.h>

#include <functional>

#include "shared/engine/report/sayerr_line.h"
#include "shared/engine/toss/toss_units_for_tests.h"
#include "support/znlib/zndate.h"

namespace {

const TNodeAddr kLink{2, 240, 10, 0};

class Admission : public TTossUnitsForTests {
 protected:
  void SetUp() override {
    TTossUnitsForTests::SetUp();
    link_ = AddLink(kLink, LinkFlag::SendErrMsg);
    echo_ = AddArea("TEST.ECHO", AreaKind::Echomail);
    echo_->Connect(link_, links_.get());
  }
  // Builds a fresh echomail for the given tag with a one-line body, so each case starts from an
  // unmodified message.
  static TMemMsg Echo(const std::string& tag) {
    TMemMsg msg(4096);
    msg.Clear(MsgType::Echomail);
    msg.SetArea(tag);
    msg.PutString("Hallo\r");
    return msg;
  }

  TLink* link_ = nullptr;
  TArea* echo_ = nullptr;
};

TEST_F(Admission, AMessageOfAConnectedLinkEntersItsArea) {
  TMemMsg msg = Echo("TEST.ECHO");
  TArea* area = echo_;
  EXPECT_FALSE(admission_.BadMsgCheck(msg, area, link_));
  EXPECT_EQ(area, echo_);
  EXPECT_TRUE(notices_.errs.empty());
}

TEST_F(Admission, EachRefusalIsBad) {
  struct Case {
    const char* what;
    std::function<void(TMemMsg&, TArea*&, TLink*&)> arrange;
  };
  const std::vector<Case> cases = {
      {"from no known link", [](TMemMsg&, TArea*&, TLink*& link) { link = nullptr; }},
      {"too old",
       [this](TMemMsg& msg, TArea*&, TLink*&) {
         // The test relies on admission_ reading dupeDays_ at each call; a date one year back
         // gives a rough age of 365 days, which is above 10.
         dupeDays_ = 10;
         zndate::TDateTime16 now{};
         zndate::GETACTDATETIME16(now);
         msg.Header.DateWritten = now;
         msg.Header.DateWritten.Year = static_cast<uint16_t>(now.Year - 1);
       }},
      {"unknown area, link may not create",
       [](TMemMsg& msg, TArea*& area, TLink*&) {
         msg.SetArea("UNKNOWN.ECHO");
         area = nullptr;
       }},
      {"passive area", [this](TMemMsg&, TArea*&, TLink*&) { echo_->SetFlag(AreaFlag::Passive, true); }},
      {"read-only area", [this](TMemMsg&, TArea*&, TLink*&) { echo_->SetFlag(AreaFlag::ReadOnly, true); }},
      {"level below the write level", [this](TMemMsg&, TArea*&, TLink*&) { echo_->Rec.WriteLevel = 11; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes what earlier cases changed on the shared area and the age limit, so each refusal
    // comes from its own arrange step alone.
    dupeDays_ = 0;
    echo_->SetFlag(AreaFlag::Passive | AreaFlag::ReadOnly, false);
    echo_->Rec.WriteLevel = 0;
    TMemMsg msg = Echo("TEST.ECHO");
    TArea* area = echo_;
    TLink* link = link_;
    c.arrange(msg, area, link);
    EXPECT_TRUE(admission_.BadMsgCheck(msg, area, link));
  }
  // The link learns of the refusals that are about it.
  ASSERT_EQ(notices_.errs.size(), 3u);
  EXPECT_EQ(notices_.errs[0].code, SayErrCode::AreaCreate);
  EXPECT_EQ(notices_.errs[1].code, SayErrCode::ReadOnly);
  EXPECT_EQ(notices_.errs[2].code, SayErrCode::WriteLevel);
}

TEST_F(Admission, AnOrderedAreaBecomesActiveWithItsFirstEchomail) {
  echo_->Rec.Typ = AreaKind::Ordered;
  echo_->SetFlag(AreaFlag::Passive, true);
  // The joiner carries AutoConnect, so finding it connected afterwards shows that ConnectAutoLinks
  // ran when the area was activated.
  TLink* joiner = AddLink({2, 240, 20, 0}, LinkFlag::AutoConnect);
  TMemMsg msg = Echo("TEST.ECHO");
  TArea* area = echo_;
  EXPECT_FALSE(admission_.BadMsgCheck(msg, area, link_));
  EXPECT_EQ(echo_->Rec.Typ, AreaKind::Echomail);
  EXPECT_FALSE(echo_->TestFlag(AreaFlag::Passive));
  EXPECT_TRUE(echo_->IsConnected(joiner));
}

TEST_F(Admission, ALinkMerelyNotConnectedIsConnectedWhenGroupAndLevelAllow) {
  TLink* newcomer = AddLink({2, 240, 20, 0}, 0);
  TMemMsg msg = Echo("TEST.ECHO");
  TArea* area = echo_;
  EXPECT_FALSE(admission_.BadMsgCheck(msg, area, newcomer));
  EXPECT_TRUE(echo_->IsConnected(newcomer));

  // The same message from a link in group B is refused and leaves that link unconnected, because
  // InGroup fails.
  TLink* otherGroup = AddLink({2, 240, 30, 0}, 0);
  otherGroup->Rec.Group = "B";
  EXPECT_TRUE(admission_.BadMsgCheck(msg, area, otherGroup));
  EXPECT_FALSE(echo_->IsConnected(otherGroup));
}

TEST_F(Admission, AnUnknownAreaIsCreatedForALinkThatMay) {
  link_->SetFlag(LinkFlag::AutoCreate, true);
  TMemMsg msg = Echo("NEW.ECHO");
  TArea* area = nullptr;
  EXPECT_FALSE(admission_.BadMsgCheck(msg, area, link_));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->Rec.Tag, "NEW.ECHO");
  // The link that created the area may write to it at once.
  EXPECT_TRUE(admission_.LinkMayWrite(link_, area));
}

}  // namespace
