/*
 * Exercises TSysopReportMail against a real FidoMsg netmail folder in a scratch directory. It
 * reads the stored netmails back to check when a report goes out, what it holds and which files
 * are erased.
 */
#include "shared/engine/report/sysop_report_mail.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/engine/report/sysop_report.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/msgid_serial.h"

namespace {

const std::vector<TNodeAddr> kAkas{{2, 240, 100, 0}, {21, 1, 5, 0}};

// The texts of the netmails in the folder, in order.
std::vector<std::string> Netmails(const std::string& folder) {
  std::vector<std::string> texts;
  auto base = OpenMsgBase(MsgBaseType::FidoMsg, folder, 0);
  // A folder that cannot be opened yields an empty list; otherwise every message from number 1 on
  // is read in order.
  if (!base) return texts;
  TMemMsg m;
  for (base->SeekMsg(1); base->Found(); base->SeekNext()) {
    base->ReadMsg(&m);
    texts.emplace_back(m.TextView());
  }
  CloseMsgBase(base);
  return texts;
}

class SysopReportMail : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's base stays open for the whole test, while Netmails opens the same folder
    // separately to read it back.
    folder_ = dir_ / "netmail/";
    folderBase_ = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, folder_, 0);
    ASSERT_TRUE(folderBase_);
  }
  void TearDown() override { CloseMsgBase(folderBase_); }

  platform::ScratchDirForTests dir_;
  std::string folder_;
  std::unique_ptr<TMsgBase> folderBase_;
  TSysopReport report_;
  TMsgIdSerials serials_;
};

TEST_F(SysopReportMail, GoesOutWhenFullWhenAskedAndHoldsTheRemarksInOrder) {
  TSysopReportMail mail(report_, folderBase_.get(), false, kAkas, serials_);
  // When the 51st remark is added the report already holds 50 entries, so the first 50 are sent
  // and Zeile 50 alone stays behind.
  for (int i = 0; i < 51; ++i) mail.Add("Zeile " + std::to_string(i));
  std::vector<std::string> sent = Netmails(folder_);
  ASSERT_EQ(sent.size(), 1u);
  // Each remark appears in the stored text ended by a carriage return.
  EXPECT_NE(sent[0].find("Zeile 0\r"), std::string::npos);
  EXPECT_NE(sent[0].find("Zeile 49\r"), std::string::npos);
  EXPECT_EQ(sent[0].find("Zeile 50\r"), std::string::npos);
  EXPECT_EQ(report_.Count(), 1u);

  // The empty remark sends the one entry that was left.
  mail.Add("");
  sent = Netmails(folder_);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[1].find("Zeile 50\r"), std::string::npos);
  EXPECT_TRUE(report_.Empty());
  mail.Send();
  EXPECT_EQ(Netmails(folder_).size(), 2u) << "an empty report sends nothing";
}

TEST_F(SysopReportMail, AnInsertedFileIsErasedOnceTheReportIsWritten) {
  const std::string file = dir_ / "tavrix.err";
  ASSERT_EQ(platform::WriteWholeFile(file, "Fehler 216\n"), 0);
  TSysopReportMail mail(report_, folderBase_.get(), false, kAkas, serials_);
  mail.AddFile(file);
  // The file is only noted when it is added, and it stays until the report is written.
  EXPECT_TRUE(platform::PathExists(file));
  mail.Send();
  const std::vector<std::string> sent = Netmails(folder_);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("Fehler 216\r"), std::string::npos);
  EXPECT_FALSE(platform::PathExists(file));
}

TEST_F(SysopReportMail, NothingIsKeptWithoutFolderAndNothingSentWithNoInfoMsg) {
  const std::string file = dir_ / "tavrix.err";
  ASSERT_EQ(platform::WriteWholeFile(file, "Fehler 216\n"), 0);
  // report_ is shared by both senders below, so whatever one leaves behind the other one sees.
  report_.AddLine("vorher");
  TSysopReportMail noFolder(report_, nullptr, false, kAkas, serials_);
  // With no folder, the earlier remark vorher is dropped as well.
  noFolder.Add("Zeile");
  EXPECT_TRUE(report_.Empty());

  TSysopReportMail quiet(report_, folderBase_.get(), true, kAkas, serials_);
  quiet.Add("Zeile");
  quiet.AddFile(file);
  EXPECT_TRUE(report_.Empty());
  // An entry added directly to the report bypasses the NoInfoMsg check; Send still clears it
  // without writing anything.
  report_.AddLine("gesammelt");
  quiet.Send();
  EXPECT_TRUE(report_.Empty());
  EXPECT_TRUE(Netmails(folder_).empty());
  // The file was never taken into the report, so nothing erased it.
  EXPECT_TRUE(platform::PathExists(file));
}

}  // namespace
