/*
 * Tests the console, abort flag and keyboard functions in forked children, so redirected stdin and
 * stdout, signal handlers and terminal modes never touch the test runner; each child reports
 * through its exit code or a pipe. Console output is compared once through a pipe and once through
 * a pseudo terminal, where the cursor sequence must appear.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <gtest/gtest.h>

#include "platform/abort_flag.h"
#include "platform/keyboard.h"

namespace platform {
namespace {

// Runs `body` in a child process and returns its wait status.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  // _exit skips the runner's exit handlers; the body's return value becomes the exit code.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string ReadAll(int fd) {
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  return out;
}

TEST(Ansi, SequencesForPcAttributesAndPositions) {
  struct Case {
    uint8_t attribute;
    const char* sequence;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},  // light grey on black
      {0x71, "\x1b[0;34;47m"},  // blue on light grey
      {0x0F, "\x1b[0;97;40m"},  // white
      {0x0C, "\x1b[0;91;40m"},  // light red
      {0x0A, "\x1b[0;92;40m"},  // light green
      {0x0E, "\x1b[0;93;40m"},  // yellow
      {0x08, "\x1b[0;90;40m"},  // dark grey
      {0x1F, "\x1b[0;97;44m"},  // white on blue
  };
  // Worked: 0x71 has foreground 1 and background 7; kAnsiColour[1] is 4, giving 34, and
  // kAnsiColour[7] is 7, giving 47. 0x0C has foreground 12, at least 8, so 90 + kAnsiColour[4]
  // gives 91.
  for (const Case& c : cases) EXPECT_EQ(AnsiTextAttribute(c.attribute), c.sequence) << int(c.attribute);
  EXPECT_EQ(AnsiGotoXY(20, 4), "\x1b[4;20H");
  EXPECT_EQ(AnsiScrollRegion(15, 24), "\x1b[15;24r");
  EXPECT_EQ(AnsiResetScrollRegion(), "\x1b[r");
  EXPECT_EQ(AnsiClearToEndOfLine(), "\x1b[K");
}

// What a child writes through the console functions to a given stdout.
std::string ConsoleOutputTo(int readEnd, int writeEnd) {
  int status = InChild([&] {
    dup2(writeEnd, STDOUT_FILENO);
    ConsoleControl(AnsiGotoXY(1, 2));
    ConsoleWrite("\x84\x1b!");
    ConsoleWriteLine("\r");
    // A long line goes over in runs: umlauts and a control byte amid them.
    ConsoleWriteLine("  - export Echomail von: J\x94rg M\x81ller\x7F\tGr\x94\xE1" "e");
    ConsoleFlush();
    // The exit code, 0 or 1, tells the parent whether the child saw a terminal; it becomes the
    // first character of the result.
    return StdoutIsTerminal() ? 1 : 0;
  });
  // The parent closes its copy of the write end, else ReadAll would never see the end of the
  // output.
  close(writeEnd);
  std::string out = ReadAll(readEnd);
  close(readEnd);
  return std::to_string(WEXITSTATUS(status)) + out;
}

TEST(Console, SequencesOnlyOnATerminal) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // Through the pipe no cursor sequence appears, and the ESC, CR and DEL bytes come out as '?'.
  EXPECT_EQ(ConsoleOutputTo(pipeEnds[0], pipeEnds[1]),
            "0\xC3\xA4?!?\n  - export Echomail von: J\xC3\xB6rg M\xC3\xBCller?\tGr\xC3\xB6\xC3\x9F" "e\n");

  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct termios settings;
  ASSERT_EQ(tcgetattr(slave, &settings), 0);
  // Raw mode keeps the terminal from turning each line end into a CR and LF, so both results end
  // alike.
  cfmakeraw(&settings);  // no output translation
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
  // The master reads until every slave descriptor is closed (then EIO ends ReadAll).
  EXPECT_EQ(ConsoleOutputTo(master, slave),
            "1\x1b[2;1H\xC3\xA4?!?\n  - export Echomail von: J\xC3\xB6rg M\xC3\xBCller?\tGr\xC3\xB6\xC3\x9F" "e\n");
}

TEST(AbortFlag, SigintAndSigtermSetIt) {
  int status = InChild([] {
    InstallAbortSignalHandlers();
    if (AbortRequested()) return 1;
    raise(SIGTERM);
    if (!AbortRequested()) return 2;
    ClearAbort();
    if (AbortRequested()) return 3;
    raise(SIGINT);
    if (!AbortRequested()) return 4;
    ClearAbort();
    RequestAbort();
    return AbortRequested() ? 0 : 5;
  });
  EXPECT_TRUE(ExitedWith(status, 0)) << status;
}

TEST(Keyboard, NoRawModeWithoutATerminal) {
  int status = InChild([] {
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
    // With /dev/null as stdin raw mode cannot be enabled and no key can be polled; both must
    // report false.
    return !EnableRawKeyboard() && !PollEscapeKey() ? 0 : 1;
  });
  EXPECT_TRUE(ExitedWith(status, 0)) << status;
}

// A child reading a pseudo terminal as its keyboard.
class KeyboardChild {
 public:
  explicit KeyboardChild(const std::function<int()>& body) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0 || pipe(ready_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(slave_, STDIN_FILENO);
      close(ready_[0]);
      // The parent learns through the pipe whether raw mode took before the body runs.
      char ok = EnableRawKeyboard() ? 'R' : 'N';
      if (write(ready_[1], &ok, 1) != 1) _exit(9);
      exit(body());  // exit, not _exit: the restore at exit is under test
    }
    // With the write end closed here, IsRaw's read returns 0 rather than blocking if the child
    // ends without writing.
    close(ready_[1]);
  }
  ~KeyboardChild() {
    close(master_);
    close(slave_);
  }
  bool IsRaw() {
    char ok = 0;
    // Blocks until the child has enabled raw mode or failed, so later checks see the child's
    // settings; if openpty or pipe failed, pid_ is -1 and this is false.
    bool raw = pid_ > 0 && read(ready_[0], &ok, 1) == 1 && ok == 'R';
    close(ready_[0]);
    return raw;
  }
  void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), (ssize_t)keys.size()); }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return status;
  }
  bool TerminalIsCanonical() {
    struct termios settings;
    // The settings belong to the terminal, so the parent sees through its slave descriptor what
    // the child set.
    return tcgetattr(slave_, &settings) == 0 && (settings.c_lflag & ICANON) && (settings.c_lflag & ECHO);
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1, slave_ = -1;
  int ready_[2] = {-1, -1};
};

TEST(Keyboard, EscSetsTheAbortFlagAndTheTerminalIsRestored) {
  KeyboardChild child([] {
    timespec pause = {0, 10 * 1000 * 1000};
    // 1000 polls 10 ms apart give the typed keys about ten seconds; exit code 1 means a timeout, 2
    // an Escape that did not set the abort flag.
    for (int i = 0; i < 1000; ++i) {  // until the keys arrive
      if (PollEscapeKey()) return AbortRequested() ? 0 : 2;
      nanosleep(&pause, nullptr);
    }
    return 1;
  });
  ASSERT_TRUE(child.IsRaw());
  EXPECT_FALSE(child.TerminalIsCanonical());
  child.Type("ab\x1b");
  EXPECT_TRUE(ExitedWith(child.Wait(), 0));
  EXPECT_TRUE(child.TerminalIsCanonical());  // restored at exit
}

TEST(Keyboard, TerminalIsRestoredWhenASignalEndsTheProgram) {
  KeyboardChild child([] {
    raise(SIGTERM);
    return 0;
  });
  ASSERT_TRUE(child.IsRaw());
  int status = child.Wait();
  // The child must die by SIGTERM itself, not exit, and still leave canonical mode with echo
  // behind.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(child.TerminalIsCanonical());
}

}  // namespace
}  // namespace platform
