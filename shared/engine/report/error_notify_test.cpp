/*
 * Tests noting link problems and mailing them, all against a scratch home directory. Noting writes
 * one SayErrLine per accepted problem to a file with mode 0600. A refused problem creates no file.
 * The SAYERR task mails each line whose zone has an own address and then removes the file. The
 * fixture notes three problems up front (the configured link, an unconfigured address in zone 2,
 * and one in zone 3), so each task test starts from a three-line file.
 */
#include "shared/engine/report/error_notify.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/link.h"
#include "shared/config/link_collection.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"

namespace {

// The second note has no link and a detail holding a double quote, so the expected text is built
// with SayErrLine rather than spelled out. The file mode is compared on its permission bits only.
TEST(NoteLinkError, NotesOneLinePerProblemInAFileOnlyItsOwnerReads) {
  platform::ScratchDirForTests dir;
  const std::string home = dir / "";
  TLink link;
  link.Rec.LinkFlags = LinkFlag::SendErrMsg;
  EXPECT_TRUE(NoteLinkError(home, &link, {2, 240, 5, 0}, SayErrCode::SendDupes, "3"));
  EXPECT_TRUE(NoteLinkError(home, nullptr, {2, 240, 6, 0}, SayErrCode::PktPwdErr, "ge\"heim"));
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(home + kSayErrFileName, text), 0);
  EXPECT_EQ(text, SayErrLine(SayErrCode::SendDupes, {2, 240, 5, 0}, "3") + "\n" +
                      SayErrLine(SayErrCode::PktPwdErr, {2, 240, 6, 0}, "ge\"heim") + "\n");
  struct stat st {};
  ASSERT_EQ(stat((home + kSayErrFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each case trips a different refusal: a link without SendErrMsg, zone 0, code 0, and a code past
// Last. Because every call fails, no file may exist afterwards.
TEST(NoteLinkError, NotesNothingALinkDoesNotWantOrThatCannotBeMailed) {
  platform::ScratchDirForTests dir;
  const std::string home = dir / "";
  TLink quiet;  // without SendErrMsg
  struct Case {
    const TLink* link;
    TNodeAddr addr;
    int16_t code;
  } cases[] = {
      {&quiet, {2, 240, 5, 0}, SayErrCode::SendDupes},
      {nullptr, {0, 240, 5, 0}, SayErrCode::SendDupes},
      {nullptr, {2, 240, 5, 0}, 0},
      {nullptr, {2, 240, 5, 0}, SayErrCode::Last + 1},
  };
  // Streaming c.code names the case that failed.
  for (const Case& c : cases) EXPECT_FALSE(NoteLinkError(home, c.link, c.addr, c.code, "x")) << c.code;
  EXPECT_FALSE(platform::PathExists(home + kSayErrFileName));
  // The subdirectory is never created, so here the write itself is what fails.
  EXPECT_FALSE(NoteLinkError(dir / "fehlt/", nullptr, {2, 240, 5, 0}, SayErrCode::SendDupes, "x"));
}

class SayErrTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is a *.MSG base in its own subdirectory, apart from the noted file in the home
    // directory.
    folder_ = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, dir_ / "netmail/", 0);
    ASSERT_TRUE(folder_);
    auto link = std::make_unique<TLink>();
    link->Rec.Address = {2, 240, 5, 0};
    link->Rec.UseAka = {2, 240, 100, 0};
    link->Rec.LinkFlags = LinkFlag::SendErrMsg;
    links_.Items.push_back(std::move(link));
    // The three lines are the link's own, 2:250/6 (no link, but in zone 2, which akas_ covers),
    // and 3:1/1 (a zone with no own address).
    ASSERT_TRUE(NoteLinkError(home_, links_.At(0), {2, 240, 5, 0}, SayErrCode::SendDupes, "3"));
    ASSERT_TRUE(NoteLinkError(home_, nullptr, {2, 250, 6, 0}, SayErrCode::PktPwdErr, "x"));
    ASSERT_TRUE(NoteLinkError(home_, nullptr, {3, 1, 1, 0}, SayErrCode::PktPwdErr, "y"));
  }
  void TearDown() override { CloseMsgBase(folder_); }
  // The addressees of the folder's netmails, in order.
  std::vector<TNodeAddr> Mailed() {
    std::vector<TNodeAddr> dests;
    TMemMsg m;
    // Walks the messages from number 1 onward until Found turns false.
    for (folder_->SeekMsg(1); folder_->Found(); folder_->SeekNext()) {
      folder_->ReadMsg(&m);
      dests.push_back(m.Header.DestAddr);
    }
    return dests;
  }

  platform::ScratchDirForTests dir_;
  const std::string home_ = dir_ / "";
  std::unique_ptr<TMsgBase> folder_;
  TLinkCollection links_;
  const std::vector<TNodeAddr> akas_{{2, 240, 100, 0}};
  TMsgIdSerials serials_;
};

// Only the two zone-2 lines are mailed. Yet the file is gone afterwards, so the zone-3 line is
// dropped, not kept.
TEST_F(SayErrTaskTest, EachNotedLineIsMailedWhereAnOwnAddressReachesAndTheFileGoes) {
  const bool aborted = false;
  SayErrTask(home_, folder_.get(), &links_, akas_, aborted, serials_, kDefaultMsgBufSize);
  // Zone 3 has no own address to write from.
  EXPECT_EQ(Mailed(), (std::vector<TNodeAddr>{{2, 240, 5, 0}, {2, 250, 6, 0}}));
  EXPECT_FALSE(platform::PathExists(home_ + kSayErrFileName));
}

TEST_F(SayErrTaskTest, NothingIsLostWithoutFolderOrWhenTheRunIsAborted) {
  const bool aborted = true;
  // The first call has no folder, so every line waits. The second is aborted from the start. Only
  // the second call gets the aborted flag; the first passes false.
  SayErrTask(home_, nullptr, &links_, akas_, false, serials_, kDefaultMsgBufSize);
  SayErrTask(home_, folder_.get(), &links_, akas_, aborted, serials_, kDefaultMsgBufSize);
  EXPECT_TRUE(Mailed().empty());
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(home_ + kSayErrFileName, text), 0);
  // Three newlines mean all three noted lines survived both calls.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

}  // namespace
