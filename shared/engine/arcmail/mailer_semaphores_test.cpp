#include "shared/engine/arcmail/mailer_semaphores.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "shared/config/mailer_types.h"
#include "shared/config/program_base.h"
#include "shared/config/program_base_test_home.h"

namespace {

class MailerSemaphores : public ProgramBaseTestHome {
 protected:
  void SetUp() override {
    ProgramBaseTestHome::SetUp();
    base_ = std::make_unique<TProgramBase>(InstallerMode);
    base_->AkaList = {{2, 240, 5000, 0}};
    base_->OutBound = home_ + "out/";
    base_->SemaphorePath = home_ + "sem/";
    base_->MailerPath = home_ + "mailer/";
    base_->MailBoxPath = "";
    for (const char* dir : {"out", "sem", "mailer", "bbs"}) std::filesystem::create_directory(root_ / dir);
    reports_.clear();
  }
  void TearDown() override {
    base_.reset();
    ProgramBaseTestHome::TearDown();
  }
  void Touch(const std::string& name) {
    std::filesystem::create_directories((root_ / name).parent_path());
    Write(name, "");
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(root_ / name); }
  std::unique_ptr<TProgramBase> base_;
};

TEST_F(MailerSemaphores, BinkleyStyleBusyFilesInAnyCase) {
  struct Case {
    const char* busyFile;  // as the mailer wrote it
    TNodeAddr node;
  } cases[] = {
      {"out/00f00001.bsy", {2, 240, 1, 0}},              // binkd's spelling
      {"out/00F00002.BSY", {2, 240, 2, 0}},              // upper case
      {"out/00f00003.pnt/00000007.bsy", {2, 240, 3, 7}},  // a point
      {"out.001/00010001.bsy", {1, 1, 1, 0}},            // another zone
  };
  for (uint16_t mailer : {MailerKind::Binkley, MailerKind::McMail, MailerKind::Xenia}) {
    base_->MailerType = mailer;
    for (const Case& c : cases) {
      EXPECT_FALSE(NodeBusy(c.node, base_.get())) << c.busyFile;
      Touch(c.busyFile);
      EXPECT_TRUE(NodeBusy(c.node, base_.get())) << c.busyFile << " " << mailer;
      std::filesystem::remove(root_ / c.busyFile);
    }
  }
  // The busy file of a node does not make its points or neighbours busy.
  Touch("out/00f00001.bsy");
  base_->MailerType = MailerKind::Binkley;
  EXPECT_FALSE(NodeBusy({2, 240, 1, 7}, base_.get()));
  EXPECT_FALSE(NodeBusy({2, 240, 10, 0}, base_.get()));
  EXPECT_FALSE(NodeBusy({0, 240, 1, 0}, base_.get()));  // no zone
  EXPECT_FALSE(NodeBusy({2, 240, 1, 0}, nullptr));
  // Mailers without busy files.
  for (uint16_t mailer : {MailerKind::InterMail, uint16_t{0}}) {
    base_->MailerType = mailer;
    EXPECT_FALSE(NodeBusy({2, 240, 1, 0}, base_.get()));
  }
}

TEST_F(MailerSemaphores, BusyIsReportedWithTheNodeAndInDebugModeTheFile) {
  base_->MailerType = MailerKind::Binkley;
  Touch("out/00f00001.bsy");
  DebugMode = 1;
  EXPECT_TRUE(NodeBusy({2, 240, 1, 0}, base_.get()));
  DebugMode = 0;
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].text, "Mailer BUSY erkannt, Semaphore " + home_ + "out/00f00001.bsy");
  EXPECT_EQ(reports_[0].level, 1);
  EXPECT_EQ(reports_[1].code, 0);
  EXPECT_EQ(reports_[1].text, "Node 2:240/1 ist online");
  EXPECT_EQ(reports_[1].level, 2);
}

TEST_F(MailerSemaphores, FrontDoorStyleChecksumNamesWithAnyExtension) {
  // The checksum of "2:240/100": CRC-32 register without the final inversion.
  const TNodeAddr node{2, 240, 100, 0};
  for (uint16_t mailer : {MailerKind::Frontdoor, MailerKind::TMail, MailerKind::TMailBinkleyMode}) {
    base_->MailerType = mailer;
    EXPECT_FALSE(NodeBusy(node, base_.get()));
    Touch("mailer/286d3366.042");
    EXPECT_TRUE(NodeBusy(node, base_.get())) << mailer;
    EXPECT_FALSE(NodeBusy({2, 240, 101, 0}, base_.get()));
    std::filesystem::remove(root_ / "mailer/286d3366.042");
    Touch("sem/286D3366.BSY");  // failing the mailer's directory, the semaphores
    EXPECT_TRUE(NodeBusy(node, base_.get())) << mailer;
    std::filesystem::remove(root_ / "sem/286D3366.BSY");
  }
}

TEST_F(MailerSemaphores, RescanFlagsByMailer) {
  struct Case {
    uint16_t mailer;
    const char* flag;
  } cases[] = {
      {MailerKind::InterMail, "sem/IMRESCAN.NOW"},
      {MailerKind::Frontdoor, "sem/FDRESCAN.NOW"},
      {MailerKind::McMail, "sem/MCMSCAN.ALL"},
  };
  for (const Case& c : cases) {
    base_->MailerType = c.mailer;
    MailerRescan(base_.get());
    EXPECT_TRUE(Exists(c.flag)) << c.flag;
    EXPECT_EQ(Read(c.flag), "");
    std::filesystem::remove(root_ / c.flag);
  }
  // Binkley and TMail get no signal; Xenia only when its flag exists.
  for (uint16_t mailer : {MailerKind::Binkley, MailerKind::TMail, MailerKind::TMailBinkleyMode,
                          MailerKind::Xenia}) {
    base_->MailerType = mailer;
    MailerRescan(base_.get());
  }
  MailerRescan(nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(root_ / "sem"));

  Touch("sem/xmrescan.flg");
  const std::string flag = home_ + "sem/xmrescan.flg";
  struct timespec old[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, flag.c_str(), old, 0), 0);
  base_->MailerType = MailerKind::Xenia;
  MailerRescan(base_.get());
  struct stat st {};
  ASSERT_EQ(stat(flag.c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, 1000);
}

TEST_F(MailerSemaphores, UserOnlineForRemoteAccessOnly) {
  for (uint16_t type : {uint16_t{1}, uint16_t{6}}) {
    base_->MailboxType = type;
    base_->MailBoxPath = "";
    EXPECT_FALSE(MailboxUserOnline(*base_));
    Touch("sem/RABUSY.001");
    EXPECT_TRUE(MailboxUserOnline(*base_)) << type;
    std::filesystem::remove(root_ / "sem/RABUSY.001");
    Touch("bbs/rabusy.2");
    EXPECT_FALSE(MailboxUserOnline(*base_));  // no bulletin-board directory set
    base_->MailBoxPath = home_ + "bbs/";
    EXPECT_TRUE(MailboxUserOnline(*base_)) << type;
    std::filesystem::remove(root_ / "bbs/rabusy.2");
  }
  Touch("sem/rabusy.1");
  for (uint16_t type : {uint16_t{0}, uint16_t{2}, uint16_t{5}}) {
    base_->MailboxType = type;
    EXPECT_FALSE(MailboxUserOnline(*base_)) << type;
  }
}

}  // namespace
