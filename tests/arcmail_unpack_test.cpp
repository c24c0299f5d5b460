// Inbound ARCmail through `txr2 UNZIP` with the Debian archivers: every
// format they make is recognised by its first bytes and unpacked; what a
// bundle holds besides packets, and what its name says, changes nothing
// outside the inbound.
#include <string>
#include <vector>

#include "tests/support/arcmail_home.h"

using namespace arcmail_home;

namespace {

// A packet header with nothing behind it but the terminator; its bytes are
// what the test follows through the archive.
std::string SmallPacket(char tag) {
  std::string p(58, '\0');
  p[18] = 2;    // packet type 2
  p[40] = tag;  // a byte of the header's filler marks the packet
  return p + std::string(2, '\0');
}

uint16_t Crc16Arc(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An LHA archive of level-0 headers with stored ("-lh0-") members, which
// Debian can extract but no Debian program writes:
//   0 header size (from byte 2 on)  1 header checksum  2 "-lh0-"
//   7 packed size  11 original size  15 DOS time and date  19 attribute
//  20 level 0  21 name length  22 name  then CRC-16 of the data; the data;
//  a 0 byte ends the archive.
std::string StoredLha(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (const auto& [name, data] : members) {
    std::string h = "-lh0-";
    Put32(h, static_cast<uint32_t>(data.size()));
    Put32(h, static_cast<uint32_t>(data.size()));
    Put32(h, 0x58210000);  // 2024-01-01 00:00
    h += '\x20';
    h += '\0';
    h += static_cast<char>(name.size());
    h += name;
    uint16_t crc = Crc16Arc(data);
    h += static_cast<char>(crc & 0xFF);
    h += static_cast<char>(crc >> 8);
    uint8_t sum = 0;
    for (unsigned char c : h) sum = static_cast<uint8_t>(sum + c);
    out += static_cast<char>(h.size());
    out += static_cast<char>(sum);
    out += h + data;
  }
  return out + std::string(1, '\0');
}

class ArcmailUnpack : public ArcmailHome {
 protected:
  std::vector<std::string> PacketContents(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().extension() != ".ERR") found.push_back(ReadText(e.path()));
    std::sort(found.begin(), found.end());
    return found;
  }
};

// Cron started through `env -i` gives no PATH at all: without txrzip.ini the
// archivers are looked for where the C library's exec functions look then,
// and the bundle is unpacked instead of waiting for ever.
TEST_F(ArcmailUnpack, WithoutPathTheArchiversOfTheSystemsDefaultPathUnpack) {
  ASSERT_FALSE(fs::exists(home_ / "txrzip.ini"));
  const fs::path src = root_ / "src";
  WriteText(src / "0000000A.PKT", SmallPacket('A'));
  ASSERT_EQ(Shell("cd '" + src.string() + "' && zip -q -j '" + Dir("in") + "00000001.MO0' 0000000A.PKT"), 0);
  EXPECT_EQ(CronWithoutPath("txr2", "UNZIP"), 0) << Err();
  EXPECT_TRUE(Files(home_ / "in").empty()) << Log();
  EXPECT_EQ(PacketContents(home_ / "tmpin"), (std::vector<std::string>{SmallPacket('A')})) << Log();
}

TEST_F(ArcmailUnpack, EveryDebianFormatIsRecognisedAndUnpacked) {
  fs::path src = root_ / "src";
  fs::create_directories(src);
  WriteText(src / "0000000A.PKT", SmallPacket('A'));
  WriteText(src / "0000000B.PKT", SmallPacket('B'));
  WriteText(src / "0000000C.PKT", SmallPacket('C'));
  std::string in = (home_ / "in").string();
  // Names that say nothing true about the format: the first bytes decide.
  ASSERT_EQ(Shell("cd '" + src.string() + "' && zip -q -j '" + in + "/00000001.MO0' 0000000A.PKT"), 0);
  ASSERT_EQ(Shell("cd '" + src.string() + "' && arj a -e -y '" + in +
                  "/00000002.tu1' 0000000B.PKT >/dev/null"), 0);
  ASSERT_EQ(Shell("cd '" + src.string() + "' && arc a '" + in + "/00000003.we2' 0000000C.PKT >/dev/null"), 0);
  WriteText(home_ / "in" / "00000004.SA9", StoredLha({{"0000000D.PKT", SmallPacket('D')}}));
  // The local inbound is unpacked in place.
  WriteText(home_ / "local" / "00000005.fr0", StoredLha({{"0000000E.pkt", SmallPacket('E')}}));

  EXPECT_EQ(Txr2("UNZIP"), 0) << Err();
  EXPECT_TRUE(Files(home_ / "in").empty());
  EXPECT_EQ(PacketContents(home_ / "tmpin"),
            (std::vector<std::string>{SmallPacket('A'), SmallPacket('B'), SmallPacket('C'),
                                      SmallPacket('D')}));
  EXPECT_EQ(Files(home_ / "local"), (std::vector<std::string>{"0000000E.pkt"}));
  EXPECT_EQ(ReadText(home_ / "local" / "0000000E.pkt"), SmallPacket('E'));
}

// The temporary inbound is only the run's own: missing, it is made.
TEST_F(ArcmailUnpack, AMissingTempInboundIsMadeAndUnpackedInto) {
  fs::path src = root_ / "src";
  WriteText(src / "0000000A.PKT", SmallPacket('A'));
  fs::remove_all(home_ / "tmpin");
  ASSERT_EQ(Shell("cd '" + src.string() + "' && zip -q -j '" + (home_ / "in").string() + "/00000001.MO0' 0000000A.PKT"),
            0);
  EXPECT_EQ(Txr2("UNZIP"), 0) << Err();
  EXPECT_TRUE(Files(home_ / "in").empty());
  EXPECT_EQ(PacketContents(home_ / "tmpin"), std::vector<std::string>{SmallPacket('A')});
}

TEST_F(ArcmailUnpack, SamePacketNameInTwoBundlesKeepsBoth) {
  fs::path a = root_ / "a", b = root_ / "b";
  WriteText(a / "12345678.PKT", SmallPacket('1'));
  WriteText(b / "12345678.PKT", SmallPacket('2'));
  std::string in = (home_ / "in").string();
  ASSERT_EQ(Shell("cd '" + a.string() + "' && zip -q -j '" + in + "/0000AAAA.MO0' 12345678.PKT"), 0);
  ASSERT_EQ(Shell("cd '" + b.string() + "' && zip -q -j '" + in + "/0000BBBB.MO0' 12345678.PKT"), 0);
  WriteText(home_ / "tmpin" / "12345678.pkt", SmallPacket('0'));  // left by an earlier run
  EXPECT_EQ(Txr2("UNZIP"), 0);
  EXPECT_EQ(PacketContents(home_ / "tmpin"),
            (std::vector<std::string>{SmallPacket('0'), SmallPacket('1'), SmallPacket('2')}));
}

TEST_F(ArcmailUnpack, ABundleNameIsNoCommand) {
  const std::string name = "x;touch PWNED;.mo0";
  WriteText(home_ / "in" / name, "no archive at all");
  Txr2("UNZIP");
  for (const fs::path& dir : {root_, home_, home_ / "in", home_ / "tmpin", bin_})
    EXPECT_FALSE(fs::exists(dir / "PWNED")) << dir;
  // Handled as a bad bundle: set aside so it is not tried again, reported.
  EXPECT_EQ(Files(home_ / "in"), (std::vector<std::string>{"x;touch PWNED;.ERR"}));
  EXPECT_EQ(ReadText(home_ / "in" / "x;touch PWNED;.ERR"), "no archive at all");
  EXPECT_TRUE(Files(home_ / "tmpin").empty());
  EXPECT_NE(Log().find("x;touch PWNED;.ERR"), std::string::npos);
}

TEST_F(ArcmailUnpack, MembersReachNothingOutsideAndOnlyPacketsAreTaken) {
  fs::path outside = root_ / "outside";
  WriteText(outside / "target.pkt", "keep me");
  // A zip whose members climb out of the directory and link outside, beside
  // a harmless text and one real packet; with `twin`, a second member of the
  // link's name would write through it, and the bundle is set aside whole.
  const std::string script =
      "import zipfile,stat,sys,warnings\n"
      "warnings.simplefilter('ignore')\n"
      "z=zipfile.ZipFile(sys.argv[1],'w')\n"
      "def link(name,target):\n"
      "  i=zipfile.ZipInfo(name); i.create_system=3\n"
      "  i.external_attr=(stat.S_IFLNK|0o777)<<16; z.writestr(i,target)\n"
      "z.writestr('../../climb.pkt','up')\n"
      "link('evil.pkt',sys.argv[2])\n"
      "if sys.argv[4]=='twin': z.writestr('EVIL.pkt','through the link')\n"
      "z.writestr('readme.txt','text')\n"
      "z.writestr('0000000F.PKT',sys.argv[3])\n"
      "z.close()\n";
  WriteText(root_ / "mkzip.py", script);
  for (const bool twin : {false, true}) {
    fs::remove_all(home_ / "tmpin");
    fs::create_directories(home_ / "tmpin");
    const std::string zipPath = (home_ / "in" / "0000CCCC.TH0").string();
    ASSERT_EQ(Shell("python3 '" + (root_ / "mkzip.py").string() + "' '" + zipPath + "' '" +
                    (outside / "target.pkt").string() + "' PACKET " + (twin ? "twin" : "single")), 0);
    Txr2("UNZIP");
    EXPECT_EQ(ReadText(outside / "target.pkt"), "keep me");
    EXPECT_FALSE(fs::exists(home_ / "climb.pkt"));
    EXPECT_FALSE(fs::exists(root_ / "climb.pkt"));
    for (const auto& e : fs::directory_iterator(home_ / "tmpin")) {
      EXPECT_FALSE(fs::is_symlink(e.symlink_status())) << e.path();
      EXPECT_TRUE(e.is_regular_file()) << e.path();
      EXPECT_NE(e.path().extension(), ".txt") << e.path();
    }
    const auto taken = PacketContents(home_ / "tmpin");
    EXPECT_EQ(std::find(taken.begin(), taken.end(), "PACKET") != taken.end(), !twin);
    EXPECT_EQ(Files(home_ / "in"), twin ? std::vector<std::string>{"0000CCCC.ERR"}
                                        : std::vector<std::string>{});
  }
  EXPECT_NE(Log().find("0000CCCC.TH0 enthaelt EVIL.pkt mehrfach, nicht entpackt"), std::string::npos)
      << Log();
}

// Two members of one name (any case, any directory) would land on one file:
// the bundle is kept whole for the sysop, in every format.
TEST_F(ArcmailUnpack, BundleWithTwoMembersOfOneNameIsSetAsideWhole) {
  fs::path a = root_ / "a", b = root_ / "b";
  WriteText(a / "12345678.PKT", SmallPacket('1'));
  WriteText(b / "12345678.pkt", SmallPacket('2'));
  const std::string in = (home_ / "in").string();
  ASSERT_EQ(Shell("cd '" + root_.string() + "' && zip -q '" + in + "/0000AAA1.MO0' a/12345678.PKT b/12345678.pkt"), 0);
  ASSERT_EQ(Shell("cd '" + root_.string() + "' && arj a -y '" + in +
                  "/0000AAA2.TU0' a/12345678.PKT b/12345678.pkt >/dev/null"), 0);
  WriteText(home_ / "in" / "0000AAA3.WE0",
            StoredLha({{"12345678.PKT", SmallPacket('1')}, {"12345678.PKT", SmallPacket('2')}}));
  const std::vector<std::string> before = Files(home_ / "in");
  EXPECT_EQ(Txr2("UNZIP"), 0) << Err();  // damaged data from outside, no slip of ours
  EXPECT_EQ(Files(home_ / "in"), (std::vector<std::string>{"0000AAA1.ERR", "0000AAA2.ERR", "0000AAA3.ERR"}));
  EXPECT_TRUE(Files(home_ / "tmpin").empty());
  for (const char* name : {"0000AAA1.MO0", "0000AAA2.TU0", "0000AAA3.WE0"})
    EXPECT_NE(Log().find(std::string(name) + " enthaelt 12345678."), std::string::npos) << name << Log();
}

// A bundle that says it unpacks to more than MaxUnpackSize is refused before
// any archiver runs; each format's headers are read as its archiver wrote them.
TEST_F(ArcmailUnpack, BundleThatUnpacksToMoreThanTheLimitIsRefusedUnopened) {
  std::string ini = ReadText(home_ / "tavrix.ini");
  ini.replace(ini.find("[TXRLIMITS]\n"), 12, "[TXRLIMITS]\nMaxUnpackSize=1024\n");
  WriteText(home_ / "tavrix.ini", ini);
  fs::path src = root_ / "src";
  // 2 MB of one byte packs to a few KB.
  WriteText(src / "0000000A.PKT", std::string(2 << 20, 'x'));
  const std::string in = (home_ / "in").string();
  ASSERT_EQ(Shell("cd '" + src.string() + "' && zip -q -j '" + in + "/00000001.MO0' 0000000A.PKT"), 0);
  ASSERT_EQ(Shell("cd '" + src.string() + "' && arj a -e -y '" + in + "/00000002.TU0' 0000000A.PKT >/dev/null"), 0);
  ASSERT_EQ(Shell("cd '" + src.string() + "' && arc a '" + in + "/00000003.WE0' 0000000A.PKT >/dev/null"), 0);
  WriteText(home_ / "in" / "00000004.SA0", StoredLha({{"0000000D.PKT", std::string(2 << 20, 'y')}}));
  EXPECT_EQ(Txr2("UNZIP"), 0) << Err();
  EXPECT_EQ(Files(home_ / "in"),
            (std::vector<std::string>{"00000001.ERR", "00000002.ERR", "00000003.ERR", "00000004.ERR"}));
  EXPECT_TRUE(Files(home_ / "tmpin").empty());
  EXPECT_NE(Log().find("00000001.MO0 entpackt zu 2097152 Bytes, mehr als MaxUnpackSize 1024 KB"),
            std::string::npos)
      << Log();
  // No archiver ran.
  EXPECT_EQ(Log().find("ENTPACKE"), std::string::npos) << Log();
}

}  // namespace

