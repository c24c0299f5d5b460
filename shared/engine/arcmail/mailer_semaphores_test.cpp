/*
 * Checks NodeBusy, MailerRescan and MailboxUserOnline against flag files in a scratch home with
 * outbound, semaphore, mailer and bulletin-board directories. Each test sets MailerType or
 * MailboxType in the fixture's own TMainConfig, creates the flag file a case names, calls the
 * function and removes the file again. That way later cases start from empty directories. The
 * fixture's reports_ list shows what NodeBusy logged.
 */
#include "shared/engine/arcmail/mailer_semaphores.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "shared/config/mailer_types.h"
#include "shared/config/main_config.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/fileio/base_globals.h"

namespace {

class MailerSemaphores : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    // The main zone 2 decides which busy files sit in out/ and which in a zone directory, such as
    // out.001 for zone 1.
    settings_.AkaList = {{2, 240, 5000, 0}};
    settings_.OutBound = home_ + "out/";
    settings_.SemaphorePath = home_ + "sem/";
    settings_.MailerPath = home_ + "mailer/";
    settings_.MailBoxPath = "";
    for (const char* dir : {"out", "sem", "mailer", "bbs"}) std::filesystem::create_directory(root_ / dir);
  }
  // Missing parent directories are created first, so point and zone directories need no setup.
  void Touch(const std::string& name) {
    std::filesystem::create_directories((root_ / name).parent_path());
    Write(name, "");
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(root_ / name); }
  TMainConfig settings_;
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
  // Each busy file carries net and node as four hex digits each, so 2:240/1 becomes 00f00001. A
  // point's file sits in a .pnt directory named after its node and is named after the point.
  for (uint16_t mailer : {MailerKind::Binkley, MailerKind::McMail, MailerKind::Xenia}) {
    settings_.MailerType = mailer;
    for (const Case& c : cases) {
      // This is checked before the file exists, so a file left over from an earlier case would
      // show up here.
      EXPECT_FALSE(NodeBusy(c.node, settings_)) << c.busyFile;
      Touch(c.busyFile);
      EXPECT_TRUE(NodeBusy(c.node, settings_)) << c.busyFile << " " << mailer;
      std::filesystem::remove(root_ / c.busyFile);
    }
  }
  // The busy file of a node does not make its points or neighbours busy.
  Touch("out/00f00001.bsy");
  settings_.MailerType = MailerKind::Binkley;
  // 2:240/1.7 and 2:240/10 do not share 00f00001.bsy, and zone 0 is refused before any lookup.
  EXPECT_FALSE(NodeBusy({2, 240, 1, 7}, settings_));
  EXPECT_FALSE(NodeBusy({2, 240, 10, 0}, settings_));
  EXPECT_FALSE(NodeBusy({0, 240, 1, 0}, settings_));  // no zone
  // Mailers without busy files.
  for (uint16_t mailer : {MailerKind::InterMail, uint16_t{0}}) {
    settings_.MailerType = mailer;
    EXPECT_FALSE(NodeBusy({2, 240, 1, 0}, settings_));
  }
}

// In DebugMode, NodeBusy logs the semaphore's path at level 1 before the online line at level 2.
// DebugMode is reset right after so later tests run without it.
TEST_F(MailerSemaphores, BusyIsReportedWithTheNodeAndInDebugModeTheFile) {
  settings_.MailerType = MailerKind::Binkley;
  Touch("out/00f00001.bsy");
  DebugMode = 1;
  EXPECT_TRUE(NodeBusy({2, 240, 1, 0}, settings_));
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
    settings_.MailerType = mailer;
    EXPECT_FALSE(NodeBusy(node, settings_));
    // The extension 042 is arbitrary, because the mask matches any extension.
    Touch("mailer/286d3366.042");
    EXPECT_TRUE(NodeBusy(node, settings_)) << mailer;
    // 2:240/101 gives another checksum, so the same file does not make it busy.
    EXPECT_FALSE(NodeBusy({2, 240, 101, 0}, settings_));
    std::filesystem::remove(root_ / "mailer/286d3366.042");
    Touch("sem/286D3366.BSY");  // failing the mailer's directory, the semaphores
    EXPECT_TRUE(NodeBusy(node, settings_)) << mailer;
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
    settings_.MailerType = c.mailer;
    // Each flag is created empty in the semaphore directory.
    MailerRescan(settings_);
    EXPECT_TRUE(Exists(c.flag)) << c.flag;
    EXPECT_EQ(Read(c.flag), "");
    std::filesystem::remove(root_ / c.flag);
  }
  // Binkley and TMail get no signal; Xenia only when its flag exists.
  for (uint16_t mailer : {MailerKind::Binkley, MailerKind::TMail, MailerKind::TMailBinkleyMode,
                          MailerKind::Xenia}) {
    settings_.MailerType = mailer;
    MailerRescan(settings_);
  }
  // Binkley, TMail, TMail in Binkley mode, and Xenia without an existing flag all leave the
  // semaphore directory empty.
  EXPECT_TRUE(std::filesystem::is_empty(root_ / "sem"));

  Touch("sem/xmrescan.flg");
  const std::string flag = home_ + "sem/xmrescan.flg";
  struct timespec old[2] = {{1000, 0}, {1000, 0}};
  // The flag's times are set back to 1000 seconds after the epoch, so a touch by MailerRescan
  // shows as a later mtime.
  ASSERT_EQ(utimensat(AT_FDCWD, flag.c_str(), old, 0), 0);
  settings_.MailerType = MailerKind::Xenia;
  MailerRescan(settings_);
  struct stat st {};
  ASSERT_EQ(stat(flag.c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, 1000);
}

TEST_F(MailerSemaphores, UserOnlineForRemoteAccessOnly) {
  for (uint16_t type : {uint16_t{1}, uint16_t{6}}) {
    settings_.MailboxType = type;
    settings_.MailBoxPath = "";
    EXPECT_FALSE(MailboxUserOnline(settings_));
    Touch("sem/RABUSY.001");
    EXPECT_TRUE(MailboxUserOnline(settings_)) << type;
    std::filesystem::remove(root_ / "sem/RABUSY.001");
    Touch("bbs/rabusy.2");
    // With MailBoxPath empty, the bulletin-board directory is not searched, so bbs/rabusy.2 is not
    // seen.
    EXPECT_FALSE(MailboxUserOnline(settings_));  // no bulletin-board directory set
    settings_.MailBoxPath = home_ + "bbs/";
    EXPECT_TRUE(MailboxUserOnline(settings_)) << type;
    std::filesystem::remove(root_ / "bbs/rabusy.2");
  }
  Touch("sem/rabusy.1");
  // Even with a flag in place, types 0, 2 and 5 report no user online.
  for (uint16_t type : {uint16_t{0}, uint16_t{2}, uint16_t{5}}) {
    settings_.MailboxType = type;
    EXPECT_FALSE(MailboxUserOnline(settings_)) << type;
  }
}

}  // namespace
