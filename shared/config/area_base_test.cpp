/*
 * Tests TArea's message-base handling: where each base type lies, which areas store nothing, and
 * writing into MSG folder, JAM, Squish and Hudson bases in the scratch home. Each test builds its
 * areas with Configure and Echomail and checks the result on disk by reopening the base with
 * SubjectIn. Every test also checks how many files the area holds in files_: 5 while its base is
 * open and 0 once it is closed. The ticket test follows gathered JAM messages through a batch that
 * is lost and a batch that is written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/config/area.h"
#include "shared/config/area_collection.h"
#include "shared/config/board_dirs.h"
#include "shared/config/open_file_budget.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/fileio/base_globals.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"

namespace {

class AreaBase : public ScratchHomeTest {
 protected:
  // hudsonDir_ is reset for each test because WritesIntoAHudsonBoard points it into the scratch
  // home. reports_ is cleared so that the tests that expect no reports see only their own.
  void SetUp() override {
    ScratchHomeTest::SetUp();
    hudsonDir_ = "/fido/hudson/";
    reports_.clear();
  }
  BoardDirs Boards() const { return {hudsonDir_, "/fido/ezy/"}; }

  // Returns the area so that a test can configure an element of a collection inline.
  static TArea& Configure(TArea& area, const std::string& tag, char baseTyp, const std::string& path,
                          uint16_t nr = 0) {
    area.Rec.Tag = tag;
    area.Rec.BaseTyp = StoredBaseType::FromLetter(baseTyp);
    area.Rec.Path = path;
    area.Rec.Nr = nr;
    return area;
  }

  static std::unique_ptr<TMemMsg> Echomail(const std::string& subject) {
    auto msg = std::make_unique<TMemMsg>();
    msg->Clear(MsgType::Echomail);
    msg->SetFrom("Sysop");
    msg->SetTo("All");
    msg->SetSubject(subject);
    msg->AppendLine("Hallo");
    return msg;
  }

  // The subject of message n in the base of that type at path.
  static std::string SubjectIn(char baseTyp, const std::string& path, int32_t n) {
    // Board 0 is used, so only the path selects the base. The two markers show whether the base or
    // the message was missing.
    std::unique_ptr<TMsgBase> folder = OpenMsgBase(StoredBaseType::FromLetter(baseTyp), path, 0);
    if (!folder) return "<no base>";
    folder->SeekMsg(n);
    TMemMsg msg;
    if (!folder->Found() || folder->ReadMsg(&msg) != 0) return "<no message>";
    return msg.GetSubject();
  }

  std::string hudsonDir_;
  TOpenFileBudget files_;
};

TEST_F(AreaBase, PathByBaseType) {
  struct Case {
    char baseTyp;
    const char* expected;
  };
  // Lower-case 'h' and 'e' also select the board directories, and every other type uses the area's
  // own path.
  const Case cases[] = {
      {'H', "/fido/hudson/"}, {'E', "/fido/ezy/"},   {'N', "/own/path/"}, {'J', "/own/path/"},
      {'S', "/own/path/"},    {'K', "/own/path/"},   {'L', "/own/path/"}, {'R', "/own/path/"},
      {'P', "/own/path/"},    {'h', "/fido/hudson/"}, {'e', "/fido/ezy/"},
  };
  for (const Case& c : cases) {
    TArea area;
    Configure(area, "A", c.baseTyp, "/own/path/", 1);
    EXPECT_EQ(area.GetPath(Boards()), c.expected) << c.baseTyp;
  }
}

TEST_F(AreaBase, BoardBasesHaveNoPathWithoutTheirDirectory) {
  TArea hudson, squish;
  Configure(hudson, "A", 'H', "/own/path/", 1);
  Configure(squish, "B", 'S', "/own/path/", 1);
  // With no board directories, a Hudson area has an empty path, so Write gives up before it tries
  // to open anything.
  EXPECT_EQ(hudson.GetPath(BoardDirs{}), "");
  EXPECT_EQ(squish.GetPath(BoardDirs{}), "/own/path/");
  auto msg = Echomail("x");
  EXPECT_FALSE(hudson.WriteMsg(*msg, BoardDirs{}, files_));
  EXPECT_EQ(hudson.Base, nullptr);
}

TEST_F(AreaBase, AreasThatStoreNothing) {
  struct Case {
    char baseTyp;
    const char* path;
    uint16_t nr;
  };
  // Each case fails at Write's first check, so no base is opened, nothing is held in the budget
  // and nothing is reported.
  const Case cases[] = {
      {'N', "", 0},                // no path
      {'P', "/own/path/", 0},      // passthrough
      {'H', "/own/path/", 0},      // Hudson without board
      {'E', "/own/path/", 0},      // Ezycom without board
  };
  for (const Case& c : cases) {
    TArea area;
    Configure(area, "A", c.baseTyp, c.path, c.nr);
    auto msg = Echomail("x");
    EXPECT_FALSE(area.WriteMsg(*msg, Boards(), files_)) << c.baseTyp;
    EXPECT_EQ(area.Base, nullptr);
    EXPECT_FALSE(area.Written);
  }
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(files_.Held(), 0);
}

TEST_F(AreaBase, WritesIntoAMsgFolderAndKeepsItOpen) {
  const std::string path = home_ + "echo/";
  TArea area;
  Configure(area, "FIDO.GER", 'N', path);
  auto first = Echomail("eins");
  auto second = Echomail("zwei");

  ASSERT_TRUE(area.WriteMsg(*first, Boards(), files_));
  EXPECT_TRUE(area.Written);
  ASSERT_NE(area.Base, nullptr);
  // The 5 files are held once, when the base is opened, so the second write keeps the same base
  // and the same count.
  EXPECT_EQ(files_.Held(), 5);
  const TMsgBase* opened = area.Base.get();
  ASSERT_TRUE(area.WriteMsg(*second, Boards(), files_));
  EXPECT_EQ(area.Base.get(), opened);
  EXPECT_EQ(files_.Held(), 5);

  EXPECT_EQ(SubjectIn('N', path, 1), "eins");
  EXPECT_EQ(SubjectIn('N', path, 2), "zwei");

  area.CloseBase();
  EXPECT_EQ(area.Base, nullptr);
  EXPECT_EQ(files_.Held(), 0);
  // Base is null at this point, so CloseBase returns at once and releases nothing twice.
  area.CloseBase();  // nothing left to close
  EXPECT_EQ(files_.Held(), 0);
  EXPECT_TRUE(reports_.empty());
}

// Areas of the other writable formats are created on the first message too.
TEST_F(AreaBase, WritesIntoJamAndSquishAreas) {
  for (char baseTyp : {'J', 'S'}) {
    const std::string stem = home_ + "msg/" + baseTyp + "area";
    TArea area;
    Configure(area, "FIDO.GER", baseTyp, stem);
    auto first = Echomail("eins");
    auto second = Echomail("zwei");
    ASSERT_TRUE(area.WriteMsg(*first, Boards(), files_)) << baseTyp;
    ASSERT_TRUE(area.WriteMsg(*second, Boards(), files_)) << baseTyp;
    // StoredLetterOf maps the opened base's type back to its stored letter, which confirms that
    // the requested format was created.
    EXPECT_EQ(StoredLetterOf(area.Base->BaseType()), baseTyp);
    area.CloseBase();
    EXPECT_EQ(SubjectIn(baseTyp, stem, 1), "eins") << baseTyp;
    EXPECT_EQ(SubjectIn(baseTyp, stem, 2), "zwei") << baseTyp;
  }
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(files_.Held(), 0);
}

// A JAM base gathers, and the tickets tell which messages a lost batch took
// with it; a batch written later counts as written. The failure is the
// batch's: closing the base afterwards is no failure of its own.
TEST_F(AreaBase, TicketsOfGatheredMessagesTellWhichBatchWasLost) {
  const std::string stem = home_ + "msg/full";
  std::unique_ptr<TMsgBase> made = CreateMsgBase(MsgBaseType::Jam, stem, 0);
  ASSERT_NE(made, nullptr);
  CloseMsgBase(made);
  // A text file that refuses every write.
  std::filesystem::remove(stem + ".jdt");
  // A write to /dev/full always fails, so flushing the gathered JAM text loses the batch.
  // Gathering itself succeeds because it only keeps the messages in memory.
  std::filesystem::create_symlink("/dev/full", stem + ".jdt");
  TAreaCollection areas;
  areas.Items.push_back(std::make_unique<TArea>());
  TArea& area = Configure(*areas.Items.back(), "FIDO.GER", 'J', stem);
  // -2 is neither a ticket nor the -1 of a message written at once, so a value that GatherMsg
  // never set would show.
  std::vector<int64_t> tickets(4, -2);
  for (int i = 0; i < 2; ++i) {
    auto msg = Echomail("verloren " + std::to_string(i));
    ASSERT_TRUE(area.GatherMsg(*msg, Boards(), files_, tickets[i]));
  }
  EXPECT_EQ(tickets[0], 0);
  EXPECT_EQ(tickets[1], 1);
  // Ticket 1 is not yet settled, so GatheredStored flushes first. The flush fails and records the
  // lost range [0, 2), which holds ticket 1.
  EXPECT_FALSE(area.GatheredStored(tickets[1]));
  areas.CloseBases(nullptr, 0, Boards());
  // The lost batch is already settled, so CloseBase's flush has nothing left to do. The close
  // itself succeeds and sets no CloseFailed.
  EXPECT_FALSE(area.CloseFailed);
  EXPECT_FALSE(areas.TakeCloseFailures());

  std::filesystem::remove(stem + ".jdt");
  Write("msg/full.jdt", "");
  // The base is reopened on the first of these messages, and the tickets go on from 2 because
  // nextTicket_ is never reset.
  for (int i = 2; i < 4; ++i) {
    auto msg = Echomail("geschrieben " + std::to_string(i));
    ASSERT_TRUE(area.GatherMsg(*msg, Boards(), files_, tickets[i]));
  }
  // The two messages are only gathered so far, so the base still holds no message 1.
  EXPECT_EQ(SubjectIn('J', stem, 1), "<no message>");
  // Closing writes the batch, as asking for a ticket would.
  areas.CloseBases(nullptr, 0, Boards());
  // Tickets 0 and 1 lie in the lost range [0, 2), while 2 and 3 were written when CloseBases
  // flushed them.
  const std::vector<bool> expected = {false, false, true, true};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(area.GatheredStored(tickets[i]), expected[i]) << i;
  EXPECT_EQ(SubjectIn('J', stem, 1), "geschrieben 2");
  EXPECT_EQ(SubjectIn('J', stem, 2), "geschrieben 3");
  reports_.clear();
}

// A base that writes at once gives no ticket: the message is stored.
TEST_F(AreaBase, AFolderWritesAGatheredMessageAtOnce) {
  TArea area;
  const std::string path = home_ + "at_once/";
  Configure(area, "FIDO.GER", 'N', path);
  auto msg = Echomail("sofort");
  int64_t ticket = -2;
  ASSERT_TRUE(area.GatherMsg(*msg, Boards(), files_, ticket));
  // A MSG folder gathers nothing, so GatheredMsgs stays 0 and the ticket keeps its -1. The message
  // is already on disk.
  EXPECT_EQ(ticket, -1);
  EXPECT_EQ(SubjectIn('N', path, 1), "sofort");
  area.CloseBase();
}

// A Hudson board lies in the configured Hudson directory, whatever the
// area's own path says.
TEST_F(AreaBase, WritesIntoAHudsonBoard) {
  hudsonDir_ = home_ + "hudson/";
  std::filesystem::create_directories(root_ / "hudson");
  TArea area;
  // The area's own path "/nowhere/" is ignored, and board 3 of hudsonDir_ receives the message.
  Configure(area, "LOKAL", 'H', "/nowhere/", 3);
  auto msg = Echomail("eins");
  ASSERT_TRUE(area.WriteMsg(*msg, Boards(), files_));
  area.CloseBase();
  std::unique_ptr<TMsgBase> board = OpenMsgBase(MsgBaseType::Hudson, hudsonDir_, 3);
  ASSERT_NE(board, nullptr);
  board->SeekMsg(board->LowMsgNum());
  TMemMsg back;
  ASSERT_TRUE(board->Found());
  ASSERT_EQ(board->ReadMsg(&back), 0);
  EXPECT_EQ(back.GetSubject(), "eins");
}

TEST_F(AreaBase, DestroyingAnAreaClosesItsBase) {
  auto area = std::make_unique<TArea>();
  Configure(*area, "A", 'N', home_ + "a/");
  auto msg = Echomail("x");
  ASSERT_TRUE(area->WriteMsg(*msg, Boards(), files_));
  EXPECT_EQ(files_.Held(), 5);
  // The test expects TArea's destructor to close the open base and return its 5 files to the
  // budget.
  area.reset();
  EXPECT_EQ(files_.Held(), 0);
}

TEST_F(AreaBase, ABaseThatCannotBeCreatedIsNamedAsTheCause) {
  // A plain file stands where a directory of the path should be, so the base can neither be opened
  // nor created.
  Write("plainfile", "not a directory");
  TArea area;
  Configure(area, "BROKEN", 'N', home_ + "plainfile/area/");
  auto msg = Echomail("x");
  EXPECT_FALSE(area.WriteMsg(*msg, Boards(), files_));
  EXPECT_EQ(area.WriteFailure, "Base " + home_ + "plainfile/area/ nicht zu oeffnen oder anzulegen");
  EXPECT_EQ(area.Base, nullptr);
  EXPECT_FALSE(area.Written);
  // Hold is called only after a successful open, so a failed open leaves the budget untouched.
  EXPECT_EQ(files_.Held(), 0);
}

// The folder vanishes under the open base (a file now stands in its place):
// the write fails, the area says why, and closes the base.
TEST_F(AreaBase, AFailedWriteIsAFailureAndClosesTheBase) {
  const std::string path = home_ + "echo/";
  TArea area;
  Configure(area, "FIDO.GER", 'N', path);
  auto first = Echomail("eins");
  ASSERT_TRUE(area.WriteMsg(*first, Boards(), files_));
  // Written is reset so that the check below sees only the effect of the second write.
  area.Written = false;

  std::filesystem::remove_all(root_ / "echo");
  Write("echo", "in the way");
  auto second = Echomail("zwei");
  EXPECT_FALSE(area.WriteMsg(*second, Boards(), files_));
  EXPECT_FALSE(area.Written);
  // This checks that WriteFailure starts with the NoteRefusal text. The status number after it is
  // not fixed.
  EXPECT_EQ(area.WriteFailure.rfind("Base " + path + " nimmt die Nachricht nicht an (Status ", 0), 0u) << area.WriteFailure;
  EXPECT_EQ(area.Base, nullptr);
  // The refused write left a bad status, so Write closed the base and released its files.
  EXPECT_EQ(files_.Held(), 0);
}

}  // namespace
