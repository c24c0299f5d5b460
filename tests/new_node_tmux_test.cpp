// A node set up from an empty home through txrcfg2's windows alone, on a
// real terminal (tmux): own addresses, the directories, the packer table, a
// Binkley-style mailer, a group, two links with passwords and packer, three
// areas in the group and a netmail route. Then txr2 runs as cron starts it
// (an empty environment but TAVRIX, in "/", no terminal) on a packet from
// the hub: the echomail is stored and forwarded to the other link in an
// ARCmail its flow file names, the netmail goes by the route.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/znstring.h"
#include "tests/support/packet_maker.h"
#include "tests/support/program_home.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace program_home;
using tmux_session::TTmuxSession;

const TNodeAddr kUs{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 5, 0};
const TNodeAddr kDownlink{2, 240, 6, 0};

// A packet as it lies on the disk, read here byte by byte so that the check
// does not lean on the reader of the programs under test.
struct PacketOnDisk {
  struct Message {
    uint16_t orig_node = 0, dest_node = 0, orig_net = 0, dest_net = 0, attr = 0;
    std::string date, to, from, subject, text;
  };
  TNodeAddr orig{}, dest{};
  std::string password;
  std::vector<Message> messages;
  bool complete = false;  // the closing zero word was found
};

uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

PacketOnDisk ReadPacket(const std::string& b) {
  PacketOnDisk p;
  if (b.size() < 60) return p;
  p.orig = {Word(b, 34), Word(b, 20), Word(b, 0), Word(b, 50)};
  p.dest = {Word(b, 36), Word(b, 22), Word(b, 2), Word(b, 52)};
  p.password = b.substr(26, 8);
  p.password.resize(p.password.find('\0') == std::string::npos ? 8 : p.password.find('\0'));
  size_t at = 58;
  auto cstring = [&](std::string& into) {
    const size_t end = b.find('\0', at);
    if (end == std::string::npos) return false;
    into = b.substr(at, end - at);
    at = end + 1;
    return true;
  };
  while (at + 2 <= b.size() && Word(b, at) == 2 && at + 34 <= b.size()) {
    PacketOnDisk::Message m;
    m.orig_node = Word(b, at + 2);
    m.dest_node = Word(b, at + 4);
    m.orig_net = Word(b, at + 6);
    m.dest_net = Word(b, at + 8);
    m.attr = Word(b, at + 10);
    m.date = b.substr(at + 14, 19);
    at += 34;
    if (!cstring(m.to) || !cstring(m.from) || !cstring(m.subject) || !cstring(m.text)) return p;
    p.messages.push_back(m);
  }
  p.complete = at + 2 == b.size() && Word(b, at) == 0;
  return p;
}

// The section of the area in the text of txrarea.ini, from its head to the
// next one; empty when the area is missing.
std::string AreaSection(const std::string& areas, const std::string& tag) {
  const size_t at = areas.find("[" + tag + "]");
  if (at == std::string::npos) return "";
  return areas.substr(at, areas.find("\n[", at + 1) - at);
}

class NewNodeInTmux : public ProgramHome {
 protected:
  NewNodeInTmux() : ProgramHome("txrnewnode") {}

  void SetUp() override {
    ProgramHome::SetUp();
    // The programs find their libraries beside them, as installed.
    for (const char* file : {"txrcfg2", "txr2", "libznlib2.so", "libtxrlib2.so"})
      fs::copy_file(fs::path(TAVRIX_BINARY_DIR) / file, bin_ / file);
    // The mailer's directories exist before Tavrix is set up; the home is empty.
    fs::create_directories(root_ / "mailer" / "in");
    fs::create_directories(root_ / "mailer" / "out");
  }
  std::string Home(const std::string& name) const { return (home_ / name).string(); }
  std::string Mailer(const std::string& name) const { return (root_ / "mailer" / name).string() + "/"; }

