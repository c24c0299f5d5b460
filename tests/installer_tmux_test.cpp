// The installer on a real terminal (tmux): started in an empty directory its
// menu bar and log window come up, a menu opens, Alt-X ends it; run from a
// copy of the built programs it installs a system and imports an FMail
// configuration, and the installed txr2 tosses a packet.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "programs/installer/fixture_record_for_tests.h"
#include "tests/support/packet_maker.h"
#include "tests/support/program_home.h"
#include "tests/support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

using tmux_session::TTmuxSession;

// Each test gets its own temp directory from a random number, which the installer and the programs
// it installs write into, and a tmux session named txrinst2; TearDown removes the directory with
// all they left there.
class InstallerInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("txrinst2_" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  bool Start() {
    const std::string program = std::string(TAVRIX_BINARY_DIR) + "/txrinst2";
    // exec replaces the shell, so the pane's process is the installer itself and TAVRIX names the
    // scratch directory as its home.
    return StartIn(dir_, "TAVRIX=" + dir_.string() + " exec " + program);
  }
  bool StartIn(const fs::path& cwd, const std::string& command) {
    // The cd runs in the pane's shell before the command, so the program starts with cwd as its
    // working directory.
    return tmux_.Start("cd " + cwd.string() + " && " + command);
  }
  void Keys(const std::string& keys) { tmux_.Keys(keys); }
  void Type(const std::string& text) { tmux_.Type(text); }
  std::string Screen() { return tmux_.Screen(); }
  bool WaitFor(const std::string& text) { return tmux_.WaitFor(text); }

  TTmuxSession tmux_{"txrinst2"};
  fs::path dir_;
};

TEST_F(InstallerInTmux, OpensTheMenuAndQuits) {
  // Without tmux on PATH the test is skipped rather than failed.
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor("Mailer-Daten-Import")) << Screen();
  std::string start = Screen();
  EXPECT_NE(start.find(" Meldungen "), std::string::npos) << start;
  EXPECT_NE(start.find("Tavrix v"), std::string::npos) << start;

  // F10 reaches the menu bar, then two steps right and Enter open the menu whose import entries
  // are checked next.
  Keys("F10 Right Right Enter");
  ASSERT_TRUE(WaitFor("GEcho 1.10 importieren")) << Screen();
  EXPECT_NE(Screen().find("FastEcho 1.46 importieren"), std::string::npos) << Screen();

  // Two Escapes close the open menu first; only then does Alt-X end the program.
  Keys("Escape Escape M-x");
  EXPECT_TRUE(tmux_.WaitForEnd()) << Screen();
  // The configuration object ran in the directory TAVRIX names.
  EXPECT_TRUE(fs::exists(dir_ / "TAVRIX.LOG"));
}

// An FMail 1.22 configuration: the own address, the system's directories,
// one link and one JAM area it is connected to.
void WriteFMail(const fs::path& dir, const fs::path& sys) {
  // Each Text call writes a path into a fixed-width field at a byte offset of the 18432-byte
  // record; the own address goes into the field near its end.
  FixtureRecord cfg(18432);
  cfg.Text(560, (sys / "netmail").string(), 48)
      .Text(704, (sys / "in").string(), 48)
      .Text(752, (sys / "out").string(), 48)
      .Text(800, (sys / "local").string(), 48)
      .Text(944, (sys / "sema").string(), 48)
      .Address(17792, "2:240/5");
  // Builds a 50-byte header carrying the version, the value 50, the value 1 and the record size,
  // then appends the one record after it.
  auto file = [](uint16_t version, uint16_t size, const std::string& rec) {
    return FixtureRecord(50).U16(34, version).U16(36, 50).U16(46, 1).U16(48, size).Str() + rec;
  };
  FixtureRecord node(192);
  node.Raw(0, "NO").Address(4, "2:240/100").U16(22, 0x10).U16(24, 1).Text(32, "Hub Sysop", 36);
  FixtureRecord area(1024);
  // The JAM path given here is where the toss below must write, checked later as fmecho.jdt; the
  // address at 247 connects the area to the node record's link.
  area.Raw(0, "AE").Text(4, "FM.ECHO", 51).U16(106, 0x01).Text(111, (sys / "jam" / "fmecho").string(), 61);
  area.Address(247, "2:240/100");
  program_home::WriteText(dir / "FMAIL.CFG", cfg.Str());
  // The size passed to file matches the record built above: 192 for the node, 1024 for the area.
  program_home::WriteText(dir / "FMail.Nod", file(0x202, 192, node.Str()));
  program_home::WriteText(dir / "FMail.AR", file(0x402, 1024, area.Str()));
}

