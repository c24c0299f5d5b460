// Batch runs of the configuration program txrcfg2 on a home directory of its
// own: the statistics lists, the reset of the counters in the stores, the
// export to a bulletin board and the rebuild of the compiled stores.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "tests/support/arcmail_home.h"

namespace {

namespace fs = std::filesystem;
using arcmail_home::ReadText;
using arcmail_home::Shell;
using arcmail_home::WriteText;

// The result of one batch run; exitCode stays -1 until a run fills it.
struct CfgRun {
  int exitCode = -1;
  std::string out, err;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A 16-bit value as two bytes, low byte first: W(0x200) gives 0x00, 0x02.
std::string W(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// A string with its length in one leading byte, so it holds at most 255 characters. P("FIDO.GER")
// is 9 bytes: 8, then the name.
std::string P(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

class Configurator : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two draws of random_device name a root for each test, and TearDown removes it whole.
    root_ = fs::temp_directory_path() / ("txrcfg_" + std::to_string(rd()) + std::to_string(rd()));
    bin_ = root_ / "bin";
    home_ = root_ / "home";
    fs::create_directories(bin_);
    fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / "txrcfg2", bin_ / "txrcfg2");
    // The program runs from its copy in bin, with txrlng.cfg beside it.
    fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg", bin_ / "txrlng.cfg");
    fs::create_directories(home_ / "work");
    fs::create_directories(home_ / "netmail");
    fs::create_directories(home_ / "bbs");
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    // Links in groups a and b, with flows 12 and 3, serve the group filter and the counter reset.
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\ngroup=a\nflow=12\n"
              "[2:240/6]\nsysop=Stille Post\nuseaka=2:240/100\ngroup=b\nflow=3\n");
    WriteText(home_ / "txrarea.ini", Areas(""));
    // The mailbox section points at bbs for the MAILBOX export; each path gets a trailing slash.
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + (home_ / "work").string() +
                  "\n[MAILBOX]\nMailbox=REMOTE_ACCESS\nMailBoxPath=" + (home_ / "bbs").string() +
                  "/\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" + (home_ / "netmail").string() + "/\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Two echo areas of the groups A and B with their counters, and more.
  std::string Areas(const std::string& more) const {
    // Flow and Todayflow are the counters that RESETSTAT must clear. more is appended after the
    // second section, so a section in it becomes a third area.
    return "[FIDO.GER]\nNr=3\nPath=" + (home_ / "fidoger").string() +
           "\nBasetyp=J\nGroup=A\nTyp=E\nMainaka=2:240/100\nFlow=30\nTodayflow=4\nOrigin=Testsystem\n"
           "[OTHER.ECHO]\nNr=4\nPath=" + (home_ / "other").string() +
           "\nBasetyp=J\nGroup=B\nTyp=E\nMainaka=2:240/100\nFlow=7\nTodayflow=1\n" + more;
  }

  CfgRun Txrcfg2(const std::string& args) {
    // Paths are put in single quotes, but args goes in unquoted, so a test quotes anything the
    // shell must not expand, as with '?' below.
    std::string cmd = "cd '" + root_.string() + "' && TAVRIX='" + home_.string() + "'";
    cmd += " LD_LIBRARY_PATH='" + std::string(TAVRIX_BINARY_DIR) + "'";
    cmd += " ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0";
    // stdin from /dev/null gives the program no terminal. Both outputs go to files in the root and
    // are read back.
    cmd += " '" + (bin_ / "txrcfg2").string() + "' " + args + " >out.txt 2>err.txt </dev/null";
    CfgRun run;
    run.exitCode = Shell(cmd);
    run.out = ReadText(root_ / "out.txt");
    run.err = ReadText(root_ / "err.txt");
    return run;
  }

