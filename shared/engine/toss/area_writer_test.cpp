/*
 * Tests TAreaWriter on a fixture built from TTossUnitsForTests, which adds one echomail area,
 * TEST.ECHO, with an 'N' base under dir_/echo. Most tests build a message with Echo() and hand it
 * to writer_.Write together with an area and a gather flag. They then check the kind, cause and
 * ticket returned, the notices recorded and, after CloseAll, what Stored reads back from the base.
 * The other tests cover the refusal report, bases for new areas taken from their group, lookups by
 * board and by path, and close failures. Fixture members such as flags_, home_ and groupList_ are
 * changed between calls to steer the writer.
 */
#include "shared/engine/toss/area_writer.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/toss/toss_buffer_files.h"
#include "shared/engine/toss/toss_units_for_tests.h"
#include "shared/fileio/exit_level.h"
#include "shared/fileio/message_proc.h"

namespace {

using Kind = TAreaWriter::TResult::Kind;
using Cause = TAreaWriter::TResult::Cause;

class AreaWriter : public TTossUnitsForTests {
 protected:
  void SetUp() override {
    TTossUnitsForTests::SetUp();
    echo_ = AddArea("TEST.ECHO", AreaKind::Echomail, 'N', dir_ / "echo");
  }
  // The text holds the AREA line, one body line, a SEEN-BY and a ^APATH line, so a test can see
  // which of them the stored copy keeps.
  static TMemMsg Echo() {
    TMemMsg msg(4096);
    msg.Clear(MsgType::Echomail);
    msg.PutString("AREA:TEST.ECHO\rHallo\rSEEN-BY: 240/1\r\x01PATH: 240/1\r");
    return msg;
  }
  // Reads every message from number 1 on as a FidoMsg base. An unopenable base also yields an
  // empty list, so empty means either no base or no messages.
  static std::vector<std::string> Stored(const std::string& path) {
    std::vector<std::string> texts;
    auto base = OpenMsgBase(MsgBaseType::FidoMsg, path, 0);
    if (!base) return texts;
    TMemMsg msg;
    for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
      base->ReadMsg(&msg);
      texts.emplace_back(msg.TextView());
    }
    CloseMsgBase(base);
    return texts;
  }

  TArea* echo_ = nullptr;
};

TEST_F(AreaWriter, AStoredMessageLosesItsAreaLineAndTheLinesTheAreaDoesNotImport) {
  // With both import flags off, only "Hallo\r" should remain: the AREA line is always stripped,
  // and SEEN-BY and PATH go only when not imported.
  echo_->SetFlag(AreaFlag::ImportSeenBy | AreaFlag::ImportPath, false);
  TMemMsg msg = Echo();
  const TAreaWriter::TResult result = writer_.Write(*echo_, msg, false);
  EXPECT_EQ(result.kind, Kind::Stored);
  // A message written at once carries no ticket; only a gathered one gets a ticket of 0 or more.
  EXPECT_EQ(result.ticket, -1);
  EXPECT_TRUE(msg.TestAttr(MsgAttr::Scanned));
  EXPECT_EQ(notices_.written, std::vector<std::string>{echo_->Rec.Path});
  // The base is closed before Stored opens the same path to read it back.
  EXPECT_TRUE(writer_.CloseAll());
  EXPECT_EQ(Stored(echo_->Rec.Path), std::vector<std::string>{"Hallo\r"});

  // The second message keeps both lines; back() is used because the first message is still in the
  // base.
  echo_->SetFlag(AreaFlag::ImportSeenBy | AreaFlag::ImportPath, true);
  TMemMsg kept = Echo();
  EXPECT_EQ(writer_.Write(*echo_, kept, false).kind, Kind::Stored);
  writer_.CloseAll();
  EXPECT_EQ(Stored(echo_->Rec.Path).back(), "Hallo\rSEEN-BY: 240/1\r\x01PATH: 240/1\r");
}

