/*
 * Tests TEngineStatus over a fake terminal whose rows can be read back. The fixture passes
 * callbacks that record log lines and count aborts, and a link lookup that knows one address. It
 * also passes its own logLevel_ and aborted_ by reference, so a test can change them between
 * messages. TearDown clears the abort request for the next test.
 */
#include "shared/engine/report/engine_status.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/abort_flag.h"
#include "shared/config/area.h"
#include "shared/config/link.h"
#include "shared/config/program_base.h"
#include "shared/engine/report/fake_terminal_for_tests.h"
#include "shared/fileio/message_proc.h"

namespace {

using Logged = std::vector<std::pair<uint16_t, std::string>>;

class EngineStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    auto terminal = std::make_unique<TFakeTerminal>();
    term_ = terminal.get();
    link_.Rec.Address = {2, 240, 10, 0};
    link_.Rec.Sysop = "Hans Link";
    status_ = std::make_unique<TEngineStatus>(
        std::move(terminal), [this](uint16_t kind, const std::string& text) { log_.emplace_back(kind, text); },
        [this] {
          aborted_ = true;
          ++aborts_;
        },
        [this](const TNodeAddr& addr) { return addr == link_.Rec.Address ? &link_ : nullptr; }, logLevel_,
        aborted_);
  }
  void TearDown() override { platform::ClearAbort(); }

  TFakeTerminal* term_ = nullptr;
  TLink link_;
  Logged log_;
  uint16_t logLevel_ = 3;
  bool aborted_ = false;
  int aborts_ = 0;
  std::unique_ptr<TEngineStatus> status_;
};

TEST_F(EngineStatus, MessagesAreLoggedAsTheLogLevelSays) {
  // Each case gives the log level, the message code, level and debug flag, and the log lines
  // expected. Errors and debug lines are logged at any level; the others go by
  // ScreenLogLevelTakes.
  struct Case {
    uint16_t logLevel;
    int code, level;
    bool debug;
    Logged logged;
  } cases[] = {
      {3, -1, 0, false, {{LogKind::Error, "m"}}},
      {3, 0, 1, true, {{LogKind::Debug, "m"}}},
      {3, 0, 2, false, {}},
      {3, 0, 3, false, {{LogKind::Comment, "m"}}},
      {2, 0, 2, false, {{LogKind::Comment, "m"}}},
      {2, 0, 1, false, {}},
      {1, 0, 0, false, {{LogKind::Comment, "m"}}},
      {5, 0, 3, false, {}},
      {5, 0, 4, false, {{LogKind::Comment, "m"}}},
  };
  for (const Case& c : cases) {
    log_.clear();
    logLevel_ = c.logLevel;
    status_->Message(c.code, "m", c.level, c.debug);
    EXPECT_EQ(log_, c.logged) << "log level " << c.logLevel << ", message level " << c.level;
  }
  EXPECT_EQ(aborts_, 0);
}

TEST_F(EngineStatus, AnAbortRequestEndsTheRunOnce) {
  status_->Show("T");
  // The abort callback sets aborted_, so the second message does not abort again.
  platform::RequestAbort();
  status_->Message(0, "eins", 0, false);
  status_->Message(0, "zwei", 0, false);
  EXPECT_EQ(aborts_, 1);
  EXPECT_EQ(log_, (Logged{{LogKind::Debug, ">ESC< User Interrupt, Programm wird beendet"}}));
  // Report lines appear in the order written, with the latest on row 23: eins, then the abort
  // notice, then zwei.
  EXPECT_EQ(term_->Row(21), "eins");
  EXPECT_EQ(term_->Row(22), ">ESC< User Interrupt, Programm wird beendet");
  EXPECT_EQ(term_->Row(23), "zwei");
}

TEST_F(EngineStatus, TheScreenHoldsMessageProcUntilReleased) {
  status_->Show("Tavrix");
  EXPECT_NE(term_->Row(1).find("Tavrix"), std::string::npos);
  // Level 4 passes log level 3, so the line goes both to the screen and to the log.
  MessageProc(0, "ueber MessageProc", 4);
  EXPECT_EQ(term_->Row(23), "ueber MessageProc");
  EXPECT_EQ(log_, (Logged{{LogKind::Comment, "ueber MessageProc"}}));
  status_->Release();
  // After Release, MessageProc reaches neither the screen nor this log.
  MessageProc(0, "danach", 4);
  EXPECT_EQ(term_->Row(23), "ueber MessageProc");
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(EngineStatus, RowsShowWhatTheRunPasses) {
  status_->Show("T");
  status_->Update(StatusRow::PacketFrom, TNodeAddr{2, 240, 10, 0}, {});
  EXPECT_EQ(term_->At(20, 6, 20), "2:240/10 (Hans Link)");
  // An address without a configured link shows no sysop name.
  status_->Update(StatusRow::PacketFrom, TNodeAddr{2, 240, 11, 0}, {});
  EXPECT_EQ(term_->Row(6).find("(Hans Link)"), std::string::npos);
  TArea area;
  area.Rec.Tag = "TEST.ECHO";
  area.Rec.BaseTyp = MsgBaseType::Jam;
  // The figures {7, 3, 0} are imported, exported and toss start. The area row shows the base type
  // and the tag, and the counters appear right-aligned in 12 columns.
  status_->Update(StatusRow::Area, static_cast<const TArea*>(&area), {7, 3, 0});
  EXPECT_EQ(term_->Row(9).substr(19), " JAM    TEST.ECHO");
  EXPECT_EQ(term_->At(20, 11, 12), "           7");
  EXPECT_EQ(term_->At(55, 11, 12), "           3");
}

}  // namespace
