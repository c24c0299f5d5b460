/*
 * Exercises the archiver runner with real programs in a scratch home. Packing goes through
 * PackWithArchiver and unpacking through UnpackWithArchiver using the default tables; scripts of
 * our own act as failing or hung archivers, and PackFiles and UnpackArchive are also called
 * directly with hand-made command words. Each test checks the result code, which files remain, the
 * negative-code reports and the InitState the run ends in. SetUp rebuilds the tables and the out/
 * directory, so the tests share no state.
 */
#include "shared/config/external_packer.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "shared/config/archiver_runs.h"
#include "shared/config/main_config.h"
#include "shared/config/scratch_home_for_tests.h"

namespace {

class ExternalPacker : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    tables_ = DefaultPackerTables("");  // the installed archivers
    // Emptying reports_ lets Errors() see only this test's reports.
    reports_.clear();
    out_ = home_ + "out/";
    std::filesystem::create_directories(out_);
  }
  // Bundles the tables, the packer path, the time limit, a fresh TMainConfig's unpack bound, a
  // logger into unpacks_, and status_, which the tests below expect to turn to UnzipError when an
  // archiver fails.
  ArchiverSetup Archivers() {
    return {tables_, packerPath_, timeLimit_,
            TMainConfig().UnpackLimitBytes(),
            [this](const std::string& line) { unpacks_.push_back(line); }, status_};
  }
  int16_t Pack(int16_t type, bool isList, const std::string& archive, const std::string& files) {
    return PackWithArchiver(Archivers(), type, isList, archive, files);
  }
  int16_t Unpack(const std::string& targetDir, const std::string& archive) {
    return UnpackWithArchiver(Archivers(), targetDir, archive);
  }
  void Put(const std::string& path, const std::string& text) {
    ASSERT_EQ(platform::WriteWholeFile(path, text), 0);
  }
  std::string Get(const std::string& path) {
    std::string text;
    platform::ReadWholeFile(path, text);
    return text;
  }
  // Only reports with a negative code count as errors; the runner's failure lines use -1, while
  // its debug lines use 0.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const Report& r : reports_)
      if (r.code < 0) errors.push_back(r.text);
    return errors;
  }
  // A packer of type 2 that is a shell script of ours.
  void ScriptPacker(const std::string& script) {
    Put(home_ + "packer.sh", "#!/bin/sh\n" + script + "\n");
    std::filesystem::permissions(root_ / "packer.sh", std::filesystem::perms::owner_all);
    // Type 2 lives at index 1. The first command is the one packing runs, as the test of a missing
    // program shows.
    tables_[GenericPackers][1] = {home_ + "packer.sh %a %f", home_ + "packer.sh %a", "!"};
  }

  PackerTables tables_{};
  const std::string packerPath_;
  int timeLimit_ = kPackerTimeLimit;
  InitState status_ = InitState::Ok;  // the run's
  std::vector<std::string> unpacks_;  // the log lines of the unpacks
  std::string out_;
};

TEST_F(ExternalPacker, PackingAListErasesTheListedFilesAndKeepsTheList) {
  for (int16_t type : {1, 2}) {  // zip takes the names as arguments, arj reads the list
    SCOPED_TRACE(type);
    Put(out_ + "0000abcd.pkt", "packet one");
    // A space and a ';' in the name check that each name reaches the archiver as a single word.
    Put(out_ + "a b;c.pkt", "packet two");
    Put(home_ + "packlst.txr", out_ + "0000abcd.pkt\n" + out_ + "a b;c.pkt\n");
    const std::string archive = out_ + "bundle.mo" + std::to_string(type);
    EXPECT_EQ(Pack(type, true, archive, home_ + "packlst.txr"), 0);
    EXPECT_FALSE(platform::PathExists(out_ + "0000abcd.pkt"));
    EXPECT_FALSE(platform::PathExists(out_ + "a b;c.pkt"));
    EXPECT_TRUE(platform::PathExists(home_ + "packlst.txr"));

    const std::string in = home_ + "in" + std::to_string(type) + "/";
    std::filesystem::create_directories(in);
    // Each type unpacks into its own fresh directory, and a successful unpack erases the archive.
    EXPECT_EQ(Unpack(in, archive), 0);
    EXPECT_EQ(Get(in + "0000abcd.pkt"), "packet one");
    EXPECT_EQ(Get(in + "a b;c.pkt"), "packet two");
    EXPECT_FALSE(platform::PathExists(archive));
  }
  EXPECT_EQ(status_, InitState::Ok);
  EXPECT_TRUE(Errors().empty());
  // Two log lines show that debug mode is off; with it on, UnpackArchive sends the command to
  // MessageProc instead of the log.
  EXPECT_EQ(unpacks_.size(), 2u);
}

