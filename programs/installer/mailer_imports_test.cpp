/*
 * Tests for the mailer importers: each test writes another mailer's setup or control files into a
 * scratch home, runs one importer on an ImportedSystem and checks the resulting settings, links,
 * aliases and reports. Several tests then open a second ImportedSystem on the same home to check
 * what the import wrote to disk. SetupRecord builds a binary SETUP.FD record field by field at
 * fixed offsets. Report checks rely on reports_ from ScratchHomeTest, so tests that expect several
 * runs clear it between them.
 */
#include <gtest/gtest.h>

#include "platform/byte_codec.h"
#include "programs/installer/frontdoor_importer.h"
#include "programs/installer/imported_system_for_tests.h"
#include "programs/installer/keyword_mailer_import.h"
#include "programs/installer/tmail_importer.h"
#include "shared/config/mailer_types.h"
#include "shared/config/processor_flags.h"
#include "shared/config/scratch_home_for_tests.h"
#include "support/znlib/znstring.h"

namespace {

// Parses text the same way for inputs and expected values, so comparisons do not depend on how the
// importers print an address.
TNodeAddr Addr(const char* text) {
  TNodeAddr a{};
  znstring::ADDRSTRTOADDR(text, a);
  return a;
}

// A FrontDoor setup record built from its layout.
class SetupRecord {
 public:
  // Starts as kFrontdoorSetupSize zero bytes with the accepted version word at offset 5, so a test
  // only sets the fields it checks.
  SetupRecord() : bytes_(kFrontdoorSetupSize, '\0') { U16(5, kFrontdoorSetupVersion); }
  void U16(size_t offset, uint16_t v) {
    bytes::Writer w;
    w.u16(v);
    Put(offset, w);
  }
  // Writes a zero-ended text of at most 70 characters; the tests place directory fields 71 bytes
  // apart (9406, 9477, 9548, ...).
  void Dir(size_t offset, const std::string& text) {
    bytes::Writer w;
    w.zstring(text, 70);
    Put(offset, w);
  }
  // Own addresses are 8-byte records from offset 9976; index 2 lands at 9976 + 16 = 9992.
  void Address(int index, const char* text) {
    bytes::Writer w;
    WriteNodeAddr(w, Addr(text));
    Put(9976 + 8 * index, w);
  }
  void Byte(size_t offset, uint8_t v) { bytes_[offset] = static_cast<char>(v); }
  const std::string& Bytes() const { return bytes_; }

 private:
  // Overwrites in place; the record keeps its length as long as the write ends inside it.
  void Put(size_t offset, const bytes::Writer& w) {
    bytes_.replace(offset, w.size(), reinterpret_cast<const char*>(w.data().data()), w.size());
  }
  std::string bytes_;
};

class MailerImport : public ScratchHomeTest {
 protected:
  // Counts the collected reports whose code is negative.
  int Errors() const {
    int n = 0;
    for (const Report& r : reports_) n += r.code < 0;
    return n;
  }
};

// Setup gives the netmail directory with a drive letter and the unsecure inbound with a trailing
// backslash; the route file mixes keyword case and holds lines that must not create links.
TEST_F(MailerImport, FrontdoorSetupAndRouteFile) {
  std::filesystem::create_directories(root_ / "fd");
  SetupRecord setup;
  setup.Dir(9406, home_ + "fd");
  setup.Dir(9477, "C:\\FD\\NETMAIL");
  setup.Dir(9619, home_ + "sema");
  setup.Dir(9690, "/fido/in");
  setup.Dir(9761, "/fido/unsec\\");
  setup.Dir(9832, "/fido/out");
  setup.Address(0, "2:240/5");
  // A zero address marks an unused slot, which is why AkaList ends with two entries.
  setup.Address(1, "0:0/0");  // empty entry
  setup.Address(2, "21:1/100");
  // The test expects this byte to switch on ProcessorFlag::Multiline.
  setup.Byte(11538, 1);
  Write("fd/SETUP.FD", setup.Bytes());
  Write("fd/route.fd",
        "; routing\n"
        "Route-To 2:240/100 2:240/*\n"
        "POLL 21:1/1\n"
        "ROUTE-TO\n"
        "Hold 2:240/7\n");

  {
    ImportedSystem config(home_);
    TFrontdoorImporter(config.Target, home_ + "fd/").Run();
    EXPECT_EQ(config.MailerType, MailerKind::Frontdoor);
    EXPECT_EQ(config.MailerPath, home_ + "fd/");
    EXPECT_EQ(config.NetmailBaseTyp.Letter(), 'N');
    // Backslashes become slashes; the drive letter stays and is reported instead.
    EXPECT_EQ(config.NetmailPath, "C:/FD/NETMAIL/");
    EXPECT_TRUE(AnyReportContains("Laufwerksbuchstabe"));
    EXPECT_EQ(config.InBound, "/fido/in/");
    // The trailing backslash turns into one trailing slash, not two.
    EXPECT_EQ(config.UnSecInBound, "/fido/unsec/");
    EXPECT_EQ(config.OutBound, "/fido/out/");
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::Multiline));
    ASSERT_EQ(config.AkaList.size(), 2u);
    EXPECT_EQ(config.AkaList[1], Addr("21:1/100"));

