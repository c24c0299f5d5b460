// The manual followed as written, as root on a machine: chapter 3 sets up
// a node whose cron run as the node's user tosses what the hub sent; the
// leaf node of chapter 4, built from its files in doc/examples/leaf, has
// binkd and Tavrix share inbound and outbound: a hub (a binkd of the test's
// own) holds a packet with an echomail for the leaf; the leaf's binkd, run
// as the node's user with the documented binkd.cfg, polls it over loopback,
// and txr2 with the documented configuration tosses what binkd received
// into the JAM area. Only the directories, the user's name, the hub's host
// and the port are changed.
#include <unistd.h>

#include <csignal>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "tests/support/binkd_pair.h"
#include "tests/support/free_port.h"
#include "tests/support/packet_maker.h"
#include "tests/support/peer_required.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

const TNodeAddr kLeaf{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 1, 0};

// Every occurrence of `from` in `text` replaced by `to`.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The part of `text` from the line that starts with `heading` to the next
// heading of that level or above ("### 3.1" ends at "### 3.2" or "## 4.").
std::string Section(const std::string& text, const std::string& heading) {
  const size_t start = text.find("\n" + heading);
  if (start == std::string::npos) return "";
  const std::string level = heading.substr(0, heading.find(' ') + 1);
  size_t end = text.find("\n" + level, start + 1);
  const size_t upper = text.find("\n" + level.substr(1), start + 1);
  if (level.size() > 2 && upper < end) end = upper;
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The code blocks of a part of the manual: lines indented by four blanks or
// more (blank lines within), the indentation of the first line taken off.
std::vector<std::string> CodeBlocks(const std::string& part) {
  std::vector<std::string> blocks;
  std::istringstream in(part);
  std::string block, indent;
  bool previousBlank = true;
  for (std::string line; std::getline(in, line);) {
    const size_t text = line.find_first_not_of(' ');
    if (text == std::string::npos) {
      if (!block.empty()) block += "\n";
      previousBlank = true;
      continue;
    }
    const bool code = text >= 4 && (!block.empty() || previousBlank) && line.substr(0, text) >= indent;
    if (code && block.empty()) indent = line.substr(0, text);
    if (code && line.starts_with(indent)) {
      block += line.substr(indent.size()) + "\n";
    } else if (!block.empty()) {
      blocks.push_back(block.substr(0, block.find_last_not_of('\n') + 1) + "\n");
      block.clear();
      indent.clear();
    }
    previousBlank = false;
  }
  if (!block.empty()) blocks.push_back(block.substr(0, block.find_last_not_of('\n') + 1) + "\n");
  return blocks;
}

class BinkdLeaf : public ProgramHome {
 protected:
  BinkdLeaf() : ProgramHome("txrleaf"), user_("txrf" + std::to_string(getpid() % 1000000)) {}

  void TearDown() override {
    // The user the manual's first line created, and nothing else.
    if (userCreated_) Shell("userdel " + user_ + " 2>/dev/null");
    ProgramHome::TearDown();
  }

  // Text of the manual with the system's directories moved under the root
  // and the node's user renamed.
  std::string Moved(std::string text) const {
    text = Replace(text, "/var/spool/binkd", (root_ / "spool").string());
    text = Replace(text, "/var/log/binkd", (root_ / "log").string());
    text = Replace(text, "/var/lib/tavrix", home_.string());
    return std::regex_replace(text, std::regex("\\bfido\\b"), user_);
  }

  // A documented file, moved.
  std::string Documented(const std::string& name, int port) {
    std::string text = Moved(ReadText(fs::path(TAVRIX_SOURCE_DIR) / "doc/examples/leaf" / name));
    return Replace(text, "hub.example.org:24554", "127.0.0.1:" + std::to_string(port));
  }

  // Runs the commands as root with bash, as a root shell on Debian does,
  // with the programs on the PATH as `make install` puts them; the exit code.
  int AsRoot(const std::string& commands) {
    for (const char* program : {"txr2", "txrcfg2"})
      if (!fs::exists(bin_ / program)) fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / program, bin_ / program);
    WriteText(root_ / "step.sh", commands);
    return Shell("cd / && env -i PATH='" + bin_.string() + ":/usr/sbin:/usr/bin:/sbin:/bin' LD_LIBRARY_PATH='" +
                 TAVRIX_BINARY_DIR + "' ASAN_OPTIONS=detect_leaks=0 bash -e '" + (root_ / "step.sh").string() +
                 "' >'" + (root_ / "out.txt").string() + "' 2>'" + (root_ / "err.txt").string() + "'");
  }

  // Step 3.1 of the manual: the node's user and its directories.
  void ManualDirectories() {
    const std::vector<std::string> blocks = CodeBlocks(Section(ReadText(kManual), "### 3.1"));
    ASSERT_FALSE(blocks.empty());
    userCreated_ = Shell("id " + user_ + " >/dev/null 2>&1") != 0;
    ASSERT_EQ(AsRoot(Moved(blocks.front())), 0) << Moved(blocks.front()) << Err();
  }

  // A command line run as the node's user, as its cron starts it: in "/",
  // with nothing in the environment but what the cron file sets.
  int AsUsersCron(const std::string& command) {
    return Shell("cd / && env -i SHELL=/bin/sh PATH='" + bin_.string() + ":/usr/sbin:/usr/bin:/bin' TAVRIX='" + home_.string() +
                 "' LD_LIBRARY_PATH='" + TAVRIX_BINARY_DIR + "' ASAN_OPTIONS=detect_leaks=0 /usr/sbin/runuser -u " +
                 user_ + " -- /bin/sh -c '" + command + "' >'" + (root_ / "out.txt").string() + "' 2>'" +
                 (root_ / "err.txt").string() + "'");
  }

  // The subjects of the JAM base at `path`.
  static std::set<std::string> Subjects(const std::string& path) {
    std::set<std::string> subjects;
    auto jam = OpenMsgBase(MsgBaseType::Jam, path, 0);
    if (!jam) return subjects;
    for (jam->SeekMsg(jam->LowMsgNum()); jam->Found(); jam->SeekNext()) {
      TMemMsg msg;
      if (jam->ReadMsg(&msg) == 0) subjects.insert(msg.GetSubject());
    }
    CloseMsgBase(jam);
    return subjects;
  }

  const fs::path kManual = fs::path(TAVRIX_SOURCE_DIR) / "doc/manual.md";
  std::string user_;
  bool userCreated_ = false;
};

