/*
 * Tests of ImportMailbox with RemoteAccess, Proboard and Ezycom configurations. Record builds the
 * byte image of another program's file field by field, at fixed offsets, with bytes::Writer. The
 * MailboxImport fixture replaces ConsoleLine to collect printed lines in lines_, and it clears the
 * RA, PB and EZY variables so an empty directory has no fallback. EzycomImport lays out a full
 * Ezycom 1.48 system whose links and boards cover the cases the Ezycom reader treats differently.
 * The tests check the error texts and the target's settings, links and areas. They also check the
 * store files and that a second import adds nothing twice.
 */
#include "programs/installer/mailbox_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/byte_codec.h"
#include "programs/installer/console_line.h"
#include "programs/installer/ezycom_reader.h"
#include "programs/installer/imported_system_for_tests.h"
#include "programs/installer/proboard_reader.h"
#include "programs/installer/remote_access_reader.h"
#include "shared/config/processor_flags.h"
#include "shared/config/scratch_home_for_tests.h"
#include "support/znlib/znstring.h"

namespace {

TNodeAddr Addr(const char* text) {
  TNodeAddr a{};
  znstring::ADDRSTRTOADDR(text, a);
  return a;
}

// A record of another program built field by field from its layout.
class Record {
 public:
  // Zero-filled, so any field not set reads as zero.
  explicit Record(size_t size) : bytes_(size, '\0') {}
  Record& U8(size_t at, uint8_t v) {
    bytes_[at] = static_cast<char>(v);
    return *this;
  }
  Record& U16(size_t at, uint16_t v) {
    bytes::Writer w;
    w.u16(v);
    return Put(at, w);
  }
  // A length byte followed by the text, the layout StringAt reads.
  Record& Str(size_t at, const std::string& text) {
    bytes::Writer w;
    w.u8(static_cast<uint8_t>(text.size()));
    w.raw(text);
    return Put(at, w);
  }
  // The text written into a zero-padded field of width bytes, as TextAt reads it back.
  Record& Text(size_t at, const std::string& text, size_t width) {
    bytes::Writer w;
    w.zstring(text, width);
    return Put(at, w);
  }
  Record& Address(size_t at, const char* text) {
    bytes::Writer w;
    WriteNodeAddr(w, Addr(text));
    return Put(at, w);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  // Overwrites w.size() bytes from offset at with what the writer built.
  Record& Put(size_t at, const bytes::Writer& w) {
    bytes_.replace(at, w.size(), reinterpret_cast<const char*>(w.data().data()), w.size());
    return *this;
  }
  std::string bytes_;
};

class MailboxImport : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    // ConsoleLine is replaceable. The old one is kept and put back in TearDown, so other tests
    // print as usual.
    savedConsole_ = ConsoleLine;
    ConsoleLine = [this](const std::string& line) { lines_.push_back(line); };
    // With these unset, an empty directory has nothing to fall back on and gives the
    // missing-directory error.
    for (const char* v : {"RA", "PB", "EZY"}) unsetenv(v);
  }
  void TearDown() override {
    ConsoleLine = savedConsole_;
    ScratchHomeTest::TearDown();
  }
  // Created under root_, and returned as home_ + name + "/", the form a typed directory takes.
  std::string Dir(const std::string& name) {
    std::filesystem::create_directories(root_ / name);
    return home_ + name + "/";
  }

  std::vector<std::string> lines_;
  TConsoleLineProc savedConsole_;
};

Record RaConfig(uint16_t version) {
  Record r(kRaConfigSize);
  // The version word is at offset 0. The rest are the fields the RemoteAccess reader takes: paths,
  // three AKAs, the sysop name and the multi-line byte.
  r.U16(0, version)
      .Str(995, "C:\\RA\\MSGBASE")
      .Str(1056, "/bbs/ra")
      .Address(1178, "2:240/5")
      .Address(1186, "2:240/5")  // already taken: added once
      .Address(1194, "21:1/100")
      .Str(1374, "Karl Sysop")
      .U8(1538, 1);
  return r;
}

