// Runs of the mail processor txr2 on a home directory of its own: usage,
// command words and task order, start failures, the lock, SAYERR and the
// report of a crashed run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/locks.h"
#include "tests/support/program_home.h"

namespace {

using namespace program_home;

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};

// The tags and texts of the log lines, without the time stamps of BEGIN and ENDE.
std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) found.push_back(l);
  return found;
}

class Processor : public ProgramHome {
 protected:

  // A home that starts: configuration, links, an empty packer table, work
  // directory, inbound, outbound, netmail folder.
  void Home(const std::string& more = "", bool netmailFolder = true) {
    WriteText(home_ / "txrzip.ini", "; no packers\n");
    fs::create_directories(home_ / "work");
    fs::create_directories(home_ / "in");
    fs::create_directories(home_ / "out");
    fs::create_directories(home_ / "netmail");
    WriteText(home_ / "txrlink.ini",
              "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\nSendErrMsg=1\n"
              "[2:240/6]\nsysop=Stille Post\nuseaka=2:240/100\nSendErrMsg=0\n");
    std::string ini = "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + (home_ / "work").string() +
                      "\nInBound=" + (home_ / "in").string() + "/\nOutBound=" + (home_ / "out").string() + "/\n" +
                      more;
    if (netmailFolder)
      ini += "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + (home_ / "netmail").string() + "/\n";
    WriteText(home_ / "tavrix.ini", ini);
  }

  ProgramRun Txr2(const std::string& args) {
    ProgramRun run;
    run.exitCode = ProgramHome::Txr2(args);
    run.out = Out();
    run.err = Err();
    return run;
  }

  std::vector<std::string> Log() { return LogLines(ProgramHome::Log()); }

  // The tasks of a run as its log shows them, in order: SCAN, UNZIP, ZIP,
  // IMPORT and TOSS by their command lines, the area manager by its scan of
  // the folder. Every task of the mail processor is built: none may say it
  // is not.
  std::vector<std::string> TaskLines() {
    std::vector<std::string> tasks;
    for (const std::string& l : Log()) {
      EXPECT_EQ(l.find("noch nicht enthalten"), std::string::npos) << l;
      if (l == "BEFEHL    > SCAN") tasks.push_back("SCAN");
      if (l == "BEFEHL    > UNZIP") tasks.push_back("UNZIP");
      if (l == "BEFEHL    > ZIP") tasks.push_back("ZIP");
      if (l == "BEFEHL    > IMPORT") tasks.push_back("IMPORT");
      if (l.find("Areamgr: Scan Netmailfolder") != std::string::npos) tasks.push_back("MGR");
      if (l == "BEFEHL    > TOSS") tasks.push_back("TOSS");
    }
    return tasks;
  }

  std::vector<std::string> NetmailTexts() {
    std::vector<std::string> texts;
    for (int n = 1; fs::exists(home_ / "netmail" / (std::to_string(n) + ".msg")); ++n)
      texts.push_back(ReadText(home_ / "netmail" / (std::to_string(n) + ".msg")));
    return texts;
  }
};

using Names = std::vector<std::string>;

TEST_F(Processor, UsageWhenAskedOrWithoutWordsAndNoRun) {
  Home();
  for (const char* args : {"-?", "", "/?", "x?y TOSS"}) {
    ProgramRun run = Txr2(args);
    EXPECT_EQ(run.exitCode, 0) << args;
    EXPECT_NE(run.out.find("Mailprozessor (Fido kompatible)"), std::string::npos) << args;
    EXPECT_NE(run.out.find("txr2 toss   - Aufruf um Msg-Packets zu tossen\n"), std::string::npos);
    EXPECT_NE(run.out.find("     sayerr - Fehlermeldungen (znsayerr.txr) an Links senden\n"),
              std::string::npos);
    EXPECT_NE(run.out.find(reinterpret_cast<const char*>(u8"Mehrfachparameter zulässig")), std::string::npos);
    EXPECT_FALSE(fs::exists(home_ / "TAVRIX.LOG")) << args;
  }
}

TEST_F(Processor, UnknownWordsRunNoTaskButEndTheLog) {
  Home();
  ProgramRun run = Txr2("HELLO /ALL");
  // A mistyped word must not pass as a run that did nothing.
  EXPECT_EQ(run.exitCode, 8) << run.err;
  const auto log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().substr(0, 12), "ENDE      > ");
  EXPECT_TRUE(TaskLines().empty());
  EXPECT_TRUE(Matching(log, "BEFEHL").empty());
}

TEST_F(Processor, TasksRunInBitOrderWhateverTheOrderOfTheWords) {
  Home();
  ProgramRun run = Txr2("scan TOSS toss");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(TaskLines(), (Names{"UNZIP", "TOSS", "SCAN", "ZIP"}));
  EXPECT_EQ(Matching(Log(), "BEFEHL").size(), 4u);
}