// Chapter 3 word for word, as root on a machine: the directories and the
// user, the files of 3.2 to 3.6, the checks of 3.7 as that user, and cron's
// run as that user tosses the hub's echomail. A program started as root in
// the user's home is refused with advice that leads there.
TEST_F(BinkdLeaf, ChapterThreeAsWrittenGivesANodeThatTossesFromCron) {
  TAVRIX_REQUIRE_PEER(geteuid() == 0, "a run as root");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip"), "zip");
  fs::remove_all(home_);
  ManualDirectories();
  const std::string manual = ReadText(kManual);
  const std::pair<const char*, const char*> files[] = {{"### 3.2", "tavrix.ini"},
                                                       {"### 3.3", "txrlink.ini"},
                                                       {"### 3.4", "txrarea.ini"},
                                                       {"### 3.5", "txrroute.cfg"},
                                                       {"### 3.6", "txrzip.ini"}};
  for (const auto& [heading, file] : files) {
    const std::vector<std::string> blocks = CodeBlocks(Section(manual, heading));
    ASSERT_FALSE(blocks.empty()) << heading;
    WriteText(home_ / file, Moved(blocks.front()));
  }

  // Started as root, a program names the user to run it as.
  EXPECT_EQ(AsRoot("TAVRIX=" + home_.string() + " txr2 TOSS\n"), 8);
  EXPECT_TRUE(Has(Err(), "Abhilfe: die Programme als Benutzer " + user_ + " starten (runuser -u " + user_ + " --"))
      << Err();

  const std::vector<std::string> check = CodeBlocks(Section(manual, "### 3.7"));
  ASSERT_FALSE(check.empty());
  ASSERT_EQ(AsRoot(Moved(check.front())), 0) << Moved(check.front()) << Out() << Err();
  EXPECT_TRUE(Has(Out() + Err(), "COMPILE: 0 Fehler")) << Out() << Err();

  // The hub's echomail, where binkd run as the user leaves it.
  packet_maker::Message echo;
  echo.area = "TAVRIX.GER";
  echo.orig = {2, 240, 5, 0};
  echo.dest = kLeaf;
  echo.from = "Hans Muster";
  echo.subject = "Willkommen";
  echo.msgid = "2:240/5 12345678";
  echo.seenby = {"240/5"};
  echo.path = {"240/5"};
  const fs::path packet = root_ / "spool/inbound/0000ab01.pkt";
  ASSERT_TRUE(packet_maker::WritePacket(packet.string(), packet_maker::MakePacket({2, 240, 5, 0}, kLeaf, "PKTPW", {echo})));
  ASSERT_EQ(Shell("chown " + user_ + ": '" + packet.string() + "'"), 0);

  // The cron line of doc/examples/tavrix.cron, with tavrix-run beside the programs.
  fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "doc/examples/tavrix-run", bin_ / "tavrix-run");
  const std::string cron = ReadText(fs::path(TAVRIX_SOURCE_DIR) / "doc/examples/tavrix.cron");
  std::smatch line;
  ASSERT_TRUE(std::regex_search(cron, line, std::regex("\\n\\*/5 \\* \\* \\* \\*  fido  ([^\\n]+)\\n"))) << cron;
  EXPECT_EQ(AsUsersCron(line[1].str()), 0) << Out() << Err();
  EXPECT_EQ(Subjects((home_ / "msgbase/tavrix").string()), (std::set<std::string>{"Willkommen"})) << Log();
  EXPECT_FALSE(fs::exists(packet));
  EXPECT_FALSE(Has(Log(), "ERROR")) << Log();

  // A home handed to root shuts the user's cron out; the advice it is given
  // hands the home back, and the next cron run runs.
  ASSERT_EQ(chown(home_.c_str(), 0, 0), 0);
  EXPECT_EQ(AsUsersCron("txr2 TOSS"), 8) << Err();
  const std::string mend = "chown -R " + user_ + ": " + home_.string() + "/";
  EXPECT_TRUE(Has(Err(), "Abhilfe: die Programme als root starten (Eigentuemer) oder " + mend)) << Err();
  ASSERT_EQ(AsRoot(mend + "\n"), 0) << Err();
  EXPECT_EQ(AsUsersCron("txr2 TOSS"), 0) << Err();
}