    // Only "Route-To 2:240/100" and "POLL 21:1/1" make links; the bare "ROUTE-TO" and the "Hold"
    // line do not.
    ASSERT_EQ(config.Links.Count(), 2u);
    TLink* link = config.Links.FindLink(Addr("2:240/100"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Rec.Sysop, "?????");
    // The new link takes the own address of its zone: 2:240/100 gets 2:240/5.
    EXPECT_EQ(link->Rec.UseAka, Addr("2:240/5"));
    EXPECT_TRUE(config.Links.FindLink(Addr("21:1/1")));
    // 21:1/1 is in zone 21, so its sender address is the zone-21 AKA 21:1/100.
    EXPECT_TRUE(Reported(" set PKT-AbsenderAKA to 21:1/100"));

    // A second run creates no link.
    TFrontdoorImporter(config.Target, home_ + "fd/").Run();
    // Links already present are not added again.
    EXPECT_EQ(config.Links.Count(), 2u);
  }
  // The settings are written by the import; the links with the other
  // stores when the installer ends (install_app_test.cpp).
  ImportedSystem reread(home_);
  // Opening a second ImportedSystem shows that the settings reached disk before the scope ended.
  EXPECT_EQ(reread.OutBound, "/fido/out/");
  EXPECT_EQ(reread.MailerType, MailerKind::Frontdoor);
}

// A setup that is too short or has another version word must leave no main configuration file and
// no outbound, although the mailer type is still set.
TEST_F(MailerImport, FrontdoorWrongOrDamagedSetupChangesNothingWritten) {
  const struct {
    const char* name;
    std::string bytes;
    const char* report;
  } cases[] = {
      {"short", std::string(9000, '\0'), "zu kurz oder beschädigt"},
      {"version", [] {
         SetupRecord r;
         r.U16(5, 0x200);
         return r.Bytes();
       }(), "False Frontdoor Version"},
  };
  for (const auto& c : cases) {
    // Cleared per case so that one case's report cannot satisfy the next case's check.
    reports_.clear();
    std::filesystem::create_directories(root_ / c.name);
    Write(std::string(c.name) + "/SETUP.FD", c.bytes);
    ImportedSystem config(home_);
    TFrontdoorImporter(config.Target, home_ + c.name + "/").Run();
    EXPECT_TRUE(AnyReportContains(c.report)) << c.name;
    EXPECT_EQ(config.MailerType, MailerKind::Frontdoor);
    EXPECT_TRUE(config.OutBound.empty()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(root_ / "tavrix.ini")) << c.name;
  }
  reports_.clear();
  ImportedSystem config(home_);
  TFrontdoorImporter(config.Target, home_ + "none/").Run();
  EXPECT_TRUE(Reported("Frondoor Setup " + home_ + "none/SETUP.FD nicht gefunden"));
}

