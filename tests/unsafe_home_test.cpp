// Runs of the programs as root (as cron starts them) in a home that another
// user can change: the archiver commands of txrzip.ini and the settings of
// tavrix.ini would be that user's, run as root. Every program refuses such a
// home with exit code 8 and names what to change, and runs no command of it.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "shared/msgbase/pkt_base.h"
#include "tests/support/packet_maker.h"
#include "tests/support/arcmail_home.h"
#include "tests/support/peer_required.h"

using namespace arcmail_home;

namespace {

// A user and a group that exist nowhere but in the owner fields set here.
constexpr unsigned kOther = 4242;

class UnsafeHome : public ArcmailHome {
 protected:
  void SetUp() override {
    ArcmailHome::SetUp();
    // The extractor leaves a mark: the proof that a command of the file ran.
    WriteText(home_ / "txrzip.ini", "[ZIP]\nEXTRACT=touch " + Ran() + "\n");
    WriteText(root_ / "post.txt", "Text\n");
  }
  std::string Ran() const { return (root_ / "ran").string(); }

  // A zip bundle from the hub in the inbound: UNZIP starts the extractor.
  void PutBundle() {
    const fs::path src = root_ / "src";
    fs::create_directories(src);
    WriteText(src / "0000000A.PKT", std::string(60, '\0'));
    ASSERT_EQ(Shell("cd '" + src.string() + "' && zip -q -j '" + Dir("in") + "00000001.MO0' 0000000A.PKT"), 0);
  }
  std::string Console() const { return Out() + Err(); }
};

TEST_F(UnsafeHome, AHomeOtherUsersCanChangeIsRefusedByEveryProgram) {
  TAVRIX_REQUIRE_PEER(geteuid() == 0, "a run as root");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip"), "zip");
  const std::string home = home_.string();
  const std::string zipIni = (home_ / "txrzip.ini").string();
  const std::string mainIni = (home_ / "tavrix.ini").string();
  const std::string areaIni = (home_ / "txrarea.ini").string();
  const std::string linkIni = (home_ / "txrlink.ini").string();
  WriteText(areaIni, "");
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"world-writable home", [&] { EXPECT_EQ(chmod(home.c_str(), 0777), 0); },
       "Verzeichnis " + home + " ist für alle beschreibbar (Modus 0777); Abhilfe: chmod go-w " + home},
      {"home writable by another group",
       [&] {
         ASSERT_EQ(chown(home.c_str(), 0, kOther), 0);
         EXPECT_EQ(chmod(home.c_str(), 0775), 0);
       },
       "Verzeichnis " + home + " ist für Gruppe 4242 beschreibbar (Modus 0775); Abhilfe: chmod g-w " + home},
      {"home of another user", [&] { ASSERT_EQ(chown(home.c_str(), kOther, kOther), 0); },
       "Verzeichnis " + home + " gehört Benutzer 4242; Abhilfe: die Programme als Benutzer 4242 starten"},
      {"txrzip.ini of another user", [&] { ASSERT_EQ(chown(zipIni.c_str(), kOther, 0), 0); },
       "Datei " + zipIni + " gehört Benutzer 4242"},
      {"world-writable txrzip.ini", [&] { EXPECT_EQ(chmod(zipIni.c_str(), 0666), 0); },
       "Datei " + zipIni + " ist für alle beschreibbar (Modus 0666)"},
      {"tavrix.ini of another user", [&] { ASSERT_EQ(chown(mainIni.c_str(), kOther, kOther), 0); },
       "Datei " + mainIni + " gehört Benutzer 4242"},
      // The stores name the bases root writes and who is a link.
      {"txrarea.ini of another user", [&] { ASSERT_EQ(chown(areaIni.c_str(), kOther, kOther), 0); },
       "Datei " + areaIni + " gehört Benutzer 4242"},
      {"world-writable txrlink.ini", [&] { EXPECT_EQ(chmod(linkIni.c_str(), 0666), 0); },
       "Datei " + linkIni + " ist für alle beschreibbar (Modus 0666)"},
  };
  const std::vector<std::pair<const char*, std::string>> runs = {
      {"txr2", "UNZIP"},
      {"txrcln2", "pack"},
      {"txrpost2", "'" + (root_ / "post.txt").string() + "' NETMAIL -dest:2:240/5"},
      {"txrcfg2", "COMPILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutBundle();
    c.spoil();
    for (const auto& [program, args] : runs) {
      SCOPED_TRACE(program);
      EXPECT_EQ(Cron(program, args), 8) << Console();
      // The console shows the texts in UTF-8.
      const std::string said =
          platform::Cp437ToUtf8("Unsichere Konfiguration, Programm nicht ausgeführt: " + c.said);
      EXPECT_TRUE(testfiles::Has(Console(), said)) << Console();
      EXPECT_FALSE(fs::exists(Ran())) << "a command of the unsafe home ran as root";
    }
    EXPECT_TRUE(fs::exists(home_ / "in" / "00000001.MO0")) << "the bundle was touched";
    // Sound again: owned by root, writable by root alone.
    for (const std::string& path : {home, zipIni, mainIni, areaIni, linkIni}) {
      ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
      EXPECT_EQ(chmod(path.c_str(), path == home ? 0755 : 0644), 0);
    }
  }
  // The same home, sound, runs the extractor: the refusals above kept it from running.
  EXPECT_EQ(Cron("txr2", "UNZIP"), 0) << Console();
  EXPECT_TRUE(fs::exists(Ran())) << Console();
}