  // txrcfg2 without a word from "/", as a sysop's shell anywhere would.
  bool StartConfig() {
    return tmux_.Start("cd / && TAVRIX=" + home_.string() + " ASAN_OPTIONS=detect_leaks=1 exec " +
                       (bin_ / "txrcfg2").string()) &&
           tmux_.WaitFor("Areamanager");
  }
  // A menu entry by the menu's Alt key and the entry's hot key, waiting for
  // the window it opens.
  bool Open(const std::string& menu_and_entry, const std::string& shows) {
    tmux_.Keys(menu_and_entry);
    return tmux_.WaitFor(shows);
  }
  // Fields of a dialog filled from the focused one on: each text typed and
  // followed by Tab; an empty text only moves on.
  void Fill(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      if (!text.empty()) tmux_.Type(text);
      tmux_.Keys("Tab");
    }
  }
  // A lone Escape, kept apart from the keys around it so the terminal never
  // reads it as the start of an Alt key.
  void Escape() {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    tmux_.Keys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }

  // A new link in the open link list: its editor filled, its option boxes
  // set by flag_keys (from "aktiv" on, e.g. "Down Space" checks the packet
  // password), OK, and no areas to connect yet.
  void AddLink(const std::string& sysop, const std::string& address, const std::string& pktpwd,
               const std::string& mgrpwd, const std::string& flag_keys) {
    tmux_.Keys("IC");
    ASSERT_TRUE(tmux_.WaitFor("Link-Editor")) << tmux_.Screen();
    // SysopName, Notiz, NodeNummer, AbsenderAka, PacketPasswort, AreaMgrPwd,
    // Gruppe, Security Level, Packer, Pkt Capability, the two sizes.
    Fill({sysop, "", address, "2:240/100", pktpwd, mgrpwd, "A", "10", "Z", "2+", "", ""});
    if (!flag_keys.empty()) tmux_.Keys(flag_keys);
    tmux_.Keys("Enter");
    ASSERT_TRUE(tmux_.WaitFor("an alle Areas der Gruppe anklemmen")) << tmux_.Screen();
    tmux_.Keys("n");
    ASSERT_TRUE(tmux_.WaitForGone("an alle Areas der Gruppe anklemmen")) << tmux_.Screen();
  }
  // A new JAM echo area of group A in the open area list, its base created
  // and, when asked, every link of the group connected.
  void AddArea(const std::string& tag, const std::string& description, const std::string& base,
               bool connect_group) {
    tmux_.Keys("IC");
    ASSERT_TRUE(tmux_.WaitFor("AreaName")) << tmux_.Screen();
    // AreaName, Area-Beschreibung, MsgBase-Pfad, AreaNummer, Message-Basetyp,
    // Area-Typ, Gruppe.
    Fill({tag, description, Home("echo/" + base), "", "J", "E"});
    tmux_.Type("A");
    tmux_.Keys("Enter");
    ASSERT_TRUE(tmux_.WaitFor("jetzt erstellen")) << tmux_.Screen();
    tmux_.Keys("Enter");
    ASSERT_TRUE(tmux_.WaitFor("alle Links der Gruppe")) << tmux_.Screen();
    tmux_.Keys(connect_group ? "Enter" : "n");
    ASSERT_TRUE(tmux_.WaitForGone("alle Links der Gruppe")) << tmux_.Screen();
  }

  // The whole setup, window by window, each list saved; the program stays
  // open. The hub's option boxes are set by hub_flag_keys; the third area
  // gets the group's links only when chat_for_group.
  void EnterTheNode(const std::string& hub_flag_keys, bool chat_for_group) {
    ASSERT_TRUE(StartConfig()) << tmux_.Screen();
    // An empty home has no link store yet: said once, then the program goes on.
    ASSERT_TRUE(tmux_.WaitFor("Fehler bei Initialisierung")) << tmux_.Screen();
    tmux_.Keys("Enter");
    ASSERT_TRUE(tmux_.WaitForGone("Fehler bei Initialisierung")) << tmux_.Screen();

    ASSERT_TRUE(Open("M-s a", "Aka-Setup")) << tmux_.Screen();
    tmux_.Type("2:240/100");
    tmux_.Keys("Enter");
    tmux_.Type("2:240/101");
    tmux_.Keys("M-s");
    ASSERT_TRUE(tmux_.WaitForGone("Aka-Setup")) << tmux_.Screen();

    ASSERT_TRUE(Open("M-s v", "Tosser Directory Setup")) << tmux_.Screen();
    Fill({"N", Home("netmail") + "/", "2"});
    tmux_.Keys("M-s");
    ASSERT_TRUE(tmux_.WaitFor("Netmail Folder nicht vorhanden")) << tmux_.Screen();
    tmux_.Keys("Enter");
    ASSERT_TRUE(tmux_.WaitForGone("Tosser Directory Setup")) << tmux_.Screen();

    ASSERT_TRUE(Open("M-s o", "Inbound/Outbound Directory Setup")) << tmux_.Screen();
    // Secure Inbound, Unsecure Inbound, Lokales Inbound, Outbound-Directory.
    Fill({Mailer("in"), "", ""});
    tmux_.Type(Mailer("out"));
    tmux_.Keys("M-s");
    ASSERT_TRUE(tmux_.WaitForGone("Inbound/Outbound Directory Setup")) << tmux_.Screen();

    // The packer table this system runs, kept as shown.
    ASSERT_TRUE(Open("M-s p", "Linux Packer Setup")) << tmux_.Screen();
    tmux_.Keys("M-s");
    ASSERT_TRUE(tmux_.WaitForGone("Linux Packer Setup")) << tmux_.Screen();

    ASSERT_TRUE(Open("M-s m", "Tosser Mailer/Mailbox-Setup")) << tmux_.Screen();
    tmux_.Keys("Down Down M-s");  // Frontdoor, Intermail, Binkley
    ASSERT_TRUE(tmux_.WaitForGone("Tosser Mailer/Mailbox-Setup")) << tmux_.Screen();

    ASSERT_TRUE(Open("M-s g", "Message-Gruppen Setup")) << tmux_.Screen();
    tmux_.Keys("IC");
    ASSERT_TRUE(tmux_.WaitFor("Areaverzeichnis")) << tmux_.Screen();
    Fill({"A"});
    tmux_.Type("Fido Echos");
    tmux_.Keys("Enter");
    ASSERT_TRUE(tmux_.WaitForGone("Areaverzeichnis")) << tmux_.Screen();
    tmux_.Keys("M-s");
    ASSERT_TRUE(tmux_.WaitForGone("Message-Gruppen Setup")) << tmux_.Screen();

    ASSERT_TRUE(Open("M-l l", "Link Setup (0")) << tmux_.Screen();
    AddLink("Hans Hub", "2:240/5", "hubpw", "hubmgr", hub_flag_keys);
    AddLink("Erna Empfang", "2:240/6", "ernapw", "ernamgr", "");
    tmux_.Keys("M-k");
    ASSERT_TRUE(tmux_.WaitForGone("Link Setup")) << tmux_.Screen();
    tmux_.Keys("M-l s");

    ASSERT_TRUE(Open("M-a a", "Area-Editor (0")) << tmux_.Screen();
    AddArea("fido.test", "Fido Test", "fidotest", true);
    AddArea("fido.tech", "Fido Technik", "fidotech", true);
    AddArea("fido.chat", "Fido Plausch", "fidochat", chat_for_group);
    Escape();
    ASSERT_TRUE(tmux_.WaitForGone("Area-Editor (")) << tmux_.Screen();
    tmux_.Keys("M-a s");

    ASSERT_TRUE(Open("M-a r", "kein Route-File vorhanden")) << tmux_.Screen();
    tmux_.Keys("Enter");  // Yes: the template is written and opened
    ASSERT_TRUE(tmux_.WaitFor("Netmail-Routing-File")) << tmux_.Screen();
    tmux_.Type("2:240/6 2:250/*");
    tmux_.Keys("Enter M-F3");
    // The question wraps where the home's path ends: only its last word is sure.
    ASSERT_TRUE(tmux_.WaitFor("speichern?")) << tmux_.Screen();
    tmux_.Keys("Enter");  // Yes
    ASSERT_TRUE(tmux_.WaitForGone("Netmail-Routing-File")) << tmux_.Screen();
  }
  void Quit() {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    tmux_.Keys("M-x");
    ASSERT_TRUE(tmux_.WaitForEnd()) << tmux_.Screen();
  }

  // The text inside the double frames on screen while a notice box shows
  // ("" for none): the notice with the frame of the window behind it.
  std::string NoticeBox() {
    const std::string frame = "\xE2\x95\x91";  // the double vertical line, as tmux gives it
    const std::string screen = tmux_.Screen();
    if (screen.find(" Information ") == std::string::npos) return "";
    std::istringstream lines(screen);
    std::string box;
    for (std::string line; std::getline(lines, line);) {
      const size_t left = line.find(frame), right = line.rfind(frame);
      if (left != std::string::npos && right > left) box += line.substr(left, right - left) + "\n";
    }
    return box;
  }
  // The notice box that follows `before` once it is acknowledged: the next
  // one, "" when none is left, or "(still)" when it stayed.
  std::string NextNoticeBox(const std::string& before) {
    for (int polls = 0; polls < 1200; ++polls) {
      const std::string now = NoticeBox();
      if (now != before) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "(still)";
  }
  // A save by its menu entry; a notice it shows (what another program
  // wrote meanwhile, say) is acknowledged. The Setup menu opens only once
  // the save is done and nothing is asked, so it tells when to go on.
  void SaveFromMenu(const std::string& menu_and_entry) {
    tmux_.Keys(menu_and_entry + " M-s");
    const std::string shown = tmux_.WaitForAny({"Information", "Tosser Flags"});
    ASSERT_NE(shown, "") << tmux_.Screen();
    if (shown == "Information") {
      // One notice per file another program changed, each its own box:
      // acknowledged until no box is left.
      for (std::string notice = NoticeBox(); !notice.empty();) {
        tmux_.Keys("Enter");
        notice = NextNoticeBox(notice);
        ASSERT_NE(notice, "(still)") << tmux_.Screen();
      }
      tmux_.Keys("M-s");
      ASSERT_TRUE(tmux_.WaitFor("Tosser Flags")) << tmux_.Screen();
    }
    Escape();
    ASSERT_TRUE(tmux_.WaitForGone("Tosser Flags")) << tmux_.Screen();
  }

  // txr2 as cron starts it: the environment emptied but for TAVRIX, in "/",
  // in a session of its own without a terminal, nothing to read.
  int CronTxr2(const std::string& words) {
    return Shell("cd / && setsid -w env -i TAVRIX='" + home_.string() + "' '" + (bin_ / "txr2").string() +
                 "' " + words + " </dev/null >'" + (root_ / "out.txt").string() + "' 2>'" +
                 (root_ / "err.txt").string() + "'");
  }
  int Count(const std::string& base) {
    auto msgbase = OpenMsgBase(MsgBaseType::Jam, Home("echo/" + base), 0);
    if (!msgbase) return -1;
    const int n = msgbase->MsgCount();
    CloseMsgBase(msgbase);
    return n;
  }

  TTmuxSession tmux_{"txrnewnode"};
};