// Covers a domain suffix, a repeated Address line, backslash paths, and outbound keywords that
// agree or conflict.
TEST_F(MailerImport, Binkley) {
  Write("binkley.cfg",
        "Address 2:240/5@fidonet\n"
        "Address 2:240/6\n"
        "NetFile \\bink\\unsec\n"
        "Protinbound /bink/in\n"
        "Hold /bink/out\n"
        "KnownSec /BINK/OUT\n"
        "ProtSec /bink/prot\n"
        "Flags /bink/flags\n"
        "Netmail /bink/netmail\n"
        "Sysop Ida Sysop\n");
  {
    ImportedSystem config(home_);
    ImportBinkley(config.Target, home_ + "binkley.cfg");
    EXPECT_EQ(config.MailerType, MailerKind::Binkley);
    EXPECT_EQ(config.MailerPath, home_);
    ASSERT_EQ(config.AkaList.size(), 1u);
    // The "@fidonet" domain is dropped, and only the first Address line becomes an AKA.
    EXPECT_EQ(config.AkaList[0], Addr("2:240/5"));
    EXPECT_TRUE(Reported("add   Aka 2:240/5"));
    EXPECT_EQ(config.UnSecInBound, "/bink/unsec/");
    EXPECT_EQ(config.InBound, "/bink/in/");
    // The same directory under KnownSec is no conflict; ProtSec's is.
    EXPECT_FALSE(Reported("Tavrix unterscheidet nicht zwischen HOLD und KNOWN Outbound"));
    EXPECT_TRUE(Reported("Tavrix unterscheidet nicht zwischen HOLD und PROT Outbound"));
    EXPECT_TRUE(Reported("setze bitte HOLD KNOWNSEC PROTSEC auf ein Verzeichnis"));
    // When the outbound keywords disagree, the ProtSec directory wins.
    EXPECT_EQ(config.OutBound, "/bink/prot/");
    EXPECT_EQ(config.SemaphorePath, "/bink/flags/");
    EXPECT_EQ(config.NetmailPath, "/bink/netmail/");
    EXPECT_EQ(config.NetmailBaseTyp.Letter(), 'N');
    EXPECT_TRUE(Reported("insert Alias/Sysop Name"));
    ASSERT_EQ(config.Aliases.Count(), 1);
    // The sysop name is stored upper-cased, with an empty area.
    EXPECT_EQ(config.Aliases.Name(1), "IDA SYSOP");
    EXPECT_EQ(config.Aliases.Area(1), "");
  }
  ImportedSystem reread(home_);
  EXPECT_EQ(reread.MailerType, MailerKind::Binkley);
  EXPECT_EQ(reread.InBound, "/bink/in/");
  // The alias is in the alias file; a rerun does not list it twice.
  ImportBinkley(reread.Target, home_ + "binkley.cfg");
  // The rerun reads the alias from the file and does not append it a second time.
  EXPECT_EQ(Read("txralias.cfg"), "IDA SYSOP\n");
}

// With 100 aliases already in the file, the sysop name is still announced but not added, and the
// file is left byte for byte.
TEST_F(MailerImport, SysopAliasOnlyWhileFewerThanAHundred) {
  std::string aliases;
  for (int i = 0; i < 100; ++i) aliases += "ALIAS NUMBER " + std::to_string(i) + "\n";
  Write("txralias.cfg", aliases);
  Write("xenia.cfg", "Sysop Late Name\n");
  ImportedSystem config(home_);
  ImportXenia(config.Target, home_ + "xenia.cfg");
  EXPECT_TRUE(Reported("insert Alias/Sysop Name"));
  EXPECT_EQ(config.Aliases.Count(), 100);
  EXPECT_EQ(Read("txralias.cfg"), aliases);
}