TEST_F(BinkdLeaf, DocumentedConfigurationReceivesFromTheHubAndTosses) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("binkd"), "binkd");
  TAVRIX_REQUIRE_PEER(geteuid() == 0, "a run as root");
  const int hubPort = FreePort();
  const fs::path spool = root_ / "spool";
  // The directories and the user of the manual's 3.1, the files of the
  // leaf handed to the user as 3.7 does.
  fs::remove_all(home_);
  ManualDirectories();
  WriteText(spool / "binkd.cfg", Documented("binkd.cfg", hubPort));
  for (const char* name : {"tavrix.ini", "txrlink.ini", "txrarea.ini", "txrzip.ini"})
    WriteText(home_ / name, Documented(name, hubPort));
  ASSERT_EQ(AsRoot("chown -R " + user_ + ": '" + home_.string() + "'\n"), 0) << Err();

  // The hub: listens, knows the leaf with the documented session password,
  // and has a packet for it in its outbound.
  const fs::path hub = root_ / "hub";
  for (const char* d : {"out", "in", "tmp"}) fs::create_directories(hub / d);
  WriteText(hub / "binkd.cfg",
            "address 2:240/1@fidonet\nsysname hub\nsysop hub\nlocation test\n"
            "nodeinfo 115200,TCP,BINKP\ndomain fidonet " + (hub / "out").string() + " 2\n"
            "inbound " + (hub / "in").string() + "\ninbound-nonsecure " + (hub / "in").string() +
            "\ntemp-inbound " + (hub / "tmp").string() + "\npid-file " + (hub / "binkd.pid").string() +
            "\nlog " + (hub / "binkd.log").string() + "\nloglevel 4\nconlog 0\n"
            "listen 127.0.0.1:" + std::to_string(hubPort) + "\niport " + std::to_string(hubPort) +
            "\nnode 2:240/100@fidonet - SESSIONPW\n");
  packet_maker::Message echo;
  echo.area = "TAVRIX.GER";
  echo.orig = kHub;
  echo.dest = kLeaf;
  echo.from = "Hans Hub";
  echo.subject = "Welcome to the leaf";
  echo.body = "Hello from the hub.";
  echo.msgid = "2:240/1 12345678";
  echo.seenby = {"240/1"};
  echo.path = {"240/1"};
  ASSERT_TRUE(packet_maker::WritePacket((hub / "out" / "00f00064.out").string(),
                                        packet_maker::MakePacket(kHub, kLeaf, "PKTPW", {echo})));

  // The leaf's binkd polls as the node's user, as chapter 4 runs it: its pid
  // file and log go into directories of that user.
  ASSERT_TRUE(binkd_pair::StartServer(hub));
  const int polled = AsUsersCron("timeout 60 binkd -p -P 2:240/1 " + (spool / "binkd.cfg").string());
  binkd_pair::StopServer(hub);
  ASSERT_EQ(polled, 0) << ReadText(root_ / "log/binkd.log") << Err();
  ASSERT_EQ(Files(spool / "inbound").size(), 1u) << ReadText(root_ / "log/binkd.log");

  // Tavrix, run as the same user, tosses what binkd received into the
  // documented area.
  EXPECT_EQ(AsUsersCron("txr2 TOSS"), 2) << Err() << Log();
  EXPECT_FALSE(Has(Log(), "ERROR")) << Log();
  EXPECT_TRUE(Files(spool / "inbound").empty());
  EXPECT_EQ(Subjects((home_ / "msgbase/tavrix").string()), (std::set<std::string>{"Welcome to the leaf"}));
  EXPECT_NE(ReadText(root_ / "log/binkd.log").find("BEGIN"), std::string::npos);

  // As the daemon a hub that calls in needs, the same binkd, as the same
  // user, writes its pid file into the spool and runs until it is stopped.
  WriteText(spool / "daemon.cfg",
            Replace(ReadText(spool / "binkd.cfg"), "iport 24554", "iport " + std::to_string(FreePort())));
  EXPECT_EQ(AsUsersCron("timeout -s KILL 5 binkd -s " + (spool / "daemon.cfg").string()), 128 + SIGKILL) << Err();
  EXPECT_TRUE(fs::exists(spool / "binkd.pid")) << ReadText(root_ / "log/binkd.log");
}

}  // namespace