  fs::path root_, bin_, home_;
};

TEST_F(Configurator, StatWritesTheAreasOfTheChosenGroupsIntoTheChosenFile) {
  const CfgRun run = Txrcfg2("stat -group:A -file:" + (root_ / "echo.lst").string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string list = ReadText(root_ / "echo.lst");
  EXPECT_TRUE(Contains(list, "Echomail-Statistik")) << list;
  EXPECT_TRUE(Contains(list, "FIDO.GER")) << list;
  EXPECT_FALSE(Contains(list, "OTHER.ECHO")) << list;
  const std::string log = ReadText(home_ / "TAVRIX.LOG");
  // The log runs the arguments together without spaces.
  EXPECT_TRUE(Contains(log, "Command Line Parameter: stat-group:A-file:")) << log;
}

TEST_F(Configurator, StatWithoutSwitchesListsEveryAreaInTheHomeDirectory) {
  // The upper-case command runs as the lower-case one above does; without -file the list goes to
  // areastat.lst in the home.
  ASSERT_EQ(Txrcfg2("STAT").exitCode, 0);
  const std::string list = ReadText(home_ / "areastat.lst");
  EXPECT_TRUE(Contains(list, "FIDO.GER") && Contains(list, "OTHER.ECHO")) << list;
}

TEST_F(Configurator, LinkStatTakesOnlyTheFirstGroupLetter) {
  // Only the a of abc counts. Hans Muster is in group a and is listed; Stille Post is in b and is
  // not, though b is in the switch too.
  ASSERT_EQ(Txrcfg2("LINKSTAT -group:abc -file:" + (root_ / "links.lst").string()).exitCode, 0);
  const std::string list = ReadText(root_ / "links.lst");
  EXPECT_TRUE(Contains(list, "Link-EchoMail-Statistik")) << list;
  EXPECT_TRUE(Contains(list, "Hans Muster")) << list;
  EXPECT_FALSE(Contains(list, "Stille Post")) << list;
}

TEST_F(Configurator, ResetStatClearsTheCountersInTheTextAndCompiledStores) {
  ASSERT_EQ(Txrcfg2("RESETSTAT").exitCode, 0);
  const std::string areas = ReadText(home_ / "txrarea.ini");
  EXPECT_FALSE(Contains(areas, "Flow=30")) << areas;
  // Counters are written back as 0, not removed.
  EXPECT_TRUE(Contains(areas, "Flow=0")) << areas;
  EXPECT_FALSE(Contains(areas, "Todayflow=4")) << areas;
  const std::string links = ReadText(home_ / "txrlink.ini");
  EXPECT_TRUE(Contains(links, "Hans Muster")) << links;
  EXPECT_FALSE(Contains(links, "flow=12")) << links;
  // The statistics read from the compiled stores afterwards are zero too.
  ASSERT_EQ(Txrcfg2("STAT -file:" + (root_ / "after.lst").string()).exitCode, 0);
  const std::string list = ReadText(root_ / "after.lst");
  // The FIDO.GER row pads the name with 33 blanks up to the counter column, so only a counter of 0
  // in that exact place matches.
  EXPECT_TRUE(Contains(list, "FIDO.GER" + std::string(33, ' ') + "0 |")) << list;
}

TEST_F(Configurator, MailboxWritesTheRemoteAccessAreaFile) {
  // A zero-filled config.ra of 6331 bytes gets 0x200 in its first two bytes and the
  // length-prefixed bbs path at offset 1056.
  std::string config(6331, '\0');
  config.replace(0, 2, W(0x200));
  // P of the path plus "/" is two bytes longer than the path, which is the length replace takes
  // out, so the file keeps its 6331 bytes.
  config.replace(1056, (home_ / "bbs").string().size() + 2, P((home_ / "bbs").string() + "/"));
  WriteText(home_ / "bbs" / "config.ra", config);
  WriteText(home_ / "bbs" / "messages.ra", "");
  const CfgRun run = Txrcfg2("MAILBOX");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string ra = ReadText(home_ / "bbs" / "messages.ra");
  // Four records of 224 bytes. The two areas are the third and fourth records, each with its
  // length-prefixed name at offset 4.
  ASSERT_EQ(ra.size(), 4 * 224u) << run.out << run.err;
  EXPECT_EQ(ra.substr(2 * 224 + 4, 9), P("FIDO.GER"));
  EXPECT_EQ(ra.substr(3 * 224 + 4, 11), P("OTHER.ECHO"));
  EXPECT_TRUE(Contains(run.out, "Mailbox Export beendet")) << run.out;
}

TEST_F(Configurator, CompileRebuildsACompiledStoreThatLooksCurrent) {
  // Any command that reads the stores compiles the missing ones.
  const std::string stat = "STAT -file:" + (root_ / "areas.lst").string();
  ASSERT_EQ(Txrcfg2(stat).exitCode, 0);
  // The compiled store from this first run is kept to compare with the store after the second run.
  const std::string compiled = ReadText(home_ / "txrarea.txr");
  ASSERT_FALSE(compiled.empty());
  // The text store gains an area but stays older than its compiled form, so
  // only COMPILE takes it in.
  WriteText(home_ / "txrarea.ini", Areas("[NEU.ECHO]\nNr=5\nBasetyp=J\nPath=/x/neu\nGroup=A\nTyp=E\n"));
  // WriteText left txrarea.ini newer than txrarea.txr. Setting its time an hour before the
  // compiled store's is what keeps STAT from rebuilding.
  fs::last_write_time(home_ / "txrarea.ini", fs::last_write_time(home_ / "txrarea.txr") - std::chrono::hours(1));
  ASSERT_EQ(Txrcfg2(stat).exitCode, 0);
  EXPECT_EQ(ReadText(home_ / "txrarea.txr"), compiled);
  // The check finds that this home has no outbound and no area for bad
  // messages, which does not keep the stores from being compiled.
  const CfgRun compile = Txrcfg2("compile");
  EXPECT_EQ(compile.exitCode, 8);
  EXPECT_TRUE(Contains(compile.err, "COMPILE: 2 Fehler")) << compile.err;
  // COMPILE takes in the new area whatever the file times are.
  EXPECT_TRUE(Contains(ReadText(home_ / "txrarea.txr"), "NEU.ECHO"));
}

TEST_F(Configurator, HelpTouchesNoFileAndNoWordWithoutTerminalSaysWhatItNeeds) {
  // Without tavrix.ini, help still answers, and it must create neither the log nor a compiled
  // store.
  fs::remove(home_ / "tavrix.ini");
  // The question mark is quoted, so the shell passes it as it is instead of matching one-letter
  // file names.
  const CfgRun help = Txrcfg2("'?'");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(Contains(help.out, "RESETSTAT")) << help.out;
  EXPECT_FALSE(fs::exists(home_ / "TAVRIX.LOG"));
  EXPECT_FALSE(fs::exists(home_ / "txrarea.txr"));
  // With no argument the program goes into window mode, which has no terminal with stdin from
  // /dev/null. The message is matched as UTF-8 bytes.
  const CfgRun none = Txrcfg2("");
  EXPECT_NE(none.exitCode, 0);
  EXPECT_TRUE(Contains(none.err, "txrcfg2: der men\xC3\xBCgef\xC3\xBChrte Modus braucht ein Terminal")) << none.err;
  EXPECT_FALSE(fs::exists(home_ / "TAVRIX.LOG"));
}

}  // namespace