TEST_F(MailboxImport, RemoteAccessTakesPathsAliasAkasAndMultiline) {
  const std::string dir = Dir("ra");
  // Here the name is upper-case and elsewhere it is Config.RA; both are found.
  Write("ra/CONFIG.RA", RaConfig(kRa200Version).Bytes());
  ImportedSystem config(home_);
  EXPECT_EQ(ImportMailbox(config.Target, MailboxKind::RemoteAccess200, dir), "");
  EXPECT_EQ(config.MailboxType, MailboxKind::RemoteAccess200);
  EXPECT_EQ(config.MailBoxPath, "/bbs/ra/");
  // Backslashes become slashes and a closing '/' is added. The drive letter draws a report
  // containing "Laufwerksbuchstabe".
  EXPECT_EQ(config.HMBPath, "C:/RA/MSGBASE/");
  EXPECT_TRUE(AnyReportContains("Laufwerksbuchstabe"));
  // Three addresses are given but one repeats, so two are taken, each printed once.
  ASSERT_EQ(config.AkaList.size(), 2u);
  EXPECT_EQ(config.AkaList[1], Addr("21:1/100"));
  EXPECT_EQ(lines_, (std::vector<std::string>{" +2:240/5", " +21:1/100"}));
  EXPECT_TRUE(config.TestFlag(ProcessorFlag::Multiline));
  EXPECT_TRUE(Reported("setze Multiline/Multitasker-Flag"));
  EXPECT_EQ(Read("txralias.cfg"), "Karl Sysop\n");

  // The alias file is created only once; multi-line follows the file.
  Write("ra/CONFIG.RA", RaConfig(kRa200Version).Str(1374, "Other").U8(1538, 0).Bytes());
  EXPECT_EQ(ImportMailbox(config.Target, MailboxKind::RemoteAccess200, dir), "");
  // Unchanged: the alias file exists, so it is not rewritten.
  EXPECT_EQ(Read("txralias.cfg"), "Karl Sysop\n");
  // The flag is cleared because it follows the file both ways.
  EXPECT_FALSE(config.TestFlag(ProcessorFlag::Multiline));
}

TEST_F(MailboxImport, RemoteAccessOfAnotherVersionChangesNothing) {
  const std::string dir = Dir("ra");
  Write("ra/Config.RA", RaConfig(kRa250Version).Bytes());
  ImportedSystem config(home_);
  const uint16_t type = config.MailboxType;
  EXPECT_EQ(ImportMailbox(config.Target, MailboxKind::RemoteAccess200, dir),
            "falsche Version der Mailboxdateien");
  // The reader prints two lines naming the version expected and the version found.
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], "*** Fehler ***: das ist nicht RA 2.00");
  EXPECT_EQ(lines_[1], "                sondern RA 2.50");
  // Nothing changed: no type, no AKAs and no alias file.
  EXPECT_EQ(config.MailboxType, type);
  EXPECT_TRUE(config.AkaList.empty());
  EXPECT_FALSE(std::filesystem::exists(root_ / "txralias.cfg"));
}

TEST_F(MailboxImport, MissingOrDamagedConfigurations) {
  const std::string dir = Dir("bbs");
  // 100 bytes, too short for a RemoteAccess configuration, which gives the unreadable error.
  Write("bbs/config.ra", std::string(100, '\0'));  // cut short
  Write("bbs/config.pro", std::string(1999, '\0'));
  const struct {
    uint16_t kind;
    std::string dir;
    std::string text;
    size_t lines;
  } cases[] = {
      {MailboxKind::RemoteAccess200, "", "Mailbox Verzeichnis falsch oder nicht gefunden", 2},
      {MailboxKind::Proboard, "", "Mailbox Verzeichnis falsch oder nicht gefunden", 2},
      {MailboxKind::Ezycom110, "", "Mailbox Verzeichnis falsch oder nicht gefunden", 0},
      {MailboxKind::RemoteAccess250, dir, "Config Datei der Mailbox konnte nicht gelesen werden", 0},
      {MailboxKind::Proboard, dir, "Config Datei der Mailbox konnte nicht gelesen werden", 0},
      {MailboxKind::Ezycom148, dir, "Config Datei der Mailbox konnte nicht gelesen werden", 0},
      {MailboxKind::RemoteAccess200, home_ + "none/",
       "Config Datei der Mailbox konnte nicht gelesen werden", 1},
  };
  ImportedSystem config(home_);
  for (const auto& c : cases) {
    lines_.clear();
    EXPECT_EQ(ImportMailbox(config.Target, c.kind, c.dir), c.text) << c.kind << " " << c.dir;
    EXPECT_EQ(lines_.size(), c.lines) << c.kind << " " << c.dir;
    // Each failure returns before MailboxType is set, so it stays 0 throughout.
    EXPECT_EQ(config.MailboxType, 0) << c.kind;
  }
}