TEST_F(NewNodeInTmux, AnEmptyHomeSetUpInTheWindowsTossesForwardsAndRoutes) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip") && peer_required::OnPath("unzip"), "zip and unzip");
  ASSERT_TRUE(fs::is_empty(home_));
  EnterTheNode("Down Space", true);  // the hub's packets must carry its password
  if (HasFatalFailure()) return;
  Quit();
  if (HasFatalFailure()) return;

  // What the windows stored.
  const std::string ini = ReadText(home_ / "tavrix.ini");
  for (const std::string& line : std::vector<std::string>{
           "MainAka=2:240/100\n", "Aka=2:240/101\n", "InBound=" + Mailer("in") + "\n",
           "OutBound=" + Mailer("out") + "\n", "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + Home("netmail") + "/\n",
           "MAILER=BINKLEY\n"})
    EXPECT_TRUE(Has(ini, line)) << "tavrix.ini lacks " << line << ini;
  EXPECT_TRUE(Has(ReadText(home_ / "txrzip.ini"), "[ZIP]\nExtract=/usr/bin/unzip"))
      << ReadText(home_ / "txrzip.ini");
  EXPECT_TRUE(Has(ReadText(home_ / "txrgroup.ini"), "Tag=A\nDesc=Fido Echos\n"))
      << ReadText(home_ / "txrgroup.ini");
  const std::string links = ReadText(home_ / "txrlink.ini");
  EXPECT_TRUE(Has(links,
                  "[2:240/5]\nsysop=Hans "
                  "Hub\nuseaka=2:240/100\npktpwd=HUBPW\nmgrpwd=HUBMGR\nlevel=10\n"
                  "packer=Z\ngroup=A\n"))
      << links;
  EXPECT_TRUE(Has(links, "CheckPktPWD=1\nCapability=2+\n")) << links;
  EXPECT_TRUE(Has(links,
                  "[2:240/6]\nsysop=Erna "
                  "Empfang\nuseaka=2:240/100\npktpwd=ERNAPW\nmgrpwd=ERNAMGR\n"
                  "level=10\npacker=Z\ngroup=A\n"))
      << links;
  const std::string areas = ReadText(home_ / "txrarea.ini");
  for (const char* tag : {"FIDO.TEST", "FIDO.TECH", "FIDO.CHAT"}) {
    const std::string section = AreaSection(areas, tag);
    ASSERT_NE(section, "") << tag << " missing in txrarea.ini\n" << areas;
    for (const char* line : {"Basetyp=J\n", "Group=A\n", "Typ=E\n", "Link=2:240/5\n", "Link=2:240/6\n"})
      EXPECT_TRUE(Has(section, line)) << tag << " lacks " << line << section;
  }
  EXPECT_EQ(ReadText(home_ / "txrroute.cfg").substr(0, 16), "2:240/6 2:250/*\n")
      << ReadText(home_ / "txrroute.cfg");

  // The hub sends an echomail and a netmail for net 250.
  packet_maker::Message echo;
  echo.area = "FIDO.TEST";
  echo.orig = kHub;
  echo.dest = kUs;
  echo.from = "Hans Hub";
  echo.subject = "Echo test";
  echo.msgid = "2:240/5 1a2b3c4d";
  echo.body = "Hallo Welt";
  echo.seenby = {"240/5 100"};
  echo.path = {"240/5"};
  packet_maker::Message netmail;
  netmail.orig = kHub;
  netmail.dest = {2, 250, 1, 0};
  netmail.from = "Hans Hub";
  netmail.to = "Fritz Fern";
  netmail.subject = "Routed";
  netmail.msgid = "2:240/5 1a2b3c4e";
  netmail.body = "Bitte weiterleiten";
  ASSERT_TRUE(packet_maker::WritePacket(Mailer("in") + "1a2b3c4d.pkt",
                                        packet_maker::MakePacket(kHub, kUs, "HUBPW", {echo, netmail})));

  // 1 a netmail into the folder, 2 an echomail into a base, 4 an ARCmail.
  EXPECT_EQ(CronTxr2("TOSS PACK"), 7) << Out() << Err() << Log();
  EXPECT_EQ(Err(), "");
  EXPECT_TRUE(Files(root_ / "mailer" / "in").empty()) << "the packet was not tossed\n" << Out();
  EXPECT_EQ(Count("fidotest"), 1);
  EXPECT_EQ(Count("fidotech"), 0);
  EXPECT_EQ(Count("fidochat"), 0);

  // The outbound holds the downlink's flow file, the ARCmail it names and
  // the routed netmail's packet; nothing for the hub or for 2:250/1.
  const fs::path out = root_ / "mailer" / "out";
  std::vector<std::string> outbound = Files(out);
  ASSERT_EQ(outbound.size(), 3u) << testing::PrintToString(outbound);
  std::erase(outbound, "00F00006.FLO");
  std::erase(outbound, "00F00006.OUT");
  ASSERT_EQ(outbound.size(), 1u) << "no flow file or netmail packet for 2:240/6";
  const std::string arcmail = outbound[0];
  EXPECT_EQ(ReadText(out / "00F00006.FLO"), "#" + (out / arcmail).string() + "\n");

  // The ARCmail holds one packet to the downlink with the forwarded echomail,
  // its SEEN-BY and PATH extended by the node.
  const fs::path unpacked = root_ / "unpacked";
  fs::create_directories(unpacked);
  ASSERT_EQ(Shell("unzip -qq '" + (out / arcmail).string() + "' -d '" + unpacked.string() + "'"), 0)
      << arcmail;
  const std::vector<std::string> packed = Files(unpacked);
  ASSERT_EQ(packed.size(), 1u) << testing::PrintToString(packed);
  const PacketOnDisk forwarded = ReadPacket(ReadText(unpacked / packed[0]));
  EXPECT_TRUE(forwarded.complete);
  EXPECT_EQ(znstring::ADDRTOADDRSTR(forwarded.orig), "2:240/100");
  EXPECT_EQ(znstring::ADDRTOADDRSTR(forwarded.dest), "2:240/6");
  EXPECT_EQ(forwarded.password, "ERNAPW");
  ASSERT_EQ(forwarded.messages.size(), 1u);
  const PacketOnDisk::Message& fm = forwarded.messages[0];
  EXPECT_EQ(std::vector<uint16_t>({fm.orig_node, fm.orig_net, fm.dest_node, fm.dest_net}),
            std::vector<uint16_t>({100, 240, 6, 240}));
  EXPECT_EQ(fm.from + "|" + fm.to + "|" + fm.subject + "|" + fm.date,
            "Hans Hub|All|Echo test|01 Jan 24  12:00:00");
  packet_maker::Message expected = echo;
  expected.seenby = {"240/5 6 100"};
  expected.path = {"240/5 100"};
  EXPECT_EQ(fm.text, packet_maker::Text(expected));

  // The netmail went by the route: into the downlink's packet, with its
  // password, keeping its own destination, our Via line behind its text.
  const PacketOnDisk routed = ReadPacket(ReadText(out / "00F00006.OUT"));
  EXPECT_TRUE(routed.complete);
  EXPECT_EQ(znstring::ADDRTOADDRSTR(routed.orig), "2:240/100");
  EXPECT_EQ(znstring::ADDRTOADDRSTR(routed.dest), "2:240/6");
  EXPECT_EQ(routed.password, "ERNAPW");
  ASSERT_EQ(routed.messages.size(), 1u);
  const PacketOnDisk::Message& nm = routed.messages[0];
  EXPECT_EQ(std::vector<uint16_t>({nm.orig_node, nm.orig_net, nm.dest_node, nm.dest_net}),
            std::vector<uint16_t>({5, 240, 1, 250}));
  EXPECT_EQ(nm.from + "|" + nm.to + "|" + nm.subject, "Hans Hub|Fritz Fern|Routed");
  const std::string text = packet_maker::Text(netmail);
  EXPECT_EQ(nm.text.substr(0, text.size()), text);
  EXPECT_EQ(nm.text.substr(text.size(), 18), "\x01Via 2:240/100 @20") << nm.text;
}