TEST_F(AreaWriter, EachWaySaysWhereTheMessageWent) {
  TArea* passthrough = AddArea("PASS", AreaKind::Echomail);
  TArea* gathering = AddArea("JAM.ECHO", AreaKind::Echomail, 'J', dir_ / "jam");
  TArea* refusing = AddArea("REFUSING", AreaKind::Echomail, 'N', dir_ / "file/sub");
  ASSERT_EQ(platform::WriteWholeFile(dir_ / "file", "x"), 0);
  struct Case {
    TArea* area;
    bool gather;
    uint32_t flags;
    Kind kind;
    Cause cause;
  };
  // Passthrough area: Passthrough. JAM with gather: Gathered. JAM without gather: Stored.
  // TwoPassToss: buffered with that cause. Refusing base: buffered with BaseRefused.
  for (const Case& c : {Case{passthrough, true, 0, Kind::Passthrough, Cause::None},
                        Case{gathering, true, 0, Kind::Gathered, Cause::None},
                        Case{gathering, false, 0, Kind::Stored, Cause::None},
                        Case{echo_, true, ProcessorFlag::TwoPassToss, Kind::InTossBuffer, Cause::TwoPassToss},
                        Case{refusing, false, 0, Kind::InTossBuffer, Cause::BaseRefused}}) {
    SCOPED_TRACE(c.area->Rec.Tag);
    flags_ = c.flags;
    TMemMsg msg = Echo();
    const TAreaWriter::TResult result = writer_.Write(*c.area, msg, c.gather);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.cause, c.cause);
    // A ticket is expected exactly when the message was gathered.
    EXPECT_EQ(result.ticket >= 0, c.kind == Kind::Gathered);
  }
  EXPECT_TRUE(notices_.failures.empty());
  buffer_.Close();
  // The two messages that went to the toss buffer, the two-pass one and the refused one, leave a
  // single buffer file under home_.
  EXPECT_EQ(ListTossBuffers(home_).size(), 1u);
  EXPECT_TRUE(Stored(dir_ / "echo").empty()) << "a two-pass toss stores nothing at once";
}

TEST_F(AreaWriter, WhatNeitherTheBaseNorTheBufferTakesFailsAsAStoreFailure) {
  TArea* refusing = AddArea("REFUSING", AreaKind::Echomail, 'N', dir_ / "file/sub");
  ASSERT_EQ(platform::WriteWholeFile(dir_ / "file", "x"), 0);
  // home_ is pointed at a directory that does not exist, so the toss buffer cannot take the
  // message either.
  home_ = dir_ / "missing/";
  TMemMsg msg = Echo();
  const TAreaWriter::TResult result = writer_.Write(*refusing, msg, false);
  EXPECT_EQ(result.kind, Kind::Failed);
  EXPECT_EQ(result.cause, Cause::BaseRefused);
  EXPECT_EQ(notices_.failures.size(), 1u);
  std::string area;
  msg.GetAreaTag(area);
  EXPECT_EQ(area, "REFUSING") << "the message was marked for TOSSII with its area";
}

// A base that refused a message is not tried again for the messages after
// it: each goes to the buffer at once, without a line of its own, and the
// area is named once with the count and the cause; after that the base is
// tried again.
TEST_F(AreaWriter, ARefusingBaseIsTriedOnceAndNamedOnceWithTheCount) {
  // Every write fails, and tries counts how often the writer reaches the base; the WriteFailure
  // text ends the reported error line.
  struct TRefusingArea : TArea {
    int tries = 0;
    bool WriteMsg(TMemMsg&, BoardDirs, TOpenFileBudget&) override {
      ++tries;
      WriteFailure = "Base voll";
      return false;
    }
  };
  auto owned = std::make_unique<TRefusingArea>();
  TRefusingArea* full = owned.get();
  full->Rec.Tag = "FULL.ECHO";
  full->Rec.Typ = AreaKind::Echomail;
  full->Rec.BaseTyp = StoredBaseType::FromLetter('N');
  full->Rec.Path = dir_ / "full";
  areas_->Insert(std::move(owned));
  std::vector<std::string> errors;
  const TMessageProc saved = MessageProc;
  // Only lines with a negative code are collected; the handler is restored at the end. ExitLevel
  // is cleared so that the check below sees only this report.
  MessageProc = [&errors](int code, const std::string& text, int) {
    if (code < 0) errors.push_back(text);
  };
  ExitLevel = 0;

  // Five writes reach the base once, all five land in the buffer, and no error line is written
  // yet.
  for (int n = 0; n < 5; ++n) {
    TMemMsg msg = Echo();
    EXPECT_EQ(writer_.Write(*full, msg, false).kind, Kind::InTossBuffer) << n;
  }
  EXPECT_EQ(full->tries, 1);
  EXPECT_TRUE(errors.empty());
  // One line names the area, the count of 5 and the buffer files under home_, and sets the Failed
  // exit bit.
  EXPECT_TRUE(writer_.ReportRefusals(home_));
  EXPECT_EQ(errors, std::vector<std::string>{"Error: beim schreiben in FULL.ECHO -> LocalPKT: 5 Nachricht(en) warten in " +
                                             home_ + "localpkt.*, Base voll"});
  EXPECT_EQ(ExitLevel & ExitBit::Failed, ExitBit::Failed);
  EXPECT_FALSE(writer_.ReportRefusals(home_)) << "each refusal is named once";
  TMemMsg again = Echo();
  writer_.Write(*full, again, false);
  EXPECT_EQ(full->tries, 2) << "the base is tried again after the report";
  MessageProc = saved;
  ExitLevel = 0;
}