TEST_F(MailboxImport, ProboardOffersSixtyOfItsAkas) {
  const std::string dir = Dir("pb");
  Write("pb/config.pro", Record(kProboardConfigSize)
                             .Text(81, "Pia Board", 36)
                             .Text(239, "/bbs/pb/msg", 61)
                             .U8(1284, 1)
                             .Bytes());
  std::string akas;
  // Seventy addresses 2:240/1 to 2:240/70 are written, but the reader offers only the first sixty.
  for (int i = 1; i <= 70; ++i) {
    bytes::Writer w;
    WriteNodeAddr(w, TNodeAddr{2, 240, static_cast<uint16_t>(i), 0});
    akas.append(reinterpret_cast<const char*>(w.data().data()), w.size());
  }
  Write("pb/aka.pro", akas);
  // The reader below is given '', so it takes the directory from PB.
  setenv("PB", dir.c_str(), 1);

  TProboardReader reader("");
  ASSERT_EQ(reader.Error, MailboxReaderError::Ok);
  TNodeAddr addr{};
  EXPECT_TRUE(reader.GetAka(60, addr));
  EXPECT_EQ(addr, (TNodeAddr{2, 240, 60, 0}));
  EXPECT_FALSE(reader.GetAka(61, addr));

  ImportedSystem config(home_);
  EXPECT_EQ(ImportMailbox(config.Target, MailboxKind::Proboard, ""), "");
  EXPECT_EQ(config.MailboxType, MailboxKind::Proboard);
  EXPECT_EQ(config.AkaList.size(), 60u);
  // The mailbox path is the directory found through PB.
  EXPECT_EQ(config.MailBoxPath, dir);
  EXPECT_EQ(config.HMBPath, "/bbs/pb/msg/");
  EXPECT_EQ(Read("txralias.cfg"), "Pia Board\n");
}

// An Ezycom 1.48 system: two links, and boards of every kind.
class EzycomImport : public MailboxImport {
 protected:
  void SetUp() override {
    MailboxImport::SetUp();
    dir_ = Dir("ezy");
    Write("ezy/config.ezy", Record(kEzyConfigSize)
                                .Str(330, "/ezy/net")
                                .Str(452, "/ezy/msgbase")
                                .Str(1306, "/ezy/in")
                                .Str(1367, "/ezy/out1")
                                .Str(635, "/ezy/out2")
                                .Str(1550, "/ezy/sem")
                                .Bytes());
    Write("ezy/constant.ezy", Record(kEzycom148.ConstantSize)
                                  .Str(50, "Ezra Sysop")
                                  .U8(158, 0)
                                  .U16(181, 0x13)
                                  .U16(418, 500)
                                  .Address(423, "2:240/5")
                                  .Address(431, "2:240/5.1")
                                  .Bytes());
    // The first link record: address, group bits, packer, flag bits, areafix and packet passwords.
    Record first(kEzyLinkSize);
    first.Address(0, "2:240/100")
        .U8(31, 0x05)   // A, C
        .U8(34, 0x02)   // Z
        .U8(35, 3)      // 'A'
        .U8(36, 0x01 | 0x02 | 0x04 | 0x08)
        .Str(37, "fallback")
        .Str(58, " secret ")
        .U8(80, 1)
        .Text(150, "pktpw", 9);
    // An all-zero record between the two links is not taken: two links result.
    Record empty(kEzyLinkSize);
    Record second(kEzyLinkSize);
    second.Address(0, "3:1/1").Str(37, "other").U8(35, 9);
    // Trailing "cut" is less than a record, and it is reported as incomplete and dropped.
    Write("ezy/echomgr.ezy", first.Bytes() + empty.Bytes() + second.Bytes() + "cut");

    auto board = [](const std::string& name, uint8_t type) {
      Record r(kEzyBoardSize);
      r.Str(0, name).U8(120, type);
      return r;
    };
    // An echomail board with aging, size, level, origin, AKA, group and link fields set.
    Record echo = board("Fido Talk", 2);
    echo.Str(31, "fido.talk")
        .U8(123, 0x05)
        .U8(125, 30)
        .U8(126, 7)
        .U16(127, 500)
        .U16(131, 10)
        .U16(141, 20)
        .Str(162, "Ezycom origin")
        .U8(213, 2)
        .U8(218, 'F')
        .U8(223, 1)
        .U8(224, 0x05);  // link numbers 1 and 3
    Record net1 = board("Netmail", 1);
    Record net2 = board("Netmail", 1);
    // A board with a blank name and type 0, which is not imported.
    Record skipped = board("   ", 0);
    Record local = board("LOCAL", 0);
    local.Str(107, "FIDO.TALK");  // names an echomail area: the name is taken
    Record badTag = board("bad tag", 2);
    // A tag containing '/' is rejected and reported by name.
    badTag.Str(31, "BAD/TAG");
    Record passive = board("Passive", 4);
    passive.Str(31, "PASS.IVE");
    Write("ezy/messages.ezy", echo.Bytes() + net1.Bytes() + skipped.Bytes() + net2.Bytes() +
                                  local.Bytes() + badTag.Bytes() + passive.Bytes());
  }
  std::string dir_;
};