// A bundle whose headers understate its member (1000 bytes declared, 20 MB
// of zeros inside) passes the check of the headers; the archiver is stopped
// once the extraction passes MaxUnpackSize, what it wrote is removed and the
// bundle is set aside with one ERROR line.
TEST_F(ArcmailUnpack, ArchiverIsStoppedWhenABundleUnpacksToMoreThanItsHeadersSay) {
  std::string ini = ReadText(home_ / "tavrix.ini");
  ini.replace(ini.find("[TXRLIMITS]\n"), 12, "[TXRLIMITS]\nMaxUnpackSize=1024\n");
  WriteText(home_ / "tavrix.ini", ini);
  const fs::path src = root_ / "src";
  fs::create_directories(src);
  ASSERT_EQ(Shell("head -c 20000000 /dev/zero >'" + (src / "0000000A.PKT").string() + "'"), 0);
  const fs::path bundle = home_ / "in" / "00000001.MO0";
  ASSERT_EQ(Shell("cd '" + src.string() + "' && zip -q -j '" + bundle.string() + "' 0000000A.PKT"), 0);
  // The unpacked size in the local header (offset 22) and in the central
  // directory's entry (offset 24) both say 1000.
  std::string zip = ReadText(bundle);
  const size_t central = zip.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  for (size_t at : {size_t{22}, central + 24}) zip.replace(at, 4, std::string("\xE8\x03\0\0", 4));
  WriteText(bundle, zip);

  EXPECT_EQ(Cron("txr2", "UNZIP"), 0) << Err();
  EXPECT_EQ(Files(home_ / "in"), (std::vector<std::string>{"00000001.ERR"}));
  EXPECT_TRUE(Files(home_ / "tmpin").empty()) << "what the archiver wrote stayed behind";
  const auto errors = LogMatches("entpackt zu mehr als MaxUnpackSize 1024 KB, Entpacken abgebrochen");
  ASSERT_EQ(errors.size(), 1u) << Log();
  EXPECT_NE(errors[0].find("ERROR"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("00000001.MO0"), std::string::npos) << errors[0];
}

// Entries of the inbound that are symbolic links are not followed: a link to
// a bundle or a packet outside the home is renamed to .LNK unread, with one
// ERROR line naming it, and what it points to stays as it was.
TEST_F(ArcmailUnpack, SymbolicLinksInTheInboundAreSetAsideUnread) {
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  const std::string packet = SmallPacket('L');
  WriteText(outside / "0000000B.PKT", packet);
  ASSERT_EQ(Shell("cd '" + outside.string() + "' && zip -q -j 00000002.MO0 0000000B.PKT"), 0);
  const std::string bundle = ReadText(outside / "00000002.MO0");
  struct Case {
    const char* link;
    const char* target;
    const char* aside;
  } cases[] = {{"00000002.MO0", "00000002.MO0", "00000002.LNK"},
               {"0000000C.PKT", "0000000B.PKT", "0000000C.LNK"}};
  for (const Case& c : cases) fs::create_symlink(outside / c.target, home_ / "in" / c.link);

  Cron("txr2", "UNZIP TOSS");
  EXPECT_EQ(Files(home_ / "in"), (std::vector<std::string>{"00000002.LNK", "0000000C.LNK"})) << Log();
  EXPECT_TRUE(Files(home_ / "tmpin").empty()) << "the linked bundle was unpacked";
  for (const Case& c : cases) {
    EXPECT_TRUE(fs::is_symlink(home_ / "in" / c.aside)) << c.link;
    const auto lines = LogMatches(std::string(c.link) + " ist ein symbolischer Link, nicht gelesen");
    ASSERT_EQ(lines.size(), 1u) << c.link << "\n" << Log();
    EXPECT_NE(lines[0].find("ERROR"), std::string::npos) << lines[0];
  }
  EXPECT_EQ(ReadText(outside / "0000000B.PKT"), packet);
  EXPECT_EQ(ReadText(outside / "00000002.MO0"), bundle);
  EXPECT_EQ(Log().find("ENTPACKE"), std::string::npos) << Log();
}