TEST_F(AreaWriter, ANewAreaGetsABaseUnderItsGroupsPath) {
  // The area names group 'a'. No group list is loaded yet, so CreateAreaBase reads the groups once
  // and leaves the area without a base ('P').
  TArea* fresh = AddArea("NEW.ECHO", AreaKind::Echomail);
  fresh->Rec.Group = 'a';
  writer_.CreateAreaBase(*fresh);
  EXPECT_EQ(groupReads_, 1);
  EXPECT_EQ(fresh->Rec.BaseTyp.Letter(), 'P') << "no group, no base";

  groupList_ = std::make_unique<TGroupList>();
  GroupRecord group;
  // The group letter is 'A' and its base letter 'j', while the area says 'a'; the test expects the
  // match and an upper-case 'J' anyway.
  group.Letter = 'A';
  group.AreaBaseTyp = StoredBaseType::FromLetter('j');
  group.AreaPath = dir_ / "groupA/";
  group.UpLink = {2, 240, 9, 0};
  groupList_->Insert(group);
  writer_.CreateAreaBase(*fresh);
  EXPECT_EQ(fresh->Rec.BaseTyp.Letter(), 'J');
  EXPECT_EQ(fresh->Rec.Path.rfind(dir_ / "groupA/", 0), 0u) << fresh->Rec.Path;
  EXPECT_EQ(fresh->Rec.Uplink, (TNodeAddr{2, 240, 9, 0}));
  // opened_ records each path the writer tried, so a single entry means the first name tried was
  // free.
  EXPECT_EQ(opened_, std::vector<std::string>{fresh->Rec.Path}) << "a free name is one no base has";
  ASSERT_EQ(notices_.reports.size(), 1u);
  EXPECT_EQ(notices_.reports[0].rfind("Autocreate: " + fresh->Rec.Path, 0), 0u);
  // The lookup ignores the spaces around the path.
  EXPECT_EQ(writer_.FindAreaByPath(" " + fresh->Rec.Path + " "), fresh);
}

TEST_F(AreaWriter, BoardAreasAreFoundByNumberOthersByPath) {
  // Only the board area HUDSON (12) is found by number. PASS has board 13 but base 'P', and 0
  // finds nothing.
  TArea* hudson = AddArea("HUDSON", AreaKind::Echomail, 'h', "", 12);
  AddArea("PASS", AreaKind::Echomail, 'P', dir_ / "pass", 13);
  EXPECT_EQ(writer_.FindAreaByBoard(12), hudson);
  EXPECT_EQ(writer_.FindAreaByBoard(13), nullptr);
  EXPECT_EQ(writer_.FindAreaByBoard(0), nullptr);
  EXPECT_EQ(writer_.FindAreaByPath(dir_ / "ECHO"), echo_) << "paths compare in any case";
  EXPECT_EQ(writer_.FindAreaByPath(dir_ / "echo2"), nullptr);
  // PASS has a path but no base, so a path lookup does not find it.
  EXPECT_EQ(writer_.FindAreaByPath(dir_ / "pass"), nullptr);
  EXPECT_EQ(writer_.FindAreaByPath(""), nullptr);
}

TEST_F(AreaWriter, ABaseThatFailedToCloseIsAStoreFailure) {
  // NoteCloseFailures reports the flag once. CloseAll still returns true afterwards, since the
  // failure was already noted.
  echo_->CloseFailed = true;
  EXPECT_TRUE(writer_.NoteCloseFailures());
  EXPECT_EQ(notices_.failures.size(), 1u);
  EXPECT_FALSE(writer_.NoteCloseFailures()) << "each failure is noted once";
  EXPECT_TRUE(writer_.CloseAll());
}

}  // namespace
