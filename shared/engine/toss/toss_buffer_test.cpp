/*
 * Drives TTossBuffer in a scratch work directory. Its make-room callback only records what it was
 * asked for, and a packet reader counts the messages that reached the disk.
 */
#include "shared/engine/toss/toss_buffer.h"

#include <gtest/gtest.h>

#include "platform/scratch_dir_for_tests.h"
#include "shared/config/open_file_budget.h"
#include "shared/engine/toss/toss_buffer_files.h"
#include "shared/engine/toss/toss_notices_for_tests.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/pkt_base.h"

namespace {

class TossBuffer : public ::testing::Test {
 protected:
  static TMemMsg Echo(const std::string& text) {
    TMemMsg msg(4096);
    msg.Clear(MsgType::Echomail);
    msg.SetArea("TEST.ECHO");
    msg.PutString(text);
    return msg;
  }
  // The messages of the buffer packet at path.
  static int Count(const std::string& path) {
    TPktBase pkt;
    pkt.SetPath(path);
    // -1 marks a packet that could not be opened, as distinct from an empty one.
    if (pkt.Open() != MsgBaseStatus::Ok) return -1;
    TMemMsg msg;
    int n = 0;
    while (pkt.ReadMsgInto(msg) == 0) ++n;
    return n;
  }

  platform::ScratchDirForTests dir_;
  std::string workDir_ = dir_.Path() + "/";
  std::vector<int> roomAskedFor_;
  TRecordedNotices notices_;
  TOpenFileBudget openFiles_;
  // buffer_ keeps a reference to workDir_, which is declared above it. A test that reassigns
  // workDir_ before the first Write therefore moves where the buffer is created.
  TTossBuffer buffer_{workDir_, openFiles_, [this](int handles) { roomAskedFor_.push_back(handles); }, notices_};
};

TEST_F(TossBuffer, FlushedBufferIsReopenedToAppendAndCloseStartsANewOne) {
  TMemMsg msg = Echo("eins\r");
  ASSERT_TRUE(buffer_.Write(msg));
  // Only creating the buffer asks for room, two handles at a time.
  EXPECT_EQ(roomAskedFor_, std::vector<int>{2});
  EXPECT_EQ(openFiles_.Held(), 1);
  buffer_.Flush();
  const std::vector<std::string> first = ListTossBuffers(workDir_);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(Count(first[0]), 1) << "a flushed buffer is on the disk";
  ASSERT_TRUE(buffer_.Write(msg));
  buffer_.Close();
  EXPECT_EQ(openFiles_.Held(), 0);
  EXPECT_EQ(Count(first[0]), 2) << "the second message was appended to the same buffer";

  ASSERT_TRUE(buffer_.Write(msg));
  buffer_.Close();
  EXPECT_EQ(ListTossBuffers(workDir_).size(), 2u) << "after Close a new buffer is started";
  // There is one request per created buffer: reopening after Flush asked for none.
  EXPECT_EQ(roomAskedFor_.size(), 2u);
  EXPECT_TRUE(notices_.failures.empty());
}

TEST_F(TossBuffer, ABufferThatCannotBeCreatedIsAStoreFailure) {
  workDir_ = dir_.Path() + "/missing/";
  TMemMsg msg = Echo("eins\r");
  EXPECT_FALSE(buffer_.Write(msg));
  // There is one failure, with no cause given.
  EXPECT_EQ(notices_.failures, std::vector<std::string>{""});
  EXPECT_EQ(openFiles_.Held(), 0);
  buffer_.Close();
  // Nothing was held, so Close releases nothing.
  EXPECT_EQ(openFiles_.Held(), 0);
}

}  // namespace