TEST_F(InstallerInTmux, InstallsFromItsOwnDirectoryAndTheInstalledSystemTosses) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  // The programs sit in dist while the installer starts from the empty cwd, so finding them shows
  // they were copied from the installer's own directory.
  const fs::path dist = dir_ / "dist", cwd = dir_ / "cwd", sys = dir_ / "sys", fmail = dir_ / "fmail";
  const fs::path target = dir_ / "system";
  for (const fs::path& d : {dist, cwd, sys / "in", sys / "out", sys / "local", sys / "sema", sys / "netmail",
                            sys / "jam", fmail})
    fs::create_directories(d);
  const fs::path built(TAVRIX_BINARY_DIR);
  for (const char* name : {"txrinst2", "txr2", "txrcfg2", "libznlib2.so", "libtxrlib2.so"})
    fs::copy_file(built / name, dist / name);
  // Uses the language file from the build directory when the build produced one, otherwise the one
  // in the sources.
  const fs::path language = fs::exists(built / "txrlng.cfg") ? built / "txrlng.cfg"
                                                               : fs::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg";
  fs::copy_file(language, dist / "txrlng.cfg");
  WriteFMail(fmail, sys);

  // TAVRIX is removed so the installer cannot take its home from the environment.
  ASSERT_TRUE(StartIn(cwd, "exec env -u TAVRIX ASAN_OPTIONS=detect_leaks=0 " + (dist / "txrinst2").string()));
  ASSERT_TRUE(WaitFor("Mailer-Daten-Import")) << Screen();
  Keys("M-i");
  ASSERT_TRUE(WaitFor("Create Verzeichnis")) << Screen();
  Keys("c");
  ASSERT_TRUE(WaitFor("Tosser-Verzeichnis")) << Screen();
  Type(target.string());
  Keys("Enter");
  ASSERT_TRUE(WaitFor("bitte txrcfg2 aufrufen")) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("kopieren durchgef")) << Screen();  // the literal would be CP437

  Keys("M-t");
  ASSERT_TRUE(WaitFor("Fmail 1.22 importieren")) << Screen();
  // Down moves one entry below the first, onto the FMail 1.22 import.
  Keys("Down Enter");
  ASSERT_TRUE(WaitFor("FMail-Verzeichnis")) << Screen();
  Type(fmail.string());
  Keys("Enter");
  ASSERT_TRUE(WaitFor("bitte txrcfg2 aufrufen")) << Screen();
  // Enter dismisses the txrcfg2 note before Alt-X quits.
  Keys("Enter M-x");
  ASSERT_TRUE(tmux_.WaitForEnd()) << Screen();

  // Copied from the installer's own directory, not from the current one.
  for (const char* name : {"txr2", "txrcfg2", "libznlib2.so", "libtxrlib2.so", "txrlng.cfg"})
    EXPECT_TRUE(fs::exists(target / name)) << name;
  const std::string ini = program_home::ReadText(target / "tavrix.ini");
  EXPECT_TRUE(program_home::Has(ini, "IMPORTLOG=" + (target / "import.log").string())) << ini;
  // No path of dist may appear, since the installed system must not point back at the installer's
  // copy.
  EXPECT_FALSE(program_home::Has(ini, dist.string())) << ini;
  EXPECT_TRUE(program_home::Has(ini, "MainAka=2:240/5")) << ini;

  packet_maker::Message echo;
  echo.area = "FM.ECHO";
  echo.orig = FixtureAddr("2:240/100");
  echo.dest = FixtureAddr("2:240/5");
  echo.body = "Echo text from the hub";
  echo.seenby = {"240/100"};
  echo.path = {"240/100"};
  packet_maker::Message net;
  net.orig = echo.orig;
  net.dest = echo.dest;
  net.to = "Sysop";
  net.body = "Netmail text";
  // One packet with an echomail for the imported area and a netmail, placed in the inbound the
  // FMail configuration named.
  ASSERT_TRUE(packet_maker::WritePacket((sys / "in" / "00000001.PKT").string(),
                                        packet_maker::MakePacket(echo.orig, echo.dest, "", {echo, net})));
  // As cron runs it: from '/', no terminal, the home found beside the program.
  const int rc = program_home::Shell("cd / && env -u TAVRIX ASAN_OPTIONS=detect_leaks=0 " + (target / "txr2").string() +
                                     " TOSS >" + (dir_ / "out.txt").string() + " 2>&1 </dev/null");
  const std::string out = program_home::ReadText(dir_ / "out.txt");
  // Only the two low bits are checked, and both must be set, one for the echomail and one for the
  // netmail; higher bits are ignored.
  EXPECT_EQ(rc & 3, 3) << out << program_home::ReadText(target / "TAVRIX.LOG");
  EXPECT_TRUE(program_home::Has(program_home::ReadText(sys / "jam" / "fmecho.jdt"), "Echo text from the hub"));
  EXPECT_FALSE(program_home::Files(sys / "netmail").empty());
  // An empty inbound shows the packet was taken in, not left behind.
  EXPECT_TRUE(program_home::Files(sys / "in").empty());
}

}  // namespace