TEST_F(Processor, AutoQueuesItsEightTasks) {
  Home();
  Txr2("AUTO");
  // TOSSII finds no buffer packet and logs nothing.
  EXPECT_EQ(TaskLines(), (Names{"UNZIP", "TOSS", "SCAN", "MGR", "ZIP", "IMPORT"}));
  // PACK is built: its command line stands between MGR and ZIP.
  const auto log = Log();
  auto at = [&](const std::string& part) {
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].find(part) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(at("Areamgr: Scan Netmailfolder"), at("BEFEHL    > PACK"));
  EXPECT_LT(at("BEFEHL    > PACK"), at("BEFEHL    > ZIP"));
}

TEST_F(Processor, ZipUnderNoZipPacksBeforeTheQueue) {
  Home();
  Txr2("TOSS ZIP -NoZip");
  // ZIP ran at once; the ZIP that TOSS queued only logs its command.
  EXPECT_EQ(TaskLines(), (Names{"ZIP", "UNZIP", "TOSS", "ZIP"}));
  EXPECT_EQ(Matching(Log(), "BEFEHL    > ZIP").size(), 2u);
}

TEST_F(Processor, FailedStartRunsNothingWritesNoEndLineAndExits8) {
  Home("", false);
  ProgramRun run = Txr2("TOSS");
  EXPECT_EQ(run.exitCode, 8);
  EXPECT_NE(run.err.find("Fehler bei Initialisierung aufgetreten"), std::string::npos) << run.err;
  EXPECT_TRUE(TaskLines().empty());
  EXPECT_TRUE(Matching(Log(), "ENDE").empty());
}

TEST_F(Processor, LockHeldByARunningProcess) {
  Home("[TXRFLAGS]\nMultiline=1\n");
  platform::LockFile held;
  ASSERT_EQ(held.Create((home_ / "tavrix.bsy").string()), 0);
  ProgramRun run = Txr2("TOSS");
  EXPECT_EQ(run.exitCode, 8);
  EXPECT_NE(run.out.find("Tavrix auf einer anderen Line aufgerufen"), std::string::npos)
      << run.out << run.err;
  EXPECT_TRUE(TaskLines().empty());
  EXPECT_TRUE(fs::exists(home_ / "tavrix.bsy"));
}

TEST_F(Processor, SayErrMailsEveryNotedProblemAndEmptiesTheFile) {
  Home();
  WriteText(home_ / "znsayerr.txr",
            "send-dupes 2:240/5 \"12\"\n"
            "UNKNOWN 2:240/5 \"x\"\n"
            "PKTPWDERR 2:241/9\n"
            "AREAISDOWN 2:241/9 \"FIDO.GER\"\n"
            "AREAISDOWN 2:240/5 \"FIDO.GER\"\n");
  ProgramRun run = Txr2("SAYERR");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(fs::exists(home_ / "znsayerr.txr"));
  const auto texts = NetmailTexts();
  ASSERT_EQ(texts.size(), 3u);
  // To the link's sysop, with the detail in its language text.
  EXPECT_NE(texts[0].find("Hans Muster"), std::string::npos);
  EXPECT_NE(texts[0].find("Tavrix Network-Watchdog"), std::string::npos);
  EXPECT_NE(texts[0].find("doppelte Nachrichten (Dupes) geschickt: 12\r"), std::string::npos);
  EXPECT_NE(texts[0].find("\r\r<end of Msg>\r"), std::string::npos);
  EXPECT_NE(texts[0].find("\x01INTL 2:240/5 2:240/100\r"), std::string::npos);
  // An address that is no link gets it as "Sysop" from the best own address.
  EXPECT_NE(texts[1].find("Sysop"), std::string::npos);
  EXPECT_NE(texts[1].find("\x01INTL 2:241/9 2:240/100\r"), std::string::npos);
  // AREAISDOWN goes only to a link that asked for error netmails.
  EXPECT_NE(texts[2].find("Die Area FIDO.GER wurde bei uns abgeschaltet."), std::string::npos);
  EXPECT_NE(texts[2].find("Hans Muster"), std::string::npos);
}

TEST_F(Processor, LeftoverRunTimeErrorGoesToTheSysopOnce) {
  Home();
  WriteText(home_ / "tavrix.err", "Laufzeitfehler 216 bei 0000ABCD\n");
  Txr2("HELLO");
  EXPECT_FALSE(fs::exists(home_ / "tavrix.err"));
  auto texts = NetmailTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Sysopinfo von Tavrix"), std::string::npos);
  EXPECT_NE(texts[0].find("\rLaufzeitfehler 216 bei 0000ABCD\r"), std::string::npos);
  Txr2("HELLO");
  EXPECT_EQ(NetmailTexts().size(), 1u);
}

}  // namespace
