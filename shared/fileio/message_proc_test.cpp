/*
 * Tests the default message procedure against a sink whose level, writer and stop function are
 * lambdas recording into the fixture. Each test installs its sink through Install. TearDown
 * removes the sink and clears the abort flag and DebugMode, so no test passes its state on to the
 * next.
 */
#include "shared/fileio/message_proc.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/abort_flag.h"
#include "shared/fileio/base_globals.h"

namespace {

struct LoggedLine {
  LogReport kind;
  std::string text;
  bool operator==(const LoggedLine&) const = default;
};

// A sink collecting what the default procedure logs and how often it stops
// the run; removed again at the end of each test.
class MessageProcSink : public ::testing::Test {
 protected:
  void Install(uint16_t level) {
    TLogSink sink;
    sink.level = [level] { return level; };
    sink.write = [this](LogReport kind, const std::string& text) { lines_.push_back({kind, text}); };
    // The counter sees every call, while the answer is true only on the first one, as a sink whose
    // run was already ended would give.
    sink.stop = [this] { return ++stops_ == 1; };
    SetLogSink(std::move(sink));
  }
  void TearDown() override {
    SetLogSink({});
    platform::ClearAbort();
    DebugMode = 0;
  }
  std::vector<LoggedLine> lines_;
  int stops_ = 0;
};

TEST_F(MessageProcSink, WithoutASinkOnlyTheConsoleSeesTheReport) {
  DefaultMessageProc(-1, "Fehler", 4);
  DefaultMessageProc(0, "Hinweis", 4);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(MessageProcSink, ErrorsAlwaysReachTheLogAndCommentsByLevel) {
  struct Case {
    uint16_t logLevel;
    int level;
    bool logged;
  };
  // Each case pairs a configured log level with a report level: for example, log level 0 takes
  // level 3 but not 2, and log level 5 takes only levels 4 and up.
  const Case cases[] = {
      {1, 0, true},  {2, 1, false}, {2, 2, true},  {3, 2, true},  {0, 2, false},
      {0, 3, true},  {4, 2, false}, {4, 3, true},  {5, 3, false}, {5, 4, true},
  };
  for (const Case& c : cases) {
    lines_.clear();
    Install(c.logLevel);
    DefaultMessageProc(0, "comment", c.level);
    // The error at level 0 comes after the comment and must be logged whatever the log level, so
    // every expectation ends with it.
    DefaultMessageProc(-1, "error", 0);
    std::vector<LoggedLine> expect;
    if (c.logged) expect.push_back({LogReport::Comment, "comment"});
    expect.push_back({LogReport::Error, "error"});
    EXPECT_EQ(lines_, expect) << "log level " << c.logLevel << ", report level " << c.level;
  }
}

TEST_F(MessageProcSink, DebugModeLogsEveryCommentAsADebugLine) {
  Install(5);
  DebugMode = 1;
  DefaultMessageProc(0, "detail", 0);
  EXPECT_EQ(lines_, (std::vector<LoggedLine>{{LogReport::Debug, "detail"}}));
}

TEST_F(MessageProcSink, AnAbortRequestStopsTheRunThroughTheSink) {
  Install(1);
  DefaultMessageProc(0, "before", 0);
  EXPECT_EQ(stops_, 0);
  platform::RequestAbort();
  DefaultMessageProc(0, "after", 0);
  DefaultMessageProc(0, "again", 0);
  // Both reports after the request call stop, because the abort flag stays set until ClearAbort;
  // the sink answering false the second time does not keep the procedure from asking again.
  EXPECT_EQ(stops_, 2);
}

TEST_F(MessageProcSink, AProcedureOfItsOwnLogsThroughTheSinkWhateverItsLevel) {
  WriteToLogSink(LogReport::Error, "ohne Log");
  EXPECT_TRUE(lines_.empty());
  Install(5);
  WriteToLogSink(LogReport::Error, "Fehler");
  WriteToLogSink(LogReport::Comment, "Hinweis");
  EXPECT_EQ(lines_, (std::vector<LoggedLine>{{LogReport::Error, "Fehler"}, {LogReport::Comment, "Hinweis"}}));
}

}  // namespace
