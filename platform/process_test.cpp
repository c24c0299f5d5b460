/*
 * Tests that a command template splits into words and fills its placeholders inside each word, and
 * that RunProgram passes each word as one argument. They also cover running the child in its own
 * directory with empty stdin, reporting exit code, signal and start failure, time limits and
 * watcher stops, and sending output to a file. Each test that writes files works in a
 * ScratchDirForTests, removed with its content when the test ends.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"
#include "tests/support/test_files.h"

namespace platform {
namespace {

TEST(CommandWords, SplitAtBlanksWithQuotedGroups) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"zip -j -q %A %F", {"zip", "-j", "-q", "%A", "%F"}},
      {"  lha   e  ", {"lha", "e"}},
      {"prog \"two words\" x\"y z\"", {"prog", "two words", "xy z"}},
      {"prog \"\"", {"prog", ""}},
      {"", {}},
  };
  // Leading, trailing and repeated blanks give no empty words. A quoted part joins the text before
  // it, so x"y z" becomes xy z. A bare "" gives an empty word, and an empty text gives no words at
  // all.
  for (const Case& c : cases) EXPECT_EQ(SplitCommandWords(c.text), c.words) << c.text;
}

TEST(CommandWords, PlaceholdersAreFilledInsideTheirWord) {
  std::map<char, std::string> values = {{'A', "/out/a b;c.zip"}, {'F', "@list"}, {'P', "."}};
  struct Case {
    const char* word;
    const char* filled;
  } cases[] = {
      {"%A", "/out/a b;c.zip"}, {"%a", "/out/a b;c.zip"}, {"-d%p", "-d."},
      {"#%P", "#."},            {"%X", "%X"},             {"100%", "100%"},
      {"%%F", "%@list"},        {"%F%A", "@list/out/a b;c.zip"},
  };
  // %a fills like %A because the key is looked up upper case, and %X has no value so it stays. A
  // final % stays too. In %%F the first % is followed by '%' and kept, and the second starts %F,
  // giving %@list.
  for (const Case& c : cases) EXPECT_EQ(FillPlaceholders(c.word, values), c.filled) << c.word;

  // Values go in after the split, so the path with its blank and ';' stays a single word.
  EXPECT_EQ(BuildCommandWords("unzip -o %A -d %P", values),
            (std::vector<std::string>{"unzip", "-o", "/out/a b;c.zip", "-d", "."}));
}

TEST(RunProgram, NameWithBlanksAndSemicolonArrivesAsOneArgument) {
  ScratchDirForTests dir;
  std::string hostile = "my file; rm -rf victim $(touch hacked) \"q\".pkt";
  ASSERT_EQ(WriteWholeFile(dir / "victim", "still here"), 0);
  std::vector<std::string> words = BuildCommandWords(
      "python3 -c \"import sys; open(sys.argv[1], 'w').write('|'.join(sys.argv[2:]))\" %F %A",
      {{'F', dir / "argv.txt"}, {'A', hostile}});
  // The inline program writes every argument after the first, joined by '|', into argv.txt. A file
  // equal to the whole name shows it arrived as one argument. An intact victim and no hacked file
  // show that nothing ran the ';' or '$(...)' parts.
  RunResult result = RunProgram(words, {dir.Path(), 0});
  ASSERT_EQ(result.startError, 0);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(testfiles::FileText(dir / "argv.txt"), hostile);
  EXPECT_TRUE(PathExists(dir / "victim"));
  EXPECT_FALSE(PathExists(dir / "hacked"));
}

TEST(RunProgram, WorkingDirectoryIsTheChildsOnlyAndStdinIsEmpty) {
  ScratchDirForTests dir;
  ASSERT_EQ(MakeDirectory(dir / "work"), 0);
  std::string before = CurrentDirectory();
  // The directory is given as WORK but was made as work. The expected getcwd shows the child runs
  // in the existing lower-case one. Reading stdin returns '' at once since it is /dev/null.
  RunResult result = RunProgram(
      {"python3", "-c",
       "import os, sys; open('seen.txt', 'w').write(os.getcwd() + '|' + repr(sys.stdin.read()))"},
      {dir / "WORK", 0});
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(testfiles::FileText(dir / "work/seen.txt"), dir / "work" + "|''");
  // Only the child changes directory; ours is the same after the run.
  EXPECT_EQ(CurrentDirectory(), before);
}

TEST(RunProgram, ReportsExitCodeSignalAndStartFailure) {
  RunResult exited = RunProgram({"python3", "-c", "import sys; sys.exit(3)"});
  EXPECT_EQ(exited.startError, 0);
  EXPECT_EQ(exited.exitCode, 3);
  EXPECT_EQ(exited.signal, 0);
  EXPECT_FALSE(exited.Succeeded());

  RunResult killed =
      RunProgram({"python3", "-c", "import os, signal; os.kill(os.getpid(), signal.SIGTERM)"});
  EXPECT_EQ(killed.signal, SIGTERM);
  EXPECT_FALSE(killed.timedOut);
  EXPECT_FALSE(killed.Succeeded());

  // A program not in PATH, an empty word list and a missing working directory all come back as a
  // start failure with kOsFileNotFound, not as an exit code.
  EXPECT_EQ(RunProgram({"no-such-archiver-tavrix"}).startError, kOsFileNotFound);
  EXPECT_EQ(RunProgram({}).startError, kOsFileNotFound);
  EXPECT_EQ(RunProgram({"true"}, {"/no/such/dir", 0}).startError, kOsFileNotFound);
  EXPECT_TRUE(RunProgram({"true"}).Succeeded());

  // With a time limit the child is awaited differently; its status must come through the same.
  RunResult limited = RunProgram({"python3", "-c", "import sys; sys.exit(4)"}, {"", 30});
  EXPECT_EQ(limited.exitCode, 4);
  EXPECT_FALSE(limited.timedOut);
}

TEST(RunProgram, OutputIntoAFileAndPeakMemoryOfTheChild) {
  ScratchDirForTests dir;
  // The file holds text beforehand, so the exact expected content proves it is truncated before
  // the child writes.
  ASSERT_EQ(WriteWholeFile(dir / "out.txt", "old content that must go away"), 0);
  RunOptions options;
  options.outputFile = dir / "out.txt";
  // About 64 MB touched by the child, far beyond what python itself needs.
  RunResult result = RunProgram(
      {"python3", "-c", "import sys; b = b'x' * (64 << 20); print('out', flush=True); print('err', file=sys.stderr)"},
      options);
  EXPECT_TRUE(result.Succeeded());
  // Both streams land in the one file. The flush keeps out before err, since the child's stdout to
  // a file is buffered.
  EXPECT_EQ(testfiles::FileText(dir / "out.txt"), "out\nerr\n");
  // 64 MB is 65,536 kB, the lower bound. The upper bound of 1,048,576 kB would fail for a count in
  // bytes.
  EXPECT_GT(result.peakResidentKilobytes, 64 * 1024);
  EXPECT_LT(result.peakResidentKilobytes, 1024 * 1024);
}

// A program that writes without end is stopped once its output passes a
// bound, with everything it started, long before any time limit.
TEST(RunProgram, AWatcherStopsAProgramWhoseOutputGrowsPastItsBound) {
  ScratchDirForTests dir;
  const std::string out = dir / "zeros";
  RunOptions options{dir.Path(), 600};
  // Each look reads the size of zeros. Past 1 MiB the watcher returns false and the child's
  // process group is killed, which holds cat as well as sh.
  options.keepRunning = [&] { return FileSize(out) <= 1024 * 1024; };
  RunResult result = RunProgram({"sh", "-c", "cat /dev/zero > zeros"}, options);
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.timedOut);
  // The watcher's stop shows as stopped with SIGKILL, not as a time-out, since the 600 s limit is
  // far off.
  EXPECT_EQ(result.signal, SIGKILL);
  const int64_t written = FileSize(out);
  EXPECT_GT(written, 1024 * 1024);
  // Written in the few milliseconds between two looks, then no more.
  usleep(100000);
  // The size is still the same 100 ms later, so cat, started by sh, was killed along with it.
  EXPECT_EQ(FileSize(out), written);

  // A watcher that stays content changes nothing.
  options.keepRunning = [] { return true; };
  // The same options, with their 600 s limit and working directory, are reused with a watcher that
  // always agrees.
  EXPECT_TRUE(RunProgram({"true"}, options).Succeeded());
}

TEST(RunProgram, TimeLimitKillsAHungProgram) {
  // sleep 30 under a 1 s limit is killed with SIGKILL and marked timedOut.
  RunResult result = RunProgram({"sleep", "30"}, {"", 1});
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.signal, SIGKILL);
  EXPECT_FALSE(result.Succeeded());
}

TEST(Environment, VariablesAndExecutablePath) {
  EXPECT_TRUE(SetEnvironmentVariable("TAVRIX_TEST_VAR", "a b"));
  EXPECT_EQ(GetEnvironmentVariable("TAVRIX_TEST_VAR"), "a b");
  // A spawned program sees our environment.
  RunResult seen =
      RunProgram({"python3", "-c", "import os, sys; sys.exit(os.environ['TAVRIX_TEST_VAR'] == 'a b')"});
  // sys.exit(True) exits with 1, so exit code 1 means the child saw the value "a b".
  EXPECT_EQ(seen.exitCode, 1);
  EXPECT_TRUE(UnsetEnvironmentVariable("TAVRIX_TEST_VAR"));
  EXPECT_EQ(GetEnvironmentVariable("TAVRIX_TEST_VAR"), "");
  // A name holding '=' is refused.
  EXPECT_FALSE(SetEnvironmentVariable("BAD=NAME", "x"));

  std::string self = ExecutablePath();
  ASSERT_FALSE(self.empty());
  // The part after the last '/' is the test program's own file name, platform_tests.
  EXPECT_EQ(self.substr(self.find_last_of('/') + 1), "platform_tests");
}

}  // namespace
}  // namespace platform