TEST_F(MailerImport, Xenia) {
  Write("xenia.cfg",
        "address 2:240/9.1\n"
        "flagdir /x/flags\n"
        "netfile /x/unsec\n"
        "safenetfile /x/in\n"
        "hold /x/out\n"
        "hudsonpath /x/hmb\n"
        "sysop Xena Sysop\n");
  ImportedSystem config(home_);
  ImportXenia(config.Target, home_ + "xenia.cfg");
  ASSERT_EQ(config.Aliases.Count(), 1);
  EXPECT_EQ(config.Aliases.Name(1), "XENA SYSOP");
  EXPECT_EQ(config.MailerType, MailerKind::Xenia);
  ASSERT_EQ(config.AkaList.size(), 1u);
  EXPECT_EQ(config.AkaList[0], Addr("2:240/9.1"));
  EXPECT_EQ(config.SemaphorePath, "/x/flags/");
  EXPECT_EQ(config.UnSecInBound, "/x/unsec/");
  EXPECT_EQ(config.InBound, "/x/in/");
  EXPECT_EQ(config.OutBound, "/x/out/");
  EXPECT_EQ(config.HMBPath, "/x/hmb/");
  EXPECT_TRUE(std::filesystem::exists(root_ / "tavrix.ini"));
}

// A missing config file is only reported: the mailer type keeps its earlier value and no main
// configuration file appears.
TEST_F(MailerImport, MissingKeywordFileChangesNothing) {
  ImportedSystem config(home_);
  const uint16_t mailer = config.MailerType;
  ImportBinkley(config.Target, home_ + "binkley.cfg");
  ImportXenia(config.Target, home_ + "xenia.cfg");
  EXPECT_TRUE(Reported(home_ + "binkley.cfg nicht gefunden"));
  EXPECT_TRUE(Reported(home_ + "xenia.cfg nicht gefunden"));
  EXPECT_EQ(config.MailerType, mailer);
  EXPECT_FALSE(std::filesystem::exists(root_ / "tavrix.ini"));
}

// "AKA 240/6" gives no zone, so the importer takes zone 2 from the Address line; "Kill_Transit No"
// leaves its flag off.
TEST_F(MailerImport, TMail) {
  Write("T-MAIL.CTL",
        "Address 2:240/5\n"
        "AKA 240/6\n"
        "Files /t/in\n"
        "UnSecured /t/unsec\n"
        "Flag_Dir /t/flags\n"
        "Packets /t/out\n"
        "Bink_Mode yes\n"
        "Mail_In /t/netmail\n"
        "Kill_Empty Yes\n"
        "Kill_Transit No\n");
  ImportedSystem config(home_);
  {
    TTMailImporter job(home_ + "T-MAIL.CTL", config.Target);
    // The constructor already finds the file, so Error is 0 before Run.
    EXPECT_EQ(job.Error, 0);
    job.Run();
  }
  ASSERT_EQ(config.AkaList.size(), 2u);
  EXPECT_EQ(config.AkaList[1], Addr("2:240/6"));
  EXPECT_EQ(config.InBound, "/t/in/");
  EXPECT_EQ(config.UnSecInBound, "/t/unsec/");
  EXPECT_EQ(config.SemaphorePath, "/t/flags/");
  EXPECT_EQ(config.OutBound, "/t/out/");
  EXPECT_EQ(config.MailerType, MailerKind::TMailBinkleyMode);
  EXPECT_EQ(config.NetmailPath, "/t/netmail/");
  EXPECT_TRUE(config.TestFlag(ProcessorFlag::Kill0ByteNM));
  EXPECT_FALSE(config.TestFlag(ProcessorFlag::KillSentNM));
  EXPECT_TRUE(std::filesystem::exists(root_ / "tavrix.ini"));

  // Rereading with "Bink_Mode no" switches the type back to the plain mode.
  Write("T-MAIL.CTL", "Bink_Mode no\n");
  TTMailImporter(home_ + "T-MAIL.CTL", config.Target).Run();
  EXPECT_EQ(config.MailerType, MailerKind::TMail);
}

// A missing control file sets Error to -1, but Run still writes the main configuration.
TEST_F(MailerImport, TMailMissingFileIsReportedAndTheConfigurationStillWritten) {
  ImportedSystem config(home_);
  TTMailImporter job(home_ + "T-MAIL.CTL", config.Target);
  EXPECT_EQ(job.Error, -1);
  EXPECT_TRUE(Reported("Datei " + home_ + "T-MAIL.CTL nicht gefunden"));
  job.Run();
  EXPECT_TRUE(std::filesystem::exists(root_ / "tavrix.ini"));
}

}  // namespace
