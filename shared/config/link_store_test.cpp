/*
 * Tests reading and writing the link list in its two stores: the text file with one section per
 * link address, and the compiled binary file of 174-byte records between a header and a trailer
 * that repeats it. Each test writes a file into the fixture's scratch directory, loads it into a
 * TLinkCollection and checks the records, the raw bytes, the file modes or the reports gathered in
 * reports_. One test runs text to binary to text, so every field must survive both encodings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "shared/config/ini_file.h"
#include "shared/config/link_collection.h"
#include "shared/config/store_test_dir.h"
#include "support/znlib/zndate.h"

namespace {

// Every key the reader knows; some values are changed on reading (lower-case passwords,
// MaxZipSize=1000), so the first test shows those rules.
const char kOneLink[] =
    "[2:240/100]\n"
    "sysop=Hans Muster\n"
    "comment=Hub\n"
    "useaka=2:240/1.7\n"
    "pktpwd=geheim\n"
    "mgrpwd=areapwd\n"
    "level=10\n"
    "packer=Z\n"
    "group=AB\n"
    "arcmailstatus=HC\n"
    "msgmailstatus=d\n"
    "SendErrMsg=1\n"
    "Notify=yes\n"
    "Capability=2+\n"
    "MaxPktSize=500000\n"
    "MaxZipSize=1000\n"
    "flow=12\n"
    "flowkb=3\n"
    "StatDate=01.02.03\n"
    "LastInDate=04.05.06\n";

// Numbers in the compiled store are little-endian, which Word and Long assemble byte by byte from
// offsets into the whole file.
class LinkStore : public StoreTestDir {
 protected:
  std::vector<uint8_t> Bytes(const std::string& name) const {
    const std::string text = Read(name);
    return std::vector<uint8_t>(text.begin(), text.end());
  }
  static uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
  }
  // The top byte is widened to uint32_t first, so a byte of 0x80 or more is not shifted into the
  // sign bit of an int.
  static int32_t Long(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                (uint32_t(b[at + 3]) << 24));
  }
  // If stat fails the zeroed struct gives 0, so a missing file fails the mode check instead of
  // passing it.
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
  }
};

}  // namespace

TEST_F(LinkStore, ReadsEveryKeyOfTheTextStore) {
  Write("txrlink.ini", kOneLink);
  TLinkCollection list;
  ASSERT_TRUE(list.LoadIni(Path("txrlink.ini")));
  ASSERT_EQ(list.Count(), 1u);
  const LinkRecord& rec = list.At(0)->Rec;
  EXPECT_EQ(rec.Address, (TNodeAddr{2, 240, 100, 0}));
  EXPECT_EQ(rec.Sysop, "Hans Muster");
  EXPECT_EQ(rec.Comment, "Hub");
  EXPECT_EQ(rec.UseAka, (TNodeAddr{2, 240, 1, 7}));
  EXPECT_EQ(rec.PktPwd, "GEHEIM");
  EXPECT_EQ(rec.MgrPwd, "AREAPWD");
  EXPECT_EQ(rec.Level, 10);
  EXPECT_EQ(rec.Packer, 'Z');
  EXPECT_EQ(rec.Group, "AB");
  // The arcmail letters fill the low nibble (HC gives 5) and the netmail letters the high one (d
  // gives 2).
  EXPECT_EQ(rec.MailStatus, 0x25);  // netmail direct, ARCmail hold and crash
  EXPECT_EQ(rec.LinkFlags, LinkFlag::Active | LinkFlag::SendErrMsg | LinkFlag::Notify);
  EXPECT_EQ(rec.Capability, LinkCapability::Type2Plus);
  EXPECT_EQ(rec.MaxPktSize, 500000u);
  // 1000 reads as 64000; the KeyRules rows show that nonzero values below 64000 are raised to it.
  EXPECT_EQ(rec.MaxZipSize, 64000u);
  EXPECT_EQ(rec.Flow, 12u);
  EXPECT_EQ(rec.FlowKb, 3u);
  EXPECT_EQ(rec.StatDate, zndate::DATESTRINGTODATE("01.02.03"));
  EXPECT_EQ(rec.LastInDate, zndate::DATESTRINGTODATE("04.05.06"));
  EXPECT_FALSE(list.IsModified());
}

TEST_F(LinkStore, KeyRules) {
  // A section with no keys loads as this record: address, Active and a blank packer, everything
  // else zero or empty.
  auto base = [] {
    LinkRecord r;
    r.Address = {2, 240, 5, 0};
    r.LinkFlags = LinkFlag::Active;
    r.Packer = ' ';
    return r;
  };
  // Each row holds the keys after the header and how they change the base record. The rows show
  // passwords upper-cased and cut to 8 and 15 characters, the group cut to 15 with its case kept,
  // MaxZipSize 0 and 64001 kept but 63999 raised to 64000, Passive=1 clearing Active, Flags=
  // replacing every flag and later option keys adding to it, hcd giving netmail status 7, and an
  // empty packer read as a blank.
  struct Row {
    std::string entries;
    std::function<void(LinkRecord&)> change;
  } rows[] = {
      {"", [](LinkRecord&) {}},
      // A packet carries 8 password characters.
      {"pktpwd=abcdefghijk\n", [](LinkRecord& r) { r.PktPwd = "ABCDEFGH"; }},
      {"mgrpwd=0123456789abcdefgh\n", [](LinkRecord& r) { r.MgrPwd = "0123456789ABCDE"; }},
      {"group=abcdefghijklmnopq\n", [](LinkRecord& r) { r.Group = "abcdefghijklmno"; }},
      {"MaxZipSize=0\n", [](LinkRecord&) {}},
      {"MaxZipSize=63999\n", [](LinkRecord& r) { r.MaxZipSize = 64000; }},
      {"MaxZipSize=64001\n", [](LinkRecord& r) { r.MaxZipSize = 64001; }},
      // Option values are switch words: 0 and no switch off.
      {"Passive=0\n", [](LinkRecord&) {}},
      {"Passive=1\n", [](LinkRecord& r) { r.LinkFlags = 0; }},
      {"SendErrMsg=no\n", [](LinkRecord&) {}},
      {"Notify=on\n", [](LinkRecord& r) { r.LinkFlags |= LinkFlag::Notify; }},
      {"Flags=6\n", [](LinkRecord& r) { r.LinkFlags = 6; }},
      {"Flags=6\nReadOnly=1\n", [](LinkRecord& r) { r.LinkFlags = 6 | LinkFlag::ReadOnly; }},
      {"Capability=2\n", [](LinkRecord& r) { r.Capability = 2; }},
      {"Capability=*\n", [](LinkRecord&) {}},
      {"arcmailstatus=N\nmsgmailstatus=hcd\n", [](LinkRecord& r) { r.MailStatus = 0x70; }},
      {"packer=\n", [](LinkRecord&) {}},
  };
  for (const Row& row : rows) {
    Write("txrlink.ini", "[2:240/5]\n" + row.entries);
    TLinkCollection list;
    ASSERT_TRUE(list.LoadIni(Path("txrlink.ini")));
    LinkRecord expect = base();
    row.change(expect);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.At(0)->Rec, expect) << row.entries;
  }
}

// An option value that is neither on nor off fails the load, named with
// file and line; the other links are still read.
TEST_F(LinkStore, AnOptionValueThatIsNoSwitchFailsTheLoad) {
  Write("txrlink.ini", "[2:240/5]\nsysop=A\nCheckPktPWD=ja\n[2:240/6]\nsysop=B\n");
  TLinkCollection list;
  EXPECT_FALSE(list.LoadIni(Path("txrlink.ini")));
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_TRUE(AnyReportContains(Path("txrlink.ini") + " Zeile 3: CheckPktPWD=ja ist kein Schalterwert"));
}

TEST_F(LinkStore, SecondSectionWithTheSameAddressIsReportedAndDropped) {
  // The third section's address 2:240/5.0 parses to the same address as the first; the first is
  // kept, the duplicate dropped and reported, and the load still succeeds.
  Write("txrlink.ini",
        "[2:240/5]\nsysop=First\n\n[2:240/6]\nsysop=Other\n\n[2:240/5.0]\nsysop=Second\n");
  TLinkCollection list;
  ASSERT_TRUE(list.LoadIni(Path("txrlink.ini")));
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.At(0)->Rec.Sysop, "First");
  EXPECT_EQ(list.At(1)->Rec.Sysop, "Other");
  const auto* report = Reported("Fehler: Link mehrfach vorhanden 2:240/5");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->code, -1);
  EXPECT_EQ(report->level, 255);
}

TEST_F(LinkStore, EntryBeforeFirstSectionFailsTheLoad) {
  Write("txrlink.ini", "sysop=nobody\n[2:240/5]\n");
  TLinkCollection list;
  EXPECT_FALSE(list.LoadIni(Path("txrlink.ini")));
  EXPECT_TRUE(AnyReportContains("inifile error in "));
}

TEST_F(LinkStore, IniToTxrToIniKeepsEveryField) {
  Write("txrlink.ini", kOneLink);
  TLinkCollection fromIni;
  ASSERT_TRUE(fromIni.LoadIni(Path("txrlink.ini")));
  fromIni.SaveTxr(Path("txrlink.txr"));

  const std::vector<uint8_t> b = Bytes("txrlink.txr");
  // Header: a 10-byte signature, at offset 10 a word checked on load as the structure version
  // (14), at offset 12 the record count; then one 174-byte record per link and a 14-byte trailer
  // equal to the header, 202 bytes here.
  ASSERT_EQ(b.size(), 14u + 174u + 14u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 10), "TXRLINKCFG");
  EXPECT_EQ(Word(b, 10), 14);
  EXPECT_EQ(Word(b, 12), 1);
  const size_t rec = 14;
  // UseAka at record offset 49: bytes 63-70 of the file.
  EXPECT_EQ(Word(b, 63), 2);
  EXPECT_EQ(Word(b, 65), 240);
  EXPECT_EQ(Word(b, 67), 1);
  EXPECT_EQ(Word(b, 69), 7);
  // PktPwd is stored as a length byte followed by the characters, with the unused bytes after them
  // zero.
  EXPECT_EQ(b[rec + 57], 6);  // PktPwd length
  EXPECT_EQ(std::string(b.begin() + rec + 58, b.begin() + rec + 64), "GEHEIM");
  for (size_t i = rec + 64; i < rec + 67; ++i) EXPECT_EQ(b[i], 0) << i;
  // MailStatus, MaxZipSize and the two dates sit at record offsets 102, 162, 166 and 170; the
  // longs are little-endian.
  EXPECT_EQ(b[rec + 102], 0x25);
  EXPECT_EQ(Word(b, rec + 103), 3);
  EXPECT_EQ(Long(b, rec + 105), 0x205);
  EXPECT_EQ(Long(b, rec + 162), 64000);
  EXPECT_EQ(Long(b, rec + 166), zndate::DATESTRINGTODATE("01.02.03"));
  EXPECT_EQ(Long(b, rec + 170), zndate::DATESTRINGTODATE("04.05.06"));
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 188, b.end()),
            std::vector<uint8_t>(b.begin(), b.begin() + 14));

  TLinkCollection fromTxr;
  ASSERT_TRUE(fromTxr.LoadTxr(Path("txrlink.txr")));
  ASSERT_EQ(fromTxr.Count(), 1u);
  EXPECT_EQ(fromTxr.At(0)->Rec, fromIni.At(0)->Rec);

  fromTxr.SaveIni(Path("again.ini"));
  TLinkCollection again;
  ASSERT_TRUE(again.LoadIni(Path("again.ini")));
  ASSERT_EQ(again.Count(), 1u);
  EXPECT_EQ(again.At(0)->Rec, fromIni.At(0)->Rec);
  const std::string text = Read("again.ini");
  // Written text turns flags back into option keys and status nibbles back into letters; an active
  // link gets no Passive key.
  EXPECT_NE(text.find("\nSendErrMsg=1\n"), std::string::npos);
  EXPECT_NE(text.find("\narcmailstatus=HC\n"), std::string::npos);
  EXPECT_NE(text.find("\nCapability=2+\n"), std::string::npos);
  EXPECT_EQ(text.find("Passive"), std::string::npos);
}

TEST_F(LinkStore, WriteIniKeyOrder) {
  TLinkCollection list;
  auto link = std::make_unique<TLink>();
  link->Rec.Address = {2, 240, 5, 0};
  link->Rec.Sysop = "Eva";
  link->Rec.Packer = 'A';
  link->Rec.LinkFlags = LinkFlag::CheckPktPwd | LinkFlag::ReadOnly;  // not active
  // Saving folds whole kilobytes: 3000 / 1024 gives the flowkb=2 below.
  link->Bytes = 3000;
  list.Insert(std::move(link));
  list.SaveIni(Path("txrlink.ini"));
  const std::string text = Read("txrlink.ini");
  // Keys come in a fixed order; comment, flow, the dates and options that are off are left out,
  // while the empty passwords and group, level 0 and the zero sizes are written.
  const std::string expect =
      "[2:240/5]\n"
      "sysop=Eva\n"
      "useaka=0:0/0\n"
      "pktpwd=\n"
      "mgrpwd=\n"
      "level=0\n"
      "packer=A\n"
      "group=\n"
      "arcmailstatus=N\n"
      "msgmailstatus=N\n"
      "Passive=1\n"
      "CheckPktPWD=1\n"
      "ReadOnly=1\n"
      "Capability=*\n"
      "MaxPktSize=0\n"
      "MaxZipSize=0\n"
      "flowkb=2\n"
      "\n";
  // Text ahead of the first blank line is skipped; the link section follows it.
  ASSERT_NE(text.find("\n\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.find("\n\n") + 2), expect);
  EXPECT_FALSE(list.IsModified());
}

TEST_F(LinkStore, FilesHoldingPasswordsAreOwnerOnly) {
  // Under the usual umask a file would be readable by everybody.
  const mode_t savedMask = umask(022);
  Write("txrlink.ini", kOneLink);
  TLinkCollection list;
  ASSERT_TRUE(list.LoadIni(Path("txrlink.ini")));
  list.SaveTxr(Path("txrlink.txr"));
  list.SaveIni(Path("new.ini"));
  EXPECT_EQ(Mode(Path("txrlink.txr")), 0600u);
  EXPECT_EQ(Mode(Path("new.ini")), 0600u);
  umask(savedMask);
  // No report may quote the packet password read from the file.
  for (const auto& report : reports_) EXPECT_EQ(report.text.find("GEHEIM"), std::string::npos);
}

TEST_F(LinkStore, SaveIniBacksUpAndEmptyListWritesNothing) {
  Write("txrlink.ini", kOneLink);
  TLinkCollection empty;
  // Saving an empty list writes no file, and the old contents are kept as txrlink.bak.
  empty.SaveIni(Path("txrlink.ini"));
  EXPECT_FALSE(platform::PathExists(Path("txrlink.ini")));
  EXPECT_EQ(Read("txrlink.bak"), kOneLink);
}

TEST_F(LinkStore, SaveIniNamesTheFileItWrites) {
  Write("txrlink.ini", kOneLink);
  TLinkCollection links;
  ASSERT_TRUE(links.LoadIni(Path("txrlink.ini")));
  // Reports from loading are dropped so that only the save's own report is counted.
  reports_.clear();
  links.SaveIni(Path("txrlink.ini"));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].text, LangText(1002) + Path("txrlink.ini"));
}

TEST_F(LinkStore, EmptyListIsHeaderAndTrailer) {
  TLinkCollection list;
  list.SaveTxr(Path("txrlink.txr"));
  EXPECT_NE(Reported("schreibe txrlink.txr"), nullptr);
  EXPECT_EQ(Bytes("txrlink.txr").size(), 28u);
  TLinkCollection again;
  EXPECT_TRUE(again.LoadTxr(Path("txrlink.txr")));
  EXPECT_EQ(again.Count(), 0u);
}

TEST_F(LinkStore, DamagedCompiledStores) {
  TLinkCollection two;
  for (uint16_t node : {1, 2}) {
    auto link = std::make_unique<TLink>();
    link->Rec.Address = {2, 240, node, 0};
    two.Insert(std::move(link));
  }
  // Two records with only addresses set: 28 + 2 * 174 = 376 bytes.
  const std::vector<uint8_t> good = two.EncodeTxr();
  ASSERT_EQ(good.size(), 28u + 2 * 174u);

  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    size_t loaded;
    std::vector<std::string> reports;
  };
  std::vector<uint8_t> cut(good.begin(), good.begin() + 14 + 174 + 100);
  std::vector<uint8_t> sixForFive = good;  // count 1, two records
  // The count word at offset 12 now says 1 while two records follow.
  sixForFive[12] = 1;
  std::vector<uint8_t> level13 = good;
  level13[10] = 13;
  std::vector<uint8_t> otherSign = good;
  otherSign[0] = 'X';
  const Case cases[] = {
      {"good", good, 2, {}},
      {"cut inside the last record", cut, 1,
       {"Link Count Fehler, gelesene und configurierte Anzahl ungleich", "txrlink.txr korrupt"}},
      {"more records than counted", sixForFive, 1, {"txrlink.txr korrupt"}},
      {"level 13", level13, 0, {"Link Datenstruktur Versionsfehler"}},
      {"wrong signature", otherSign, 0, {}},
  };
  for (const Case& c : cases) {
    reports_.clear();
    TLinkCollection list;
    // Only the good case may return true: no reports and both links loaded.
    EXPECT_EQ(list.DecodeTxr(c.data), c.reports.empty() && c.loaded == 2) << c.name;
    EXPECT_EQ(list.Count(), c.loaded) << c.name;
    std::vector<std::string> texts;
    for (const auto& r : reports_) texts.push_back(r.text);
    EXPECT_EQ(texts, c.reports) << c.name;
  }
}

TEST_F(LinkStore, MissingCompiledStoreIsReported) {
  TLinkCollection list;
  EXPECT_FALSE(list.LoadTxr(Path("txrlink.txr")));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].code, -1);
  EXPECT_EQ(reports_[0].text, "txrlink.txr nicht gefunden");
}
