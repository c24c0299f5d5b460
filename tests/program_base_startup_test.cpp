// Start-up outcomes of the program base, run through a copy of a small
// program in a directory of its own: the language file is taken from the
// program's directory, so each case lays out its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/locks.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using testfiles::ReadText;
using testfiles::WriteText;

struct ProbeRun {
  int exitCode = -1;
  std::string out, err;
};

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("txrbase_" + std::to_string(rd()) + std::to_string(rd()));
    bin_ = root_ / "bin";
    home_ = root_ / "home";
    fs::create_directories(bin_);
    fs::create_directories(home_);
    fs::create_directories(home_ / "work");
    fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "txrbase_probe", bin_ / "txrbase_probe");
    fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg", bin_ / "txrlng.cfg");
  }
  void TearDown() override { fs::remove_all(root_); }

  // tavrix: the value of TAVRIX, or nullptr to leave it unset.
  ProbeRun Probe(const char* tavrix, const std::string& args = "", const std::string& fakeTime = "") {
    std::string cmd = "cd '" + root_.string() + "' && env -u TAVRIX";
    if (tavrix) cmd += " TAVRIX='" + std::string(tavrix) + "'";
    cmd += " LD_LIBRARY_PATH='" + std::string(TAVRIX_BINARY_DIR) + "'";
    cmd += " ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0";
    if (fileLimit > 0) cmd = "ulimit -n " + std::to_string(fileLimit) + " && " + cmd;
    if (!fakeTime.empty()) cmd += " faketime -f '" + fakeTime + "'";
    cmd += " '" + (bin_ / "txrbase_probe").string() + "' " + args + " >out.txt 2>err.txt";
    ProbeRun run;
    int rc = std::system(cmd.c_str());
    run.exitCode = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    run.out = ReadText(root_ / "out.txt");
    run.err = ReadText(root_ / "err.txt");
    return run;
  }

  // A home directory that starts: configuration, an empty link store, an
  // empty packer table, the work directory and the netmail folder.
  void Ini(const std::string& more = "", const fs::path& dir = {}) {
    const fs::path home = dir.empty() ? home_ : dir;
    fs::create_directories(home / "work");
    fs::create_directories(home / "netmail");
    WriteText(home / "txrlink.ini", "; no links yet\n");
    WriteText(home / "txrzip.ini", "; no packers\n");
    WriteText(home / "tavrix.ini", "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" +
                                       (home / "work").string() + "\n" + more +
                                       "[NETMAILFOLDER]\nBaseTyp=N\nPath=" +
                                       (home / "netmail").string() + "/\n");
  }

  fs::path root_, bin_, home_;
  int fileLimit = 0;  // the child's limit of open files; 0 leaves ours
};