TEST_F(ExternalPacker, HostileSingleNameIsPackedAsItIs) {
  // The ';' and the command inside the name stay part of one file name because no shell reads the
  // words, so no PWNED file appears in either directory.
  const std::string name = out_ + "x;touch PWNED;.pkt";
  Put(name, "data");
  EXPECT_EQ(Pack(1, false, out_ + "bundle.tu0", name), 0);
  EXPECT_FALSE(platform::PathExists(name));
  EXPECT_FALSE(platform::PathExists(out_ + "PWNED"));
  EXPECT_FALSE(platform::PathExists(home_ + "PWNED"));
  EXPECT_EQ(Unpack(home_, out_ + "bundle.tu0"), 0);
  EXPECT_EQ(Get(home_ + "x;touch PWNED;.pkt"), "data");
}

TEST_F(ExternalPacker, MissingAddCommandStartsNothing) {
  Put(out_ + "p.pkt", "x");
  EXPECT_EQ(Pack(9, false, out_ + "b.mo0", out_ + "p.pkt"), -1);  // HYP has none
  EXPECT_EQ(Errors(), std::vector<std::string>{"kein Compression Programm konfiguriert"});
  EXPECT_TRUE(platform::PathExists(out_ + "p.pkt"));
  // Type 0 has no add command either and also gives -1.
  EXPECT_EQ(Pack(0, false, out_ + "b.mo0", out_ + "p.pkt"), -1);
}

TEST_F(ExternalPacker, FailingArchiverIsReportedAndKeepsItsInput) {
  ScriptPacker("exit 1");
  Put(out_ + "p.pkt", "x");
  // With no start error and no signal, the result is 0 + the script's exit code 1.
  EXPECT_EQ(Pack(2, false, out_ + "b.mo0", out_ + "p.pkt"), 1);
  // The file appears as the bare p.pkt because a single file is packed from its own directory.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Error: Befehl " + home_ + "packer.sh " + out_ +
                                                    "b.mo0 p.pkt",
                                                "  Program-ExitCode: 1"}));
  EXPECT_EQ(status_, InitState::UnzipError);
  EXPECT_TRUE(platform::PathExists(out_ + "p.pkt"));
}

TEST_F(ExternalPacker, ArchiverThatCannotStartGivesItsOsError) {
  tables_[GenericPackers][1] = {home_ + "missing a %a %f", "", "!"};
  Put(out_ + "p.pkt", "x");
  // The first word names a program that does not exist, so the result is the OS error of the
  // failed start, 2 here, plus an exit code of 0.
  EXPECT_EQ(Pack(2, false, out_ + "b.mo0", out_ + "p.pkt"), 2);
  ASSERT_EQ(Errors().size(), 2u);
  // rfind from position 0 tests a prefix; the rest of the line is DosErrorText's padded text.
  EXPECT_EQ(Errors()[1].rfind("  Dos-Error: 2 ", 0), 0u) << Errors()[1];
  EXPECT_EQ(status_, InitState::UnzipError);
}

TEST_F(ExternalPacker, SuccessWithoutArchiveErasesNothing) {
  ScriptPacker("exit 0");
  Put(out_ + "p.pkt", "x");
  // The script succeeds but writes no archive, so the archive's size is not above 0; PackFiles
  // returns NoArchiveWritten and erases nothing.
  EXPECT_EQ(Pack(2, false, out_ + "b.mo0", out_ + "p.pkt"), NoArchiveWritten);
  EXPECT_TRUE(platform::PathExists(out_ + "p.pkt"));
  EXPECT_EQ(status_, InitState::UnzipError);
}

TEST_F(ExternalPacker, HungArchiverIsKilledAfterTheTimeLimit) {
  ScriptPacker("sleep 60");
  // The limit of one second against a sleep of 60; the result is 128 plus the signal, but only a
  // nonzero value is asserted.
  timeLimit_ = 1;
  Put(out_ + "p.pkt", "x");
  const int16_t result = Pack(2, false, out_ + "b.mo0", out_ + "p.pkt");
  EXPECT_NE(result, 0);
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[1], "  Zeitlimit von 1 Sekunden überschritten, Packer abgebrochen");
  EXPECT_EQ(status_, InitState::UnzipError);
  EXPECT_TRUE(platform::PathExists(out_ + "p.pkt"));
}

