// Runs of the programs as root (as cron starts them) in a home that another
// user can change: the archiver commands of txrzip.ini and the settings of
// tavrix.ini would be that user's, run as root. Every program refuses such a
// home with exit code 8 and names what to change, and runs no command of it.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/cp437.h"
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
    for (const std::string& path : {home, zipIni, mainIni}) {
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