TEST_F(StartUp, WithoutTavrixTheProgramDirectoryIsHome) {
  Ini("", bin_);
  ProbeRun run = Probe(nullptr);
  EXPECT_NE(run.out.find("InitStatus 0\n"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(bin_ / "TAVRIX.LOG"));
  EXPECT_TRUE(fs::exists(bin_ / "txrlink.txr"));
  EXPECT_FALSE(fs::exists(home_ / "TAVRIX.LOG"));
}

TEST_F(StartUp, TavrixWithAndWithoutTrailingSlash) {
  Ini();
  for (const std::string& home : {home_.string(), home_.string() + "/"}) {
    fs::remove(home_ / "TAVRIX.LOG");
    ProbeRun run = Probe(home.c_str(), "-Debug");
    EXPECT_NE(run.out.find("InitStatus 0\n"), std::string::npos) << home << run.out << run.err;
    EXPECT_NE(run.out.find("compile source file not found: " + home_.string() + "/txrarea.ini\n"),
              std::string::npos)
        << home << run.out;
    EXPECT_TRUE(fs::exists(home_ / "TAVRIX.LOG")) << home;
  }
}

TEST_F(StartUp, MissingLanguageFileEndsTheStartEvenForTheInstaller) {
  fs::remove(bin_ / "txrlng.cfg");
  Ini();
  for (const char* args : {"", "-Installer"}) {
    ProbeRun run = Probe(home_.c_str(), args);
    EXPECT_NE(run.out.find("InitStatus -1\n"), std::string::npos) << args << run.out << run.err;
    // Both places a sysop could put it are named.
    EXPECT_NE(run.err.find("Sprachdatei txrlng.cfg nicht gefunden (gesucht: " + bin_.string() +
                           "/txrlng.cfg, " + (root_ / "share/tavrix/txrlng.cfg").string() + ")\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Programm abgebrochen\n"), std::string::npos) << args;
    EXPECT_EQ(run.exitCode, 8);
  }
  EXPECT_NE(ReadText(home_ / "TAVRIX.LOG").find(" Fehlerstatus -1 No Langueage File\n"),
            std::string::npos);
}

// Installed, the language file lies in share/tavrix beside bin/; the
// compiled form goes beside it when that is writable, else into the home.
TEST_F(StartUp, LanguageFileOfTheDataDirectory) {
  const fs::path data = root_ / "share/tavrix";
  fs::create_directories(data);
  fs::rename(bin_ / "txrlng.cfg", data / "txrlng.cfg");
  Ini();
  ProbeRun run = Probe(home_.c_str(), "-Debug");
  EXPECT_NE(run.out.find("InitStatus 0\n"), std::string::npos) << run.out << run.err;
  EXPECT_TRUE(fs::exists(data / "txrlng.TXR") || fs::exists(data / "txrlng.txr"));
  EXPECT_FALSE(fs::exists(home_ / "txrlng.TXR") || fs::exists(home_ / "txrlng.txr"));
  EXPECT_EQ(run.exitCode, 0);

  // A data directory the sysop's user may not write to: its mode says so,
  // and for root, whom modes do not stop, a read-only bind mount.
  fs::remove(data / "txrlng.TXR");
  fs::remove(data / "txrlng.txr");
  // Twice: the second start loads what the first compiled into the home.
  const std::string probe = "LD_LIBRARY_PATH='" + std::string(TAVRIX_BINARY_DIR) +
                            "' ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 '" +
                            (bin_ / "txrbase_probe").string() + "'";
  const std::string twice = probe + " >out.txt 2>err.txt && " + probe + " -Debug >out2.txt 2>>err.txt";
  std::string cmd = "cd '" + root_.string() + "' && TAVRIX='" + home_.string() + "' ";
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
  if (geteuid() != 0) {
    cmd += "sh -c \"" + twice + "\"";
  } else {
    if (std::system("unshare -m true 2>/dev/null") != 0) {
      fs::permissions(data, fs::perms::owner_all);
      if (std::getenv("CI")) FAIL() << "root without mount namespaces: no read-only directory";
      GTEST_SKIP() << "root without mount namespaces: no read-only directory";
    }
    cmd += "unshare -m sh -c \"mount --bind '" + data.string() + "' '" + data.string() +
           "' && mount -o remount,bind,ro '" + data.string() + "' && " + twice + "\"";
  }
  const int rc = std::system(cmd.c_str());
  fs::permissions(data, fs::perms::owner_all);
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << ReadText(root_ / "err.txt");
  EXPECT_FALSE(fs::exists(data / "txrlng.TXR") || fs::exists(data / "txrlng.txr"));
  EXPECT_TRUE(fs::exists(home_ / "txrlng.TXR") || fs::exists(home_ / "txrlng.txr"));
  EXPECT_NE(ReadText(root_ / "out2.txt").find("Loading Language File (" + home_.string() + "/txrlng.txr)"),
            std::string::npos)
      << ReadText(root_ / "out2.txt");
}

// Without any link store the mail processor's start is fatal; the
// installation program goes on with an empty link list.
TEST_F(StartUp, WithoutLinkStoreOnlyTheInstallerGoesOn) {
  Ini();
  fs::remove(home_ / "txrlink.ini");
  ProbeRun run = Probe(home_.c_str());
  EXPECT_NE(run.out.find("InitStatus -999\n"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.err.find("Programm abgebrochen"), std::string::npos);
  ProbeRun installer = Probe(home_.c_str(), "-Installer");
  EXPECT_NE(installer.out.find("InitStatus -999\n"), std::string::npos) << installer.err;
  EXPECT_EQ(installer.err.find("Programm abgebrochen"), std::string::npos) << installer.err;
}

// A line before the first section makes the file no INI document: the start
// ends with the file and the line named, and the file stays as written.
TEST_F(StartUp, AnEntryBeforeTheFirstSectionEndsTheStart) {
  for (const char* name : {"tavrix.ini", "txrgroup.ini"}) {
    Ini();
    fs::remove(home_ / "txrgroup.ini");
    const fs::path file = home_ / name;
    const std::string text = "Orphan=1\n" + (fs::exists(file) ? ReadText(file) : "[Group1]\nTag=A\n");
    WriteText(file, text);
    ProbeRun run = Probe(home_.c_str());
    EXPECT_NE(run.out.find("InitStatus -999\n"), std::string::npos) << name << run.out << run.err;
    const size_t at = run.err.find("inifile error in " + file.string());
    ASSERT_NE(at, std::string::npos) << name << run.err;
    EXPECT_NE(run.err.find("Orphan=1", at), std::string::npos) << name << run.err;
    EXPECT_EQ(run.exitCode, 8) << name;
    EXPECT_EQ(ReadText(file), text) << name;
  }
}

TEST_F(StartUp, AnUnsetFileBudgetFollowsTheProcessLimit) {
  fileLimit = 200;
  Ini();
  ProbeRun unset = Probe(home_.c_str());
  EXPECT_NE(unset.out.find("MaxFilesOpen 195\n"), std::string::npos) << unset.out << unset.err;
  Ini("[TXRLIMITS]\nMaxFilesOpen=40\n");
  ProbeRun set = Probe(home_.c_str());
  EXPECT_NE(set.out.find("MaxFilesOpen 40\n"), std::string::npos) << set.out << set.err;
}

TEST_F(StartUp, PathCollisionsAreAllReported) {
  Ini("InBound=/fido/in\nOutBound=/fido/in\nTmpInbound=/fido/tmp\nTmpOutBound=/fido/tmp\n");
  ProbeRun run = Probe(home_.c_str());
  EXPECT_NE(run.out.find("InitStatus -17\n"), std::string::npos) << run.out << run.err;
  // Texts 14 (InBound = OutBound) and 24 (TmpInbound = TmpOutBound).
  EXPECT_NE(run.err.find("Inbound"), std::string::npos) << run.err;
  size_t errors = 0;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    if (line.find("not built yet") == std::string::npos) ++errors;
  // And the inbound and the outbound, which do not exist, are named.
  EXPECT_EQ(errors, 4u) << run.err;
  EXPECT_NE(run.err.find("InBound /fido/in/ fehlt"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("OutBound /fido/in/ fehlt"), std::string::npos) << run.err;
  EXPECT_NE(ReadText(home_ / "TAVRIX.LOG").find(" Fehlerstatus -17 Path Error\n"), std::string::npos);
}

TEST_F(StartUp, CompiledStoresAreRebuiltAndTextStoresReconstructed) {
  Ini();
  WriteText(home_ / "txrlink.ini", "[2:240/5]\nsysop=Hans Muster\n");
  ProbeRun first = Probe(home_.c_str());
  ASSERT_NE(first.out.find("InitStatus 0\n"), std::string::npos) << first.out << first.err;
  ASSERT_TRUE(fs::exists(home_ / "txrlink.txr"));

  // Only the compiled store: the text store is written from it.
  fs::remove(home_ / "txrlink.ini");
  ProbeRun second = Probe(home_.c_str());
  EXPECT_NE(second.out.find("rekonstruiere txrlink.ini\n"), std::string::npos) << second.out;
  EXPECT_TRUE(fs::exists(home_ / "txrlink.ini"));

  // An area text store newer than its compiled store is compiled.
  WriteText(home_ / "txrarea.ini", "[FIDO.GER]\nBasetyp=P\n");
  ProbeRun third = Probe(home_.c_str());
  EXPECT_NE(third.out.find("txrarea.ini\n"), std::string::npos) << third.out;
  EXPECT_TRUE(fs::exists(home_ / "txrarea.txr"));
  std::string store = ReadText(home_ / "txrarea.txr");
  ASSERT_GT(store.size(), 28u);
  EXPECT_EQ(store.substr(0, 14), std::string("TXRAREACFG\x0e\x00\x01\x00", 14));

  // A compiled store of data level 13 is rebuilt as well.
  store[10] = 13;
  store[store.size() - 4] = 13;
  WriteText(home_ / "txrarea.txr", store);
  fs::last_write_time(home_ / "txrarea.ini", fs::last_write_time(home_ / "txrarea.txr") -
                                                 std::chrono::seconds(60));
  ProbeRun fourth = Probe(home_.c_str(), "-Debug");
  EXPECT_NE(fourth.out.find("compile (datalevel) " + home_.string() + "/txrarea.ini\n"),
            std::string::npos)
      << fourth.out;
  EXPECT_EQ(ReadText(home_ / "txrarea.txr")[10], 14);

  // Only the compiled area store: the text store is reconstructed.
  fs::remove(home_ / "txrarea.ini");
  ProbeRun fifth = Probe(home_.c_str());
  EXPECT_NE(fifth.out.find("rekonstruiere txrarea.ini\n"), std::string::npos) << fifth.out;
  EXPECT_TRUE(fs::exists(home_ / "txrarea.ini"));
}

// A compiled store cut short but newer than its text file does not stop
// every run until COMPILE: it is built anew from the text file.
TEST_F(StartUp, ACutCompiledStoreIsRebuiltFromItsTextFile) {
  Ini();
  WriteText(home_ / "txrlink.ini", "[2:240/5]\nsysop=Hans Muster\n");
  WriteText(home_ / "txrarea.ini", "[FIDO.GER]\nBasetyp=P\n");
  ASSERT_NE(Probe(home_.c_str()).out.find("InitStatus 0\n"), std::string::npos);
  for (const char* stem : {"txrlink", "txrarea"}) {
    SCOPED_TRACE(stem);
    const fs::path compiled = home_ / (std::string(stem) + ".txr");
    const std::string whole = ReadText(compiled);
    ASSERT_GT(whole.size(), 40u);
    WriteText(compiled, whole.substr(0, whole.size() / 2));
    fs::last_write_time(home_ / (std::string(stem) + ".ini"),
                        fs::last_write_time(compiled) - std::chrono::seconds(60));
    const ProbeRun run = Probe(home_.c_str());
    EXPECT_NE(run.out.find("InitStatus 0\n"), std::string::npos) << run.out << run.err;
    const std::string log = ReadText(home_ / "TAVRIX.LOG");
    // The log is UTF-8; the literal would be code page 437.
    EXPECT_NE(log.find(std::string(stem) + ".txr besch\xC3\xA4" "digt, wird neu aus " + stem +
                       ".ini erstellt"),
              std::string::npos)
        << log;
    EXPECT_EQ(ReadText(compiled), whole) << "written whole again";
  }
}

TEST_F(StartUp, LockHeldByALiveProcessRefusesTheStartAndOpensNoLog) {
  Ini("[TXRFLAGS]\nMultiline=1\n");
  platform::LockFile held;
  ASSERT_EQ(held.Create((home_ / "tavrix.bsy").string()), 0);
  // Even a lock file hours old stays while its holder lives.
  fs::last_write_time(home_ / "tavrix.bsy", fs::file_time_type::clock::now() - std::chrono::hours(30));
  ProbeRun run = Probe(home_.c_str());
  EXPECT_NE(run.out.find("InitStatus -777"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(run.exitCode, 8);
  EXPECT_FALSE(fs::exists(home_ / "TAVRIX.LOG"));
  EXPECT_TRUE(fs::exists(home_ / "tavrix.bsy"));
}

TEST_F(StartUp, StaleLockWithoutHolderIsRemovedAndTheNextRunStarts) {
  Ini("[TXRFLAGS]\nMultiline=1\n");
  WriteText(home_ / "tavrix.bsy", "");
  fs::last_write_time(home_ / "tavrix.bsy", fs::file_time_type::clock::now() - std::chrono::hours(30));
  ProbeRun first = Probe(home_.c_str());
  EXPECT_NE(first.out.find("InitStatus -777"), std::string::npos) << first.out << first.err;
  EXPECT_FALSE(fs::exists(home_ / "tavrix.bsy"));
  EXPECT_FALSE(fs::exists(home_ / "TAVRIX.LOG"));

  ProbeRun second = Probe(home_.c_str());
  EXPECT_NE(second.out.find("InitStatus 0\n"), std::string::npos) << second.out << second.err;
  EXPECT_TRUE(fs::exists(home_ / "TAVRIX.LOG"));
  // The run releases its own lock.
  EXPECT_FALSE(fs::exists(home_ / "tavrix.bsy"));
}

TEST_F(StartUp, FreshLockOfAKilledRunIsRemovedToo) {
  Ini("[TXRFLAGS]\nMultiline=1\n");
  WriteText(home_ / "tavrix.bsy", "");
  ProbeRun run = Probe(home_.c_str());
  EXPECT_NE(run.out.find("InitStatus -777"), std::string::npos);
  EXPECT_FALSE(fs::exists(home_ / "tavrix.bsy"));
  ProbeRun next = Probe(home_.c_str());
  EXPECT_NE(next.out.find("InitStatus 0\n"), std::string::npos) << next.out << next.err;
}

TEST_F(StartUp, LogLinesAreByteExact) {
  Ini();
  ProbeRun run = Probe(home_.c_str(), "", "2026-12-13 14:05:09");
  ASSERT_NE(run.out.find("InitStatus 0\n"), std::string::npos) << run.out << run.err;
  const std::string log = ReadText(home_ / "TAVRIX.LOG");
  const std::string expected =
      "> " + std::string(68, '-') + "\n" +
      "BEGIN     > 14:05:09 13.12.26, Tavrix 2.40B01 Linux\n";
  ASSERT_EQ(log.substr(0, expected.size()), expected) << log;
  EXPECT_NE(log.find("\nENDE      > 14:05:09 13.12.26, Tavrix 2.40B01\n"), std::string::npos) << log;
}

TEST_F(StartUp, LogOfAnEarlierDayQueuesTheDailyStatistics) {
  Ini();
  WriteText(home_ / "TAVRIX.LOG", "old\n");
  fs::last_write_time(home_ / "TAVRIX.LOG", fs::file_time_type::clock::now() - std::chrono::hours(49));
  ProbeRun run = Probe(home_.c_str(), "-Installer");
  EXPECT_NE(run.out.find("TaskMask 8000\n"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(ReadText(home_ / "TAVRIX.LOG").substr(0, 4), "old\n");
  ProbeRun sameDay = Probe(home_.c_str(), "-Installer");
  EXPECT_NE(sameDay.out.find("TaskMask 0\n"), std::string::npos) << sameDay.out;
}

TEST_F(StartUp, UncaughtExceptionWritesTheErrorFileInTheHomeDirectory) {
  Ini();
  ProbeRun run = Probe(home_.c_str(), "-Installer -Throw", "2026-12-13 14:05:09");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(ReadText(home_ / "tavrix.err"),
            "Runtime Error aufgetreten \nDate        : 13.12.26\nProgramm    : Tavrix 2.40B01\n"
            "ErrorCode   : 217\nAddress     : $0000:$0000\n");
  EXPECT_NE(run.err.find("Program-Laufzeitfehler: 217"), std::string::npos) << run.err;
}

TEST_F(StartUp, FatalSignalWritesTheErrorFile) {
  Ini();
  ProbeRun run = Probe(home_.c_str(), "-Installer -Segv");
  EXPECT_NE(run.exitCode, 0);
  const std::string err = ReadText(home_ / "tavrix.err");
  EXPECT_EQ(err.rfind("Runtime Error aufgetreten \nDate        : ", 0), 0u) << err;
  EXPECT_NE(err.find("ErrorCode   : 216\nAddress     : $"), std::string::npos) << err;
  EXPECT_NE(run.err.find("Program-Laufzeitfehler: 216"), std::string::npos) << run.err;
}

}  // namespace