TEST_F(ExternalPacker, UnknownArchiveIsNotUnpacked) {
  Put(out_ + "b.mo0", "no archive");
  EXPECT_EQ(Unpack(home_, out_ + "b.mo0"), NoPackerCommand);
  EXPECT_EQ(Errors(), std::vector<std::string>{"unbekannter Packer fuer " + out_ + "b.mo0"});
  EXPECT_TRUE(platform::PathExists(out_ + "b.mo0"));
  // NoPackerCommand is not an archiver failure, so the run state stays Ok.
  EXPECT_EQ(status_, InitState::Ok);
}

// A kind of archive the table has no extract command for (a misspelt key,
// an archiver missing when the table was built) starts nothing and keeps
// the archive; the caller learns it is the table, not the archive.
TEST_F(ExternalPacker, AKnownArchiveWithoutExtractCommandIsKept) {
  tables_ = {};
  Put(out_ + "b.mo0", std::string("PK\x03\x04" "zipped"));
  EXPECT_EQ(Unpack(home_, out_ + "b.mo0"), NoExtractCommand);
  EXPECT_TRUE(unpacks_.empty());
  EXPECT_TRUE(platform::PathExists(out_ + "b.mo0"));
  // Unlike an archive of unknown kind, this one marks the run with UnzipError.
  EXPECT_EQ(status_, InitState::UnzipError);
}

TEST_F(ExternalPacker, FailedUnpackKeepsTheArchive) {
  Put(out_ + "b.mo0", std::string("PK\x03\x04" "broken"));
  // The default tables' extractor fails on the broken body, and a failed unpack erases nothing.
  EXPECT_NE(Unpack(home_, out_ + "b.mo0"), 0);
  EXPECT_TRUE(platform::PathExists(out_ + "b.mo0"));
  EXPECT_EQ(status_, InitState::UnzipError);
}

// The runner itself: it runs the words it is given in the directory of the
// files and hands the unpack's log line to the caller.
TEST_F(ExternalPacker, TheRunnerRunsTheGivenWordsAndLogsTheUnpack) {
  Put(out_ + "p.pkt", "packet");
  std::vector<std::string> asked;
  // The command records what it is asked for and copies the file through /bin/sh, passing the
  // names as the positional parameters $0 and $1 so the script text holds none of them.
  const PackerCommand copy = [&](const std::string& archive, const std::string& files) {
    asked = {archive, files};
    return std::vector<std::string>{"/bin/sh", "-c", "cat \"$1\" > \"$0\"", archive, files};
  };
  EXPECT_EQ(PackFiles(copy, false, out_ + "b.mo0", out_ + "p.pkt"), 0);
  // The files are given as the bare "p.pkt" because the file's directory exists and the archiver
  // runs there.
  EXPECT_EQ(asked, (std::vector<std::string>{out_ + "b.mo0", "p.pkt"}));
  EXPECT_EQ(Get(out_ + "b.mo0"), "packet");
  EXPECT_FALSE(platform::PathExists(out_ + "p.pkt"));

  std::vector<std::string> logged;
  const PackerCommand nothing = [](const std::string&, const std::string&) {
    // /bin/true extracts nothing but succeeds, so UnpackArchive erases the archive and logs
    // words[0] followed by the full archive name.
    return std::vector<std::string>{"/bin/true"};
  };
  EXPECT_EQ(UnpackArchive(nothing, [&](const std::string& line) { logged.push_back(line); }, home_,
                          out_ + "b.mo0"),
            0);
  EXPECT_EQ(logged, std::vector<std::string>{"/bin/true " + out_ + "b.mo0"});
  EXPECT_FALSE(platform::PathExists(out_ + "b.mo0"));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ExternalPacker, TheRunnerStartsNothingWithoutWords) {
  Put(out_ + "p.pkt", "x");
  const PackerCommand none = [](const std::string&, const std::string&) {
    return std::vector<std::string>{};
  };
  EXPECT_EQ(PackFiles(none, false, out_ + "b.mo0", out_ + "p.pkt"), NoPackerCommand);
  // Unpacking with empty words also returns NoPackerCommand before anything is run or logged.
  EXPECT_EQ(UnpackArchive(none, [](const std::string&) {}, home_, out_ + "p.pkt"), NoPackerCommand);
  EXPECT_TRUE(platform::PathExists(out_ + "p.pkt"));
  EXPECT_FALSE(ArchiverFailed(NoPackerCommand));
}

}  // namespace