// The node set up as above, the windows left open; cron's toss meanwhile
// creates an area for the hub's echomail and the area manager connects the
// downlink to an area. The sysop's next saves keep all of it: what the
// windows entered and what the toss wrote.
TEST_F(NewNodeInTmux, WhatATossWritesWhileTheWindowsAreOpenOutlivesTheirNextSaves) {
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("tmux"), "tmux");
  TAVRIX_REQUIRE_PEER(peer_required::OnPath("zip") && peer_required::OnPath("unzip"), "zip and unzip");
  ASSERT_TRUE(fs::is_empty(home_));
  // The hub checks its password and may create areas; the chat area starts
  // without links.
  EnterTheNode("Down Space Down Down Space", false);
  if (HasFatalFailure()) return;

  // The hub sends an echomail of a known area and one of an area this node
  // does not carry yet; the downlink asks the area manager for the chat.
  packet_maker::Message known = packet_maker::HubEcho("FIDO.TEST", kHub, kUs, 1, 0x5a000000);
  packet_maker::Message unknown = packet_maker::HubEcho("FIDO.NEU", kHub, kUs, 2, 0x5a000000);
  packet_maker::Message request;
  request.orig = kDownlink;
  request.dest = kUs;
  request.from = "Erna Empfang";
  request.to = "Areafix";
  request.subject = "ERNAMGR";
  request.msgid = "2:240/6 5b000001";
  request.body = "+FIDO.CHAT\r";
  ASSERT_TRUE(packet_maker::WritePacket(Mailer("in") + "5a000001.pkt",
                                        packet_maker::MakePacket(kHub, kUs, "HUBPW", {known, unknown})));
  ASSERT_TRUE(packet_maker::WritePacket(Mailer("in") + "5b000001.pkt",
                                        packet_maker::MakePacket(kDownlink, kUs, "ERNAPW", {request})));
  ASSERT_TRUE(tmux_.Running()) << "the windows closed before the toss";
  CronTxr2("TOSS MGR");
  EXPECT_EQ(Err(), "");
  ASSERT_TRUE(Files(root_ / "mailer" / "in").empty()) << "the packets were not tossed\n" << Out() << Log();
  EXPECT_EQ(Count("fidotest"), 1);
  // What the toss wrote into the area store, the windows still showing
  // their own lists.
  ASSERT_TRUE(Has(AreaSection(ReadText(home_ / "txrarea.ini"), "FIDO.NEU"), "Link=2:240/5\n"))
      << "no area created\n" << ReadText(home_ / "txrarea.ini") << Log();
  ASSERT_TRUE(Has(AreaSection(ReadText(home_ / "txrarea.ini"), "FIDO.CHAT"), "Link=2:240/6\n"))
      << "the area manager did not connect the downlink\n" << ReadText(home_ / "txrarea.ini") << Log();

  // The sysop saves the whole configuration, then the areas and the links
  // by themselves, and ends.
  ASSERT_TRUE(tmux_.Running()) << "the windows closed during the toss";
  SaveFromMenu("M-s s");
  if (HasFatalFailure()) return;
  SaveFromMenu("M-a s");
  if (HasFatalFailure()) return;
  SaveFromMenu("M-l s");
  if (HasFatalFailure()) return;
  Quit();
  if (HasFatalFailure()) return;

  // Nothing is lost: what the windows entered,
  const std::string ini = ReadText(home_ / "tavrix.ini");
  for (const std::string& line : std::vector<std::string>{"MainAka=2:240/100\n", "Aka=2:240/101\n",
                                                          "InBound=" + Mailer("in") + "\n", "MAILER=BINKLEY\n"})
    EXPECT_TRUE(Has(ini, line)) << "tavrix.ini lacks " << line << ini;
  EXPECT_TRUE(Has(ReadText(home_ / "txrgroup.ini"), "Tag=A\nDesc=Fido Echos\n"))
      << ReadText(home_ / "txrgroup.ini");
  const std::string links = ReadText(home_ / "txrlink.ini");
  for (const char* line : {"[2:240/5]\nsysop=Hans Hub\n", "[2:240/6]\nsysop=Erna Empfang\n", "Autocreate=1\n"})
    EXPECT_TRUE(Has(links, line)) << "txrlink.ini lacks " << line << links;
  EXPECT_EQ(ReadText(home_ / "txrroute.cfg").substr(0, 16), "2:240/6 2:250/*\n")
      << ReadText(home_ / "txrroute.cfg");
  const std::string areas = ReadText(home_ / "txrarea.ini");
  struct Expected {
    const char* tag;
    std::vector<const char*> lines;
  };
  for (const Expected& area : std::vector<Expected>{
           {"FIDO.TEST", {"Basetyp=J\n", "Group=A\n", "Link=2:240/5\n", "Link=2:240/6\n"}},
           {"FIDO.TECH", {"Basetyp=J\n", "Group=A\n", "Link=2:240/5\n", "Link=2:240/6\n"}},
           // and what the toss wrote meanwhile.
           {"FIDO.CHAT", {"Basetyp=J\n", "Group=A\n", "Link=2:240/6\n"}},
           {"FIDO.NEU", {"Typ=E\n", "Link=2:240/5\n"}}}) {
    const std::string section = AreaSection(areas, area.tag);
    if (section.empty()) {
      ADD_FAILURE() << area.tag << " lost from txrarea.ini\n" << areas;
      continue;
    }
    for (const char* line : area.lines) EXPECT_TRUE(Has(section, line)) << area.tag << " lacks " << line << section;
  }

  // The next toss knows both: the chat's echomail is stored and goes on to
  // the downlink, the new area is not created again. The mailer has sent
  // what lay in the outbound.
  const fs::path out = root_ / "mailer" / "out";
  for (const std::string& file : Files(out)) fs::remove(out / file);
  fs::remove(home_ / "TAVRIX.LOG");
  const packet_maker::Message chat = packet_maker::HubEcho("FIDO.CHAT", kHub, kUs, 3, 0x5a000000);
  const packet_maker::Message again = packet_maker::HubEcho("FIDO.NEU", kHub, kUs, 4, 0x5a000000);
  ASSERT_TRUE(packet_maker::WritePacket(Mailer("in") + "5a000002.pkt",
                                        packet_maker::MakePacket(kHub, kUs, "HUBPW", {chat, again})));
  CronTxr2("TOSS PACK");
  EXPECT_EQ(Err(), "");
  ASSERT_TRUE(Files(root_ / "mailer" / "in").empty()) << "the packet was not tossed\n" << Out() << Log();
  EXPECT_EQ(Count("fidotest"), 1);
  EXPECT_EQ(Count("fidochat"), 1);
  EXPECT_FALSE(Has(Log(), "Autocreate")) << Log();
  const std::string flow = ReadText(out / "00F00006.FLO");
  ASSERT_TRUE(flow.starts_with("#" + out.string() + "/") && flow.ends_with("\n"))
      << flow << testing::PrintToString(Files(out)) << Log();
  const fs::path unpacked = root_ / "unpacked";
  fs::create_directories(unpacked);
  ASSERT_EQ(Shell("unzip -qq '" + flow.substr(1, flow.size() - 2) + "' -d '" + unpacked.string() + "'"), 0) << flow;
  const std::vector<std::string> packed = Files(unpacked);
  ASSERT_EQ(packed.size(), 1u) << testing::PrintToString(packed);
  const PacketOnDisk forwarded = ReadPacket(ReadText(unpacked / packed[0]));
  ASSERT_EQ(forwarded.messages.size(), 1u);
  EXPECT_TRUE(forwarded.messages[0].text.starts_with("AREA:FIDO.CHAT\r")) << forwarded.messages[0].text;
}

}  // namespace
