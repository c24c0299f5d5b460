#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/case_lookup.h"
#include "platform/os_error.h"

extern char** environ;

namespace platform {
namespace {

int64_t MonotonicMillis() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMillis(int64_t ms) {
  timespec pause = {static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  nanosleep(&pause, nullptr);
}

void ReadStatus(int status, const rusage& usage, RunResult& result) {
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.peakResidentKilobytes = usage.ru_maxrss;  // Linux counts it in kilobytes
}

// waitpid that also gives the child's resource usage.
pid_t WaitFor(pid_t pid, int& status, int options, rusage& usage) {
  return wait4(pid, &status, options, &usage);
}

// Whether a process of the group still runs; a zombie no longer writes.
bool GroupStillRuns(pid_t group) {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool runs = false;
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) continue;
    char state = 0;
    long parent = 0, pgrp = 0;
    if (std::sscanf(line.c_str() + nameEnd + 2, "%c %ld %ld", &state, &parent, &pgrp) != 3) continue;
    if (pgrp == group && state != 'Z' && state != 'X') {
      runs = true;
      break;
    }
  }
  closedir(proc);
  return runs;
}

// Longest wait for the members of a killed group to end.
constexpr int64_t kGroupEndMillis = 2000;

// Kills the child's whole process group and reaps the child. A member may be
// inside a write when the signal comes; the run is over only once none runs,
// so the caller never sees output that still grows.
void KillAndReap(pid_t pid, int& status, rusage& usage) {
  kill(-pid, SIGKILL);
  while (WaitFor(pid, status, 0, usage) < 0 && errno == EINTR) {
  }
  for (int64_t waited = 0; waited < kGroupEndMillis && GroupStillRuns(pid); ++waited) SleepMillis(1);
}

// How often RunOptions::keepRunning is asked.
constexpr int64_t kWatchMillis = 10;

// Whether the child must go now: its time is up or its watcher says so.
bool MustStop(int64_t deadline, const RunOptions& options, RunResult& result) {
  if (MonotonicMillis() >= deadline) {
    result.timedOut = true;
    return true;
  }
  if (options.keepRunning && !options.keepRunning()) {
    result.stopped = true;
    return true;
  }
  return false;
}

// Waits on a descriptor of the child, so its end is seen at once rather than
// at the next poll. False when the kernel offers no such descriptor.
bool WaitOnPidDescriptor(pid_t pid, int64_t deadline, const RunOptions& options, int& status,
                         rusage& usage, RunResult& result) {
#ifdef SYS_pidfd_open
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  const int64_t longest = options.keepRunning ? kWatchMillis : 60000;
  for (;;) {
    if (MustStop(deadline, options, result)) {
      KillAndReap(pid, status, usage);
      break;
    }
    const int64_t left = deadline - MonotonicMillis();
    pollfd ready = {fd, POLLIN, 0};
    const int rc = poll(&ready, 1, static_cast<int>(std::clamp<int64_t>(left, 0, longest)));
    if (rc < 0 && errno != EINTR) break;
    if (rc > 0) {
      while (WaitFor(pid, status, 0, usage) < 0 && errno == EINTR) {
      }
      break;
    }
  }
  close(fd);
  return true;
#else
  (void)pid, (void)deadline, (void)options, (void)status, (void)usage, (void)result;
  return false;
#endif
}

// Waits for the child, killing its whole process group once the deadline
// passes or the watcher asks for it.
void WaitForChild(pid_t pid, const RunOptions& options, RunResult& result) {
  int status = 0;
  rusage usage{};
  if (options.timeoutSeconds <= 0 && !options.keepRunning) {
    while (WaitFor(pid, status, 0, usage) < 0 && errno == EINTR) {
    }
    ReadStatus(status, usage, result);
    return;
  }
  const int64_t deadline = options.timeoutSeconds > 0
                               ? MonotonicMillis() + int64_t{options.timeoutSeconds} * 1000
                               : INT64_MAX;
  if (WaitOnPidDescriptor(pid, deadline, options, status, usage, result)) {
    ReadStatus(status, usage, result);
    return;
  }
  int64_t pause = 5;
  for (;;) {
    pid_t done = WaitFor(pid, status, WNOHANG, usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return;
    if (MustStop(deadline, options, result)) {
      KillAndReap(pid, status, usage);
      break;
    }
    SleepMillis(pause);
    if (pause < (options.keepRunning ? kWatchMillis : 100)) pause *= 2;
  }
  ReadStatus(status, usage, result);
}

}  // namespace

std::vector<std::string> SplitCommandWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string FillPlaceholders(std::string_view word, const std::map<char, std::string>& values) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 1 < word.size()) {
      char key = word[i + 1];
      if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
      auto found = values.find(key);
      if (found != values.end()) {
        out += found->second;
        ++i;
        continue;
      }
    }
    out += word[i];
  }
  return out;
}

std::vector<std::string> BuildCommandWords(std::string_view commandTemplate,
                                           const std::map<char, std::string>& values) {
  std::vector<std::string> words = SplitCommandWords(commandTemplate);
  for (std::string& word : words) word = FillPlaceholders(word, values);
  return words;
}

RunResult RunProgram(const std::vector<std::string>& words, const RunOptions& options) {
  RunResult result;
  if (words.empty() || words[0].empty()) {
    result.startError = kOsFileNotFound;
    return result;
  }
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!options.outputFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  std::string directory;
  if (!options.workingDirectory.empty()) {
    directory = ResolvePath(options.workingDirectory);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  }
  // Its own process group, so a hung archiver is killed with all it started;
  // default signal handling and an empty mask whatever we changed for ourselves.
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGPIPE, SIGXFSZ, SIGCHLD}) sigaddset(&defaults, s);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    result.startError = OsErrorFromErrno(rc);
    return result;
  }
  WaitForChild(pid, options, result);
  return result;
}

}  // namespace platform