// Root's own files in the home of the user the programs run as are sound:
// only another user's may not be read.
TEST_F(UnsafeHome, RootsFilesInTheRunningUsersOwnHomeAreRead) {
  TAVRIX_REQUIRE_PEER(geteuid() == 0, "a run as root");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip"), "zip");
  PutBundle();
  for (const auto& entry : fs::recursive_directory_iterator(root_))
    ASSERT_EQ(lchown(entry.path().c_str(), kOther, kOther), 0);
  ASSERT_EQ(chown(root_.c_str(), kOther, kOther), 0);
  ASSERT_EQ(chown((home_ / "txrzip.ini").c_str(), 0, 0), 0);
  CronAsUser(kOther);
  EXPECT_EQ(Cron("txr2", "UNZIP"), 0) << Console();
  CronAsUser(0);
  EXPECT_TRUE(fs::exists(Ran())) << Console();
}

}  // namespace

namespace {

// The archivers of a root-owned txrzip.ini in a sound home, started from
// folders another user may change: that user's program would run as root.
// None is started; the ERROR line names the folder or file to mend.
TEST_F(UnsafeHome, ArchiversInFoldersOtherUsersMayChangeAreNotStarted) {
  TAVRIX_REQUIRE_PEER(geteuid() == 0, "a run as root");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip"), "zip");
  const std::string top = root_.string();
  const std::string arc = top + "/arc";
  const std::string deep = top + "/deep";
  fs::create_directories(arc);
  fs::create_directories(deep + "/arc");
  for (const std::string& dir : {arc, deep + "/arc"}) {
    WriteText(dir + "/unzip", "#!/bin/sh\ntouch '" + Ran() + "'\n");
    ASSERT_EQ(chmod((dir + "/unzip").c_str(), 0755), 0);
  }
  fs::create_directory_symlink(deep + "/arc", top + "/linked");
  struct Case {
    const char* what;
    std::string packerPath;
    std::string changed;
    std::function<void()> spoil;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"folder writable by everyone", arc, arc, [&] { EXPECT_EQ(chmod(arc.c_str(), 0777), 0); },
       "Verzeichnis " + arc + " ist für alle beschreibbar (Modus 0777); Abhilfe: chmod go-w " + arc},
      {"folder of another user", arc, arc, [&] { ASSERT_EQ(chown(arc.c_str(), kOther, kOther), 0); },
       "Verzeichnis " + arc + " gehört Benutzer 4242"},
      {"a folder above writable by everyone", arc, top, [&] { EXPECT_EQ(chmod(top.c_str(), 0777), 0); },
       "Verzeichnis " + top + " ist für alle beschreibbar (Modus 0777)"},
      {"archiver of another user", arc, arc + "/unzip",
       [&] { ASSERT_EQ(chown((arc + "/unzip").c_str(), kOther, kOther), 0); },
       "Datei " + arc + "/unzip gehört Benutzer 4242"},
      {"a folder above a link's target of another user", top + "/linked", deep,
       [&] { ASSERT_EQ(chown(deep.c_str(), kOther, kOther), 0); }, "Verzeichnis " + deep + " gehört Benutzer 4242"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(home_ / "txrzip.ini", "[GLOB_PACKERDEF]\nPACKERPATH=" + c.packerPath + "/\n[ZIP]\nEXTRACT=unzip %A\n");
    fs::remove(home_ / "TAVRIX.LOG");
    PutBundle();
    struct stat sound;
    ASSERT_EQ(stat(c.changed.c_str(), &sound), 0);
    c.spoil();
    Cron("txr2", "UNZIP");
    ASSERT_EQ(chown(c.changed.c_str(), sound.st_uid, sound.st_gid), 0);
    ASSERT_EQ(chmod(c.changed.c_str(), sound.st_mode & 07777), 0);
    EXPECT_FALSE(fs::exists(Ran())) << "an archiver another user may change ran as root";
    // The log shows the texts in UTF-8.
    const std::string said = "ERROR     > Programm " + c.packerPath + "/unzip nicht gestartet: " + c.said;
    EXPECT_FALSE(LogMatches(platform::Cp437ToUtf8(said)).empty()) << Log();
    // Sound again, the same archiver runs: only the refusal kept it from running.
    PutBundle();
    EXPECT_EQ(Cron("txr2", "UNZIP"), 0) << Console();
    EXPECT_TRUE(fs::exists(Ran())) << Log();
    fs::remove(Ran());
    for (const auto& entry : fs::directory_iterator(home_ / "in")) fs::remove(entry.path());
  }
}

// The log's folder and the outbound writable by everyone: another user's
// link there would take root's log lines or flow lines to a file of that
// user's choosing. The run is refused before it writes anything there.
TEST_F(UnsafeHome, FoldersRootWritesIntoThatOthersMayWriteAreRefused) {
  TAVRIX_REQUIRE_PEER(geteuid() == 0, "a run as root");
  const std::string shared = (root_ / "shared").string();
  const std::string secret = (root_ / "secret").string();
  fs::create_directories(shared);
  WriteText(secret, "root only\n");
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  // The other user's links: to the root-only file, and to one not there yet.
  for (const auto& [link, to] : {std::pair{shared + "/TAVRIX.LOG", secret},
                                 std::pair{Dir("out") + "00f00005.flo", (root_ / "chosen").string()}}) {
    fs::create_symlink(to, link);
    ASSERT_EQ(lchown(link.c_str(), kOther, kOther), 0);
  }
  const std::string ini = ReadText(home_ / "tavrix.ini");
  struct Case {
    const char* key;
    std::string folder;
  };
  const Case cases[] = {{"LogPath", shared}, {"OutBound", (home_ / "out").string()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WriteText(home_ / "tavrix.ini", std::string(ini).insert(ini.find("[TXRPATH]\n") + 10, "LogPath=" + shared + "/\n"));
    ASSERT_EQ(chmod(c.folder.c_str(), 0777), 0);
    EXPECT_EQ(Cron("txr2", "TOSS"), 8) << Console();
    ASSERT_EQ(chmod(c.folder.c_str(), 0755), 0);
    const std::string said = platform::Cp437ToUtf8("Unsichere Konfiguration, Programm nicht ausgeführt: " +
                                                   std::string(c.key) + ": Verzeichnis " + c.folder +
                                                   " ist für alle beschreibbar (Modus 0777)");
    EXPECT_TRUE(testfiles::Has(Console(), said)) << Console();
    EXPECT_EQ(ReadText(secret), "root only\n") << "root wrote through another user's link";
    EXPECT_FALSE(fs::exists(root_ / "chosen")) << "root created a file of another user's choosing";
  }
}

}  // namespace

namespace {

// Folders root shares with the mailer or a mailbox program, which their
// users may write as well: the semaphore folder, the import list's folder
// and the netmail folder. Another user's links there, to a file of root's
// or to one not there yet, take nothing root writes or reads: the run
// names each in an ERROR line and ends with 8, and its mail is kept.
TEST_F(UnsafeHome, LinksOfOtherUsersInFoldersSharedWithTheMailerTakeNothing) {
  TAVRIX_REQUIRE_PEER(geteuid() == 0, "a run as root");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip"), "zip");
  const std::string shared = (root_ / "shared").string();
  const std::string secret = (root_ / "secret").string();
  const std::string chosen = (root_ / "chosen").string();
  fs::remove(home_ / "txrzip.ini");  // the Debian archivers
  // A netmail of root's to the hub, in a folder only root may enter: sent,
  // it would go out to the hub and be marked as root's own doing.
  const std::string privateMsg = (root_ / "private").string() + "/1.msg";
  fs::create_directories(root_ / "private");
  ASSERT_EQ(chmod((root_ / "private").c_str(), 0700), 0);
  {
    auto folder = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, (root_ / "private").string() + "/", 0);
    ASSERT_TRUE(folder);
    TMemMsg msg;
    msg.Clear(MsgType::Netmail);
    msg.SetFrom("Root");
    msg.SetTo("Hans Muster");
    msg.SetSubject("Geheim");
    msg.SetOrig({2, 240, 100, 0});
    msg.SetDest({2, 240, 5, 0});
    msg.SetIntl();
    msg.AppendLine("Nur fuer root");
    msg.SetAttr(MsgAttr::Local, true);
    ASSERT_EQ(folder->WriteMsg(&msg), 0);
    CloseMsgBase(folder);
  }
  const std::string privateBytes = ReadText(privateMsg);
  const std::string ini = ReadText(home_ / "tavrix.ini");
  const auto withPaths = [&](const std::string& paths, const std::string& more) {
    std::string text = ini;
    text.insert(text.find("[TXRPATH]\n") + 10, paths);
    return text + more;
  };
  const TNodeAddr us{2, 240, 100, 0};
  const TNodeAddr hub{2, 240, 5, 0};
  const auto netmailFromHub = [&] {
    packet_maker::Message m;
    m.orig = hub;
    m.dest = us;
    m.to = "Sysop";
    m.subject = "Netmail vom Hub";
    ASSERT_TRUE(packet_maker::WritePacket(Dir("in") + "0000AB01.PKT", packet_maker::MakePacket(hub, us, "", {m})));
  };
  struct Case {
    const char* what;
    std::string ini;
    std::vector<std::pair<std::string, std::string>> links;  // name in shared, target
    std::function<void()> mail;
    std::string run;
    int bits;  // besides 8
    std::vector<std::string> said;
    std::function<void()> kept;
  };
  const std::vector<Case> cases = {
      {"the mailer's rescan flag", withPaths("SemaphorePath=" + shared + "/\n", "[MAILER]\nMailer=McMail\n"),
       {{"MCMSCAN.ALL", secret}},
       [&] {
         TPktBase pkt;
         std::string name;
         pkt.CreateNewPacket(name, 3, Dir("tmpout"), us, hub, "");
         TMemMsg msg;
         msg.Clear(MsgType::Echomail);
         msg.PutString("AREA:TEST\rText\r");
         pkt.WriteMsg(&msg);
         pkt.Close();
       },
       "ZIP", 4,
       {"Datei " + shared + "/MCMSCAN.ALL nicht geschrieben: dort liegt ein symbolischer Link von Benutzer 4242 auf " +
        secret},
       [&] { EXPECT_FALSE(Files(home_ / "out").empty()) << "no bundle packed"; }},
      {"the import list", withPaths("IMPORTLOG=" + shared + "/import.log\n", ""), {{"import.log", chosen}},
       netmailFromHub, "TOSS", 1,
       {"Datei " + shared + "/import.log nicht geschrieben: dort liegt ein symbolischer Link von Benutzer 4242 auf " +
        chosen},
       [&] { EXPECT_EQ(Files(home_ / "netmail").size(), 1u) << "the netmail was not stored"; }},
      {"the netmail folder", std::string(ini).replace(ini.find("Path=" + Dir("netmail")), 5 + Dir("netmail").size(),
                                                      "Path=" + shared + "/"),
       {{"1.msg", chosen}, {"2.msg", privateMsg}}, netmailFromHub, "TOSS SCAN PACK", 1,
       {"Datei " + shared + "/2.msg nicht gelesen: dort liegt ein symbolischer Link von Benutzer 4242 auf " +
        privateMsg},
       [&] {
         EXPECT_TRUE(fs::is_regular_file(shared + "/3.msg")) << "the netmail was not stored";
         EXPECT_TRUE(Files(home_ / "out").empty() && Files(home_ / "tmpout").empty()) << "root's netmail went out";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(secret, "root only\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    fs::remove(chosen);
    WriteText(privateMsg, privateBytes);
    fs::remove_all(shared);
    fs::create_directories(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    for (const auto& [name, target] : c.links) {
      const std::string link = shared + "/" + name;
      fs::create_symlink(target, link);
      ASSERT_EQ(lchown(link.c_str(), kOther, kOther), 0);
    }
    WriteText(home_ / "tavrix.ini", c.ini);
    for (const char* dir : {"out", "netmail", "in", "tmpout"})
      for (const auto& entry : fs::directory_iterator(home_ / dir)) fs::remove_all(entry.path());
    fs::remove(home_ / "TAVRIX.LOG");
    c.mail();
    EXPECT_EQ(Cron("txr2", c.run), 8 | c.bits) << Console() << Log();
    for (const std::string& said : c.said)
      EXPECT_FALSE(LogMatches("ERROR     > " + platform::Cp437ToUtf8(said)).empty()) << Log();
    EXPECT_EQ(ReadText(secret), "root only\n") << "root wrote through another user's link";
    EXPECT_FALSE(fs::exists(chosen)) << "root created a file of another user's choosing";
    EXPECT_EQ(ReadText(privateMsg), privateBytes) << "root marked a netmail it read through a link";
    c.kept();
  }
}

}  // namespace
