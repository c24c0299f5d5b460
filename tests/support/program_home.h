#pragma once
// A scratch root for runs of the built programs: the program and the
// language file in root/bin, the system's home directory in root/home, each
// run from the root with TAVRIX pointing at the home, its console output in
// root/out.txt and root/err.txt. Plus the small file helpers the runs need.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace program_home {

namespace fs = std::filesystem;

using testfiles::Has;
using testfiles::ReadText;
using testfiles::WriteText;

// The exit code of a shell command; 128 + the signal when one ended it.
inline int Shell(const std::string& cmd) {
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
}

// The names in a directory, sorted.
inline std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ProgramHome : public ::testing::Test {
 protected:
  // `prefix` names the scratch root, so a kept one shows which test made it.
  explicit ProgramHome(std::string prefix = "txr") : prefix_(std::move(prefix)) {}

  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / (prefix_ + "_" + std::to_string(rd()) + std::to_string(rd()));
    bin_ = root_ / "bin";
    home_ = root_ / "home";
    fs::create_directories(bin_);
    fs::create_directories(home_);
    fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg", bin_ / "txrlng.cfg");
  }
  void TearDown() override {
    if (!getenv("KEEP_TEST_DIR")) fs::remove_all(root_);
  }

  // Runs a built program (copied into bin/ on first use) with `args`.
  int Run(const std::string& program, const std::string& args) {
    return Launch(root_, program, args, "");
  }
  // The same as cron starts it: in the directory "/", with no environment
  // but TAVRIX and the search path (no TERM, no HOME).
  int Cron(const std::string& program, const std::string& args) {
    const std::string user = cronUser_.empty() ? "" : "setpriv --reuid=" + cronUser_ + " --regid=" + cronUser_ +
                                                          " --clear-groups ";
    const std::string clock = frozenAt_.empty() ? "" : "FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '" + frozenAt_ + "' ";
    return Launch("/", program, args, user + "env -i PATH=\"$PATH\" ", true, clock);
  }
  // Cron's runs see the clock stand still at `when` ("YYYY-MM-DD hh:mm:ss",
  // under faketime, which the caller requires) from now on, so they all fall
  // into one second however slow the machine; "": the real clock again.
  void FreezeClockAt(const std::string& when) { frozenAt_ = when; }
  // The same with no PATH at all, as cron's `env -i` alone leaves it.
  int CronWithoutPath(const std::string& program, const std::string& args) {
    return Launch("/", program, args, "env -i ");
  }
  // The same with the search path `searchPath` (directories separated by ':').
  int CronWithSearchPath(const std::string& program, const std::string& args, const std::string& searchPath) {
    return Launch("/", program, args, "env -i PATH='" + searchPath + "' ");
  }
  // The same without TAVRIX: a run that has no home.
  int CronWithoutHome(const std::string& program, const std::string& args) {
    return Launch("/", program, args, "env -i PATH=\"$PATH\" ", false);
  }
  // Cron's runs go as that user (numeric id) from now on, root only; 0: as
  // the test's own user again.
  void CronAsUser(unsigned id) { cronUser_ = id == 0 ? "" : std::to_string(id); }
  int Txr2(const std::string& args) { return Run("txr2", args); }

  // Starts a built program in the background as cron would (in "/", no
  // terminal), its output appended to out.txt and err.txt; the caller waits
  // for the process. A killed run cannot report leaks: they are not asked for.
  // `args` are words separated by blanks. With a `wrapper` (a program on
  // PATH and its words), that program is started with the built program's
  // path and args behind its words.
  pid_t Spawn(const std::string& program, const std::string& args,
              const std::vector<std::string>& wrapper = {}) {
    if (!fs::exists(bin_ / program)) fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / program, bin_ / program);
    const std::string path = (bin_ / program).string();
    std::vector<std::string> words = wrapper;
    words.push_back(wrapper.empty() ? program : path);
    std::istringstream argWords(args);
    for (std::string word; argWords >> word;) words.push_back(word);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir("/") != 0) _exit(126);
      setenv("TAVRIX", home_.c_str(), 1);
      setenv("LD_LIBRARY_PATH", TAVRIX_BINARY_DIR, 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      if (!freopen("/dev/null", "r", stdin) || !freopen((root_ / "out.txt").c_str(), "a", stdout) ||
          !freopen((root_ / "err.txt").c_str(), "a", stderr))
        _exit(126);
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execvp(wrapper.empty() ? path.c_str() : argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }

  // The lines of the log that hold part.
  std::vector<std::string> LogMatches(const std::string& part) const {
    std::vector<std::string> found;
    std::istringstream in(Log());
    for (std::string line; std::getline(in, line);)
      if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
  }

  std::string Out() const { return ReadText(root_ / "out.txt"); }
  std::string Err() const { return ReadText(root_ / "err.txt"); }
  std::string Log() const { return ReadText(home_ / "TAVRIX.LOG"); }

  fs::path root_, bin_, home_;

 private:
  // wrapper: a program and its words that start the built program.
  int Launch(const fs::path& dir, const std::string& program, const std::string& args, const std::string& env,
             bool withHome = true, const std::string& wrapper = "") {
    if (!fs::exists(bin_ / program)) fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / program, bin_ / program);
    std::string cmd = "cd '" + dir.string() + "' && " + env + (withHome ? "TAVRIX='" + home_.string() + "'" : "");
    cmd += " LD_LIBRARY_PATH='" + std::string(TAVRIX_BINARY_DIR) + "'";
    cmd += " ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 " + wrapper;
    cmd += "'" + (bin_ / program).string() + "' " + args + " >'" + (root_ / "out.txt").string() +
           "' 2>'" + (root_ / "err.txt").string() + "' </dev/null";
    return Shell(cmd);
  }

  std::string prefix_;
  std::string cronUser_;
  std::string frozenAt_;
};

}  // namespace program_home
