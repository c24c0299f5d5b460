// Start-up outcomes of the program base, run through a copy of a small
// program in a directory of its own: the language file is taken from the
// program's directory, so each case lays out its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/locks.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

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
    if (!fakeTime.empty()) cmd += " faketime -f '" + fakeTime + "'";
    cmd += " '" + (bin_ / "txrbase_probe").string() + "' " + args + " >out.txt 2>err.txt";
    ProbeRun run;
    int rc = std::system(cmd.c_str());
    run.exitCode = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    run.out = ReadText(root_ / "out.txt");
    run.err = ReadText(root_ / "err.txt");
    return run;
  }

  void Ini(const std::string& flagsSection = "") {
    WriteText(home_ / "tavrix.ini", "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" +
                                         (home_ / "work").string() + "\n" + flagsSection);
  }

  fs::path root_, bin_, home_;
};

// Until the link store can be read, every start ends with -999; the
// installation program goes on with the sequence nevertheless.
TEST_F(StartUp, WithoutTavrixTheProgramDirectoryIsHome) {
  ProbeRun run = Probe(nullptr, "-Installer -Debug");
  EXPECT_NE(run.out.find("compile source file not found: " + bin_.string() + "/txrlink.ini\n"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(fs::exists(bin_ / "TAVRIX.LOG"));
  EXPECT_FALSE(fs::exists(home_ / "TAVRIX.LOG"));
}

TEST_F(StartUp, TavrixWithAndWithoutTrailingSlash) {
  Ini();
  for (const std::string& home : {home_.string(), home_.string() + "/"}) {
    fs::remove(home_ / "TAVRIX.LOG");
    ProbeRun run = Probe(home.c_str(), "-Installer -Debug");
    EXPECT_NE(run.out.find("compile source file not found: " + home_.string() + "/txrlink.ini\n"),
              std::string::npos)
        << home << run.out;
    EXPECT_TRUE(fs::exists(home_ / "TAVRIX.LOG")) << home;
  }
}

TEST_F(StartUp, MissingLanguageFileEndsTheStart) {
  fs::remove(bin_ / "txrlng.cfg");
  Ini();
  ProbeRun run = Probe(home_.c_str());
  EXPECT_NE(run.err.find("Sprachdatei " + bin_.string() + "/txrlng.cfg nicht gefunden\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("Programm abgebrochen"), std::string::npos);
  EXPECT_EQ(run.exitCode, 8);
  EXPECT_NE(ReadText(home_ / "TAVRIX.LOG").find(" Fehlerstatus "), std::string::npos);
}

TEST_F(StartUp, StoreErrorsEndOnlyTheProcessorStart) {
  Ini();
  ProbeRun run = Probe(home_.c_str());
  EXPECT_NE(run.out.find("InitStatus -999"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.err.find("Programm abgebrochen"), std::string::npos);
  ProbeRun installer = Probe(home_.c_str(), "-Installer");
  EXPECT_NE(installer.out.find("InitStatus -999"), std::string::npos) << installer.err;
  EXPECT_EQ(installer.err.find("Programm abgebrochen"), std::string::npos) << installer.err;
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
  EXPECT_EQ(second.out.find("InitStatus -777"), std::string::npos) << second.out;
  EXPECT_TRUE(fs::exists(home_ / "TAVRIX.LOG"));
  // The run releases its own lock.
  EXPECT_FALSE(fs::exists(home_ / "tavrix.bsy"));
}

TEST_F(StartUp, FreshLockWithoutHolderIsKept) {
  Ini("[TXRFLAGS]\nMultiline=1\n");
  WriteText(home_ / "tavrix.bsy", "");
  ProbeRun run = Probe(home_.c_str());
  EXPECT_NE(run.out.find("InitStatus -777"), std::string::npos);
  EXPECT_TRUE(fs::exists(home_ / "tavrix.bsy"));
}

TEST_F(StartUp, LogLinesAreByteExact) {
  Ini();
  ProbeRun run = Probe(home_.c_str(), "-Installer", "2026-12-13 14:05:09");
  const std::string log = ReadText(home_ / "TAVRIX.LOG");
  const std::string expected =
      "> " + std::string(68, '-') + "\n" +
      "BEGIN     > 14:05:09 13.12.26, Tavrix 2.40B01 Linux\n";
  ASSERT_EQ(log.substr(0, expected.size()), expected) << log;
  EXPECT_NE(log.find("\nENDE      > 14:05:09 13.12.26 Fehlerstatus -999 \n"), std::string::npos)
      << log;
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
