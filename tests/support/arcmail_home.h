#pragma once
// A node for runs of `txr2` around ARCmail: its own home under a scratch
// root with inbound, temporary inbound, local inbound, outbound and
// temporary outbound, a netmail folder and one link, the packer table taken
// from the Debian archivers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace arcmail_home {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline int Shell(const std::string& cmd) {
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128;
}

// The names in a directory, sorted.
inline std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ArcmailHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("txrarc_" + std::to_string(rd() % 100000000));
    bin_ = root_ / "bin";
    home_ = root_ / "home";
    fs::create_directories(bin_);
    fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "txr2", bin_ / "txr2");
    fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg", bin_ / "txrlng.cfg");
    for (const char* d : {"work", "netmail", "in", "tmpin", "local", "out", "tmpout"})
      fs::create_directories(home_ / d);
    Configure("", "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npacker=Z\n");
  }
  void TearDown() override {
    if (!getenv("KEEP_TEST_DIR")) fs::remove_all(root_);
  }

  std::string Dir(const char* name) const { return (home_ / name).string() + "/"; }

  // tavrix.ini with the directories, more sections behind; the link store.
  void Configure(const std::string& more, const std::string& links) {
    WriteText(home_ / "txrlink.ini", links);
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" +
                  Dir("in") + "\nTmpInbound=" + Dir("tmpin") + "\nLocalInbound=" + Dir("local") +
                  "\nOutBound=" + Dir("out") + "\nTmpOutBound=" + Dir("tmpout") +
                  "\n[TXRLIMITS]\nMinDiskSpace=0\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" +
                  Dir("netmail") + "\n" + more);
  }

  int Txr2(const std::string& args) {
    std::string cmd = "cd '" + root_.string() + "' && TAVRIX='" + home_.string() + "'";
    cmd += " LD_LIBRARY_PATH='" + std::string(TAVRIX_BINARY_DIR) + "'";
    cmd += " ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0";
    cmd += " '" + (bin_ / "txr2").string() + "' " + args + " >out.txt 2>err.txt </dev/null";
    return Shell(cmd);
  }
  std::string Err() const { return ReadText(root_ / "err.txt"); }
  std::string Log() const { return ReadText(home_ / "TAVRIX.LOG"); }

  fs::path root_, bin_, home_;
};

}  // namespace arcmail_home
