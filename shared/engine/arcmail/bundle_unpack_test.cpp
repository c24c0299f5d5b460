/*
 * Runs TBundleUnpack::UnpackInbound on a scratch home with in, tmpin and local directories,
 * through TArcmailRunForTests. Its archiver call returns unpackResult, puts out the files in
 * unpackedPackets and records each bundle in unpacked. The tests check where packets land and how
 * a failing bundle is renamed to .ERR and reported. They also check that a bundle whose archiver
 * cannot start keeps its name and sets the failure bit, and that an aborted run stops early.
 */
#include "shared/engine/arcmail/bundle_unpack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shared/config/external_packer.h"
#include "shared/config/language_table.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/engine/arcmail/arcmail_run_for_tests.h"
#include "shared/fileio/exit_level.h"

namespace {

class BundleUnpack : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    for (const char* dir : {"in", "tmpin", "local"}) std::filesystem::create_directory(root_ / dir);
    run_.homeDir = home_;
    run_.settings.InBound = home_ + "in/";
    run_.settings.TmpInbound = home_ + "tmpin/";
    run_.settings.LocalInbound = home_ + "local/";
    // ExitLevel is global and cleared so each test reads only its own failure bit.
    ExitLevel = 0;
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(root_ / name); }

  TArcmailRunForTests run_;
};

TEST_F(BundleUnpack, InboundBundlesUnpackIntoTheTemporaryInboundLocalOnesInPlace) {
  Write("in/0000ffff.mo0", "bundle");
  Write("local/1234abcd.tu1", "bundle");
  // readme.txt is no ARCmail name, so IsArcmailName skips it and it stays in in/.
  Write("in/readme.txt", "no bundle");
  run_.unpackedPackets = {"0a0b0c0d.pkt"};
  TBundleUnpack(run_.context).UnpackInbound();

  EXPECT_EQ(run_.unpacked, (std::vector<std::string>{home_ + "in/0000ffff.mo0", home_ + "local/1234abcd.tu1"}));
  // The InBound bundle's packet goes to TmpInbound. The LocalInbound bundle's target is empty, so
  // its packet lands beside the bundle.
  EXPECT_TRUE(Exists("tmpin/0a0b0c0d.pkt"));
  EXPECT_TRUE(Exists("local/0a0b0c0d.pkt"));
  EXPECT_FALSE(Exists("in/0a0b0c0d.pkt"));
  EXPECT_TRUE(Exists("in/readme.txt"));
  EXPECT_TRUE(run_.reports.empty());
}

TEST_F(BundleUnpack, ABundleTheArchiverFailsOnIsSetAsideAndReported) {
  struct Case {
    int16_t result;
    std::string report;  // after the bundle's path and before its new name
    bool mailLeftWaiting;
  } cases[] = {
      {1, "", false},
      {UnpackedTooMuch, " entpackt zu mehr als MaxUnpackSize 65536 KB, Entpacken abgebrochen, beiseitegelegt als ",
       false},
  };
  // Code 1 is neither 0 nor one of the named codes, so the bundle is set aside with LangText(33).
  // Each case writes the bundle afresh and removes the .ERR file at its end, so the next case
  // again gets 0000ffff.ERR rather than ER0.
  for (const Case& c : cases) {
    ExitLevel = 0;
    run_.reports.clear();
    Write("in/0000ffff.we0", "bundle");
    run_.unpackResult = c.result;
    run_.unpackedPackets = {"0a0b0c0d.pkt"};
    TBundleUnpack(run_.context).UnpackInbound();

    const std::string aside = home_ + "in/0000ffff.ERR";
    EXPECT_TRUE(Exists("in/0000ffff.ERR")) << c.result;
    // No packet is taken for either code: the extract directory is removed with whatever came out
    // of it.
    EXPECT_FALSE(Exists("tmpin/0a0b0c0d.pkt")) << c.result;
    const std::string text = c.report.empty() ? LangText(33) + aside
                                              : "Fehler: ARCmail " + home_ + "in/0000ffff.we0" + c.report + aside;
    EXPECT_EQ(run_.reports, (std::vector<std::string>{text})) << c.result;
    // Setting a bundle aside does not mark mail as left waiting, so the failure bit stays clear.
    EXPECT_EQ((ExitLevel & ExitBit::Failed) != 0, c.mailLeftWaiting) << c.result;
    std::filesystem::remove(root_ / "in/0000ffff.ERR");
  }
}

// An archiver that does not start, or none configured for the bundle's
// kind, is a slip of the configuration: the bundle waits under its name for
// the run after the fix, and the run says so in its exit code.
TEST_F(BundleUnpack, ABundleWhoseArchiverCannotStartWaitsUnderItsName) {
  struct Case {
    int16_t result;
    std::string why;
  } cases[] = {
      {ArchiverNotStarted, "der Entpacker fuer ZIP startet nicht"},
      {NoExtractCommand, "kein Entpacker fuer ZIP auf dem PATH und keine " + home_ + "txrzip.ini"},
  };
  // With no txrzip.ini in the scratch home, NoExtractCommand takes LeaveWaiting's third wording,
  // the one naming the PATH.
  for (const Case& c : cases) {
    ExitLevel = 0;
    // The ZIP signature at the start makes DetectArchive name the kind ZIP, which the expected
    // text carries.
    Write("in/0000ffff.we0", std::string("PK\x03\x04") + "bundle");
    run_.unpackResult = c.result;
    run_.unpackedPackets = {"0a0b0c0d.pkt"};
    TBundleUnpack(run_.context).UnpackInbound();

    EXPECT_TRUE(Exists("in/0000ffff.we0")) << c.result;
    EXPECT_FALSE(Exists("in/0000ffff.ERR")) << c.result;
    EXPECT_FALSE(Exists("tmpin/0a0b0c0d.pkt")) << c.result;
    // A waiting bundle goes only to the log, not to the sysop report.
    EXPECT_TRUE(run_.reports.empty()) << c.result;
    EXPECT_TRUE(AnyReportContains("Fehler: ARCmail " + home_ + "in/0000ffff.we0 nicht entpackt, es wartet: " + c.why))
        << c.result;
    EXPECT_EQ(ExitLevel & ExitBit::Failed, ExitBit::Failed) << c.result;
  }
}

TEST_F(BundleUnpack, AnAbortedRunStopsAfterTheBundleInHand) {
  Write("in/0000ffff.mo0", "bundle");
  Write("local/1234abcd.tu1", "bundle");
  // aborted is read only after each Unpack returns. So the InBound bundle is handled and the
  // LocalInbound one is never reached.
  run_.aborted = true;
  TBundleUnpack(run_.context).UnpackInbound();
  EXPECT_EQ(run_.unpacked.size(), 1u);
}

}  // namespace