TEST_F(EzycomImport, LinksAreasAndSettings) {
  {
    ImportedSystem config(home_);
    ASSERT_EQ(ImportMailbox(config.Target, MailboxKind::Ezycom148, dir_), "");
    EXPECT_EQ(config.MailboxType, MailboxKind::Ezycom148);
    EXPECT_EQ(config.NetmailPath, "/ezy/net/");
    EXPECT_EQ(config.EzyMsgBase, "/ezy/msgbase/");
    EXPECT_EQ(config.InBound, "/ezy/in/");
    // Of the two outbound fields, the one at offset 635 ends up in OutBound.
    EXPECT_EQ(config.OutBound, "/ezy/out2/");
    EXPECT_EQ(config.SemaphorePath, "/ezy/sem/");
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::CRCDupeCheck));
    EXPECT_TRUE(config.TestFlag(ProcessorFlag::Kill0ByteNM));
    EXPECT_EQ(config.MailerType, 0x202);
    // The word 500 written at offset 418 arrives as 500 * 1024.
    EXPECT_EQ(config.MinDiskSpace, 500 * 1024);
    EXPECT_FALSE(config.TestFlag(ProcessorFlag::Multiline));

    ASSERT_EQ(config.Links.Count(), 2u);
    const TLink* link = config.FindLink(Addr("2:240/100"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Rec.UseAka, Addr("2:240/5"));
    EXPECT_EQ(link->Rec.Group, "ACZ");
    EXPECT_EQ(link->Rec.Packer, 'A');
    EXPECT_TRUE(link->TestFlag(LinkFlag::Active));
    EXPECT_TRUE(link->TestFlag(LinkFlag::AutoCreate));
    EXPECT_EQ(link->ArcmailStatus(), MailStatusBit::Hold);
    // The password " secret " is trimmed and upper-cased.
    EXPECT_EQ(link->Rec.MgrPwd, "SECRET");
    EXPECT_EQ(link->Rec.PktPwd, "PKTPW");
    EXPECT_EQ(link->Rec.Capability, 1);
    const TLink* foreign = config.FindLink(Addr("3:1/1"));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->Rec.Sysop, "AbsAKAs ?");
    // The foreign link gets the first own AKA as its AKA to use.
    EXPECT_EQ(foreign->Rec.UseAka, Addr("2:240/5"));
    EXPECT_EQ(foreign->Rec.MgrPwd, "OTHER");
    EXPECT_FALSE(foreign->TestFlag(LinkFlag::Active));

    const TArea* echo = config.FindArea("FIDO.TALK");
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->Rec.Typ, 'E');
    EXPECT_EQ(echo->Rec.BaseTyp.Letter(), 'E');
    EXPECT_EQ(echo->Rec.Nr, 1);
    EXPECT_EQ(echo->Rec.Path, "/ezy/msgbase/");
    EXPECT_EQ(echo->Rec.Desc, "Fido Talk");
    EXPECT_EQ(echo->Rec.Group, 'F');
    EXPECT_TRUE(echo->TestFlag(AreaFlag::ImportSeenBy));
    EXPECT_TRUE(echo->TestFlag(AreaFlag::ImportPath));
    EXPECT_TRUE(echo->TestFlag(AreaFlag::KillSeenBy));
    EXPECT_EQ(echo->Rec.DaysOld, 30);
    EXPECT_EQ(echo->Rec.AgeExtra, 7);
    EXPECT_EQ(echo->Rec.MaxMsgs, 500);
    EXPECT_EQ(echo->Rec.ReadLevel, 0);  // levels only for areas that existed
    EXPECT_EQ(echo->Rec.Origin, "Ezycom origin");
    EXPECT_EQ(echo->Rec.MainAka, Addr("2:240/5.1"));
    EXPECT_EQ(echo->Rec.Uplink, Addr("2:240/100"));
    // Link bits 0x05 select link numbers 1 and 3. Number 2 is the empty record, so the second
    // entry is 3:1/1.
    ASSERT_EQ(echo->Links.size(), 2u);
    EXPECT_EQ(echo->Links[1]->Rec.Address, Addr("3:1/1"));

    const TArea* net = config.FindArea("NETMAIL");
    ASSERT_TRUE(net);
    EXPECT_EQ(net->Rec.Typ, 'N');
    EXPECT_EQ(net->Rec.Group, '0');
    EXPECT_EQ(net->Rec.Nr, 4);  // the second board of that name
    const TArea* local = config.FindArea("LOCAL");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->Rec.Typ, 'L');
    const TArea* passive = config.FindArea("PASS.IVE");
    ASSERT_TRUE(passive);
    EXPECT_EQ(passive->Rec.BaseTyp.Letter(), 'P');
    EXPECT_EQ(passive->Rec.Typ, '*');
    EXPECT_TRUE(passive->TestFlag(AreaFlag::Passive));
    EXPECT_FALSE(config.FindArea("BAD/TAG"));
    EXPECT_TRUE(AnyReportContains("BAD/TAG"));
    // Four areas: FIDO.TALK, NETMAIL, LOCAL and PASS.IVE. The blank, the bad tag and the second
    // Netmail add none.
    EXPECT_EQ(config.Areas.Count(), 4u);
    // The last console line carries board number 7, the passive board.
    EXPECT_EQ(lines_.back(), "    7 Passive");
    EXPECT_TRUE(Reported(dir_ + "echomgr.ezy: unvollständiger Datensatz am Dateiende, nicht übernommen"));
  }
  // Both stores were written; the link store holds passwords.
  struct stat st {};
  // The link store holds passwords: owner-only mode. No report text may contain either password.
  ASSERT_EQ(stat((home_ + "txrlink.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(Read("txrlink.ini").find("SECRET"), std::string::npos);
  for (const Report& r : reports_) {
    EXPECT_EQ(r.text.find("SECRET"), std::string::npos) << r.text;
    EXPECT_EQ(r.text.find("PKTPW"), std::string::npos) << r.text;
  }

  // The stores read back, and a second import adds nothing but the levels.
  ImportedSystem config(home_);
  ASSERT_EQ(config.Links.Count(), 2u);
  ASSERT_EQ(config.Areas.Count(), 4u);
  ASSERT_EQ(ImportMailbox(config.Target, MailboxKind::Ezycom148, dir_), "");
  EXPECT_EQ(config.Links.Count(), 2u);
  EXPECT_EQ(config.Areas.Count(), 4u);
  const TArea* echo = config.FindArea("FIDO.TALK");
  ASSERT_TRUE(echo);
  // The levels appear now because the area existed before this import.
  EXPECT_EQ(echo->Rec.ReadLevel, 10);
  EXPECT_EQ(echo->Rec.WriteLevel, 20);
  EXPECT_EQ(echo->Links.size(), 2u);
  EXPECT_EQ(config.FindLink(Addr("2:240/100"))->Rec.Group, "ACZ");
}

TEST_F(EzycomImport, ShortConstantFileGivesNoAnswers) {
  // One byte short of Ezycom 1.20's constant file, which is reported as too short or damaged.
  Write("ezy/constant.ezy", std::string(kEzycom120.ConstantSize - 1, 'x'));
  // Without echomgr.ezy there are no links to import.
  std::filesystem::remove(root_ / "ezy/echomgr.ezy");
  TEzycomReader reader(dir_, kEzycom120);
  ASSERT_EQ(reader.Error, MailboxReaderError::Ok);
  EXPECT_TRUE(Reported(dir_ + "constant.ezy ist zu kurz oder beschädigt"));
  TNodeAddr addr{};
  EXPECT_FALSE(reader.GetAka(1, addr));
  EXPECT_EQ(reader.SysopName(), "");
  // False here, unlike the base reader's default of true.
  EXPECT_FALSE(reader.IsMultiline());

  ImportedSystem config(home_);
  ASSERT_EQ(ImportMailbox(config.Target, MailboxKind::Ezycom120, dir_), "");
  EXPECT_EQ(config.MinDiskSpace, 0);
  EXPECT_EQ(config.Links.Count(), 0u);
  // The boards still come from messages.ezy, while the settings from the constant file stay unset.
  EXPECT_EQ(config.Areas.Count(), 4u);
  // No sysop name was read, so no alias file is written.
  EXPECT_FALSE(std::filesystem::exists(root_ / "txralias.cfg"));
}

}  // namespace
