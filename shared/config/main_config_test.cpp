/*
 * Tests the reading and writing of tavrix.ini through TProgramBase, started in InstallerMode
 * inside a scratch home directory. Each StartWith writes the ini and builds a new base, which
 * reads it on top of the constructor defaults. ReadIni rereads into an existing base, which shows
 * which keys keep their value when absent. WriteIni output is checked either by reading it with a
 * fresh base or as exact text. Further cases cover clamping, switch values, address parsing,
 * mailer defaults, the one-time conversion of tavrix.cfg and the TXRAKA.CFG fallback.
 */
#include <gtest/gtest.h>

#include "shared/config/processor_flags.h"
#include "shared/config/program_base.h"
#include "shared/config/scratch_home_for_tests.h"
#include "support/znlib/znstring.h"

namespace {

// ScratchHomeTest supplies home_, root_, the file Write and Read helpers, and the report checks
// used below.
class MainConfig : public ScratchHomeTest {
 protected:
  // A program base that has read the given tavrix.ini at its start.
  std::unique_ptr<TProgramBase> StartWith(const std::string& ini) {
    Write("tavrix.ini", ini);
    // Construction does the reading, so each call starts from constructor defaults rather than
    // from an earlier base's values.
    return std::make_unique<TProgramBase>(InstallerMode);
  }
};

// Without a TXRLIMITS section, GetLong's default of 0 replaces the limits, and the path keys fall
// back to the home directory.
TEST_F(MainConfig, MissingLimitsSectionZeroesTheConstructorDefaults) {
  auto base = StartWith("[TXRAKA]\nMainAka=2:240/100\n");
  EXPECT_EQ(base->MaxPktSize, 0);
  EXPECT_EQ(base->MaxZipSize, 0);
  EXPECT_EQ(base->MinDiskSpace, 0);
  EXPECT_EQ(base->WorkPath, home_);
  EXPECT_EQ(base->LogPath, home_);
  EXPECT_EQ(base->SemaphorePath, home_);
  EXPECT_EQ(base->ImportLog, home_ + "import.log");
}

// Each case starts a fresh base with a single limit key and checks the field through a pointer to
// member.
TEST_F(MainConfig, LimitsAreClamped) {
  struct Case {
    const char* key;
    const char* value;
    int32_t TProgramBase::*field;
    int32_t expected;
  };
  // Values below a minimum are raised (99999 to 100000, 1 to 64000), while 0 and values at or
  // above the minimum stay. MinDiskSpace above 200000000 is cut, and a non-number reads as 0.
  const Case cases[] = {
      {"MaxPktSize", "99999", &TProgramBase::MaxPktSize, 100000},
      {"MaxPktSize", "0", &TProgramBase::MaxPktSize, 0},
      {"MaxPktSize", "100001", &TProgramBase::MaxPktSize, 100001},
      {"MaxZipSize", "1", &TProgramBase::MaxZipSize, 64000},
      {"MaxZipSize", "64000", &TProgramBase::MaxZipSize, 64000},
      {"MinDiskSpace", "300000000", &TProgramBase::MinDiskSpace, 200000000},
      {"MinDiskSpace", "5", &TProgramBase::MinDiskSpace, 5},
      {"MaxMsgSize", "abc", &TProgramBase::MaxMsgSize, 0},
  };
  for (const Case& c : cases) {
    auto base = StartWith(std::string("[TXRLIMITS]\n") + c.key + "=" + c.value + "\n");
    // The key and value go into the failure message so that the failing case is named.
    EXPECT_EQ((*base).*(c.field), c.expected) << c.key << "=" << c.value;
  }
}

TEST_F(MainConfig, SwitchValues) {
  auto base = StartWith("[TXRFLAGS]\nMultiline=1\nKillDupes=1\n");
  EXPECT_TRUE(base->TestFlag(ProcessorFlag::Multiline | ProcessorFlag::KillDupes));
  // The reread runs over the same base. "no" clears Multiline, the empty KillDupes keeps the bit
  // set by the first read, and "Yes" sets CRCDupeCheck.
  Write("tavrix.ini", "[TXRFLAGS]\nMultiline=no\nKillDupes=\nCRCDupeCheck=Yes\n");
  base->ReadIni();
  EXPECT_FALSE(base->TestFlag(ProcessorFlag::Multiline));
  EXPECT_TRUE(base->TestFlag(ProcessorFlag::KillDupes));  // empty: unchanged
  EXPECT_TRUE(base->TestFlag(ProcessorFlag::CRCDupeCheck));
  // AreaMgrFlags is compared as a whole, so the check holds only if this one key sets exactly the
  // two kill bits.
  Write("tavrix.ini", "[TXRFLAGS]\nKILLAREAMGRNM=1\n");
  base->ReadIni();
  EXPECT_EQ(base->AreaMgrFlags, AreaMgrFlag::KillAreaMgrReq | AreaMgrFlag::KillAreaMgrMsg);
}

// A switch that is neither on nor off is no setting to guess at: the start
// ends, naming file and line.
TEST_F(MainConfig, ASwitchValueThatIsNeitherEndsTheStart) {
  auto base = StartWith("[TXRFLAGS]\nCRCDupeCheck=1\nMultiline=ja\n");
  EXPECT_EQ(base->InitStatus, InitState::Fatal);
  EXPECT_TRUE(AnyReportContains(home_ + "tavrix.ini Zeile 3: Multiline=ja ist kein Schalterwert"));
}

TEST_F(MainConfig, DebugKeyIsASwitch) {
  // "0" turns Debug off and "yes" turns it on. The second start also sets the global DebugMode,
  // which is checked after it.
  auto off = StartWith("[TXRFLAGS]\nDebug=0\n");
  EXPECT_EQ(off->Debug, 0);
  auto on = StartWith("[TXRFLAGS]\nDebug=yes\n");
  EXPECT_EQ(on->Debug, 1);
  EXPECT_EQ(DebugMode, 1);
}

TEST_F(MainConfig, OnlyAkaLinesMakeTheFirstTheMainAddressTwice) {
  // Without MainAka, the first Aka is taken as main and then read again by the loop. So two lines
  // give three entries, and the first two are equal.
  auto base = StartWith("[TXRAKA]\nAka=2:240/100\nAka=2:240/100.1\n");
  EXPECT_TRUE(Reported("No Mainaka Statement in TAVRIX.INI"));
  ASSERT_EQ(base->AkaList.size(), 3u);
  EXPECT_EQ(znstring::ADDRTOADDRSTR(base->AkaList[0]), "2:240/100");
  EXPECT_EQ(znstring::ADDRTOADDRSTR(base->AkaList[1]), "2:240/100");
  EXPECT_EQ(znstring::ADDRTOADDRSTR(base->AkaList[2]), "2:240/100.1");
}

TEST_F(MainConfig, AddressesThatDoNotParseAreRefused) {
  // 2:24x/1 does not parse and 0:1/2 has zone 0. Both are reported and skipped, leaving the main
  // address and 1:2/3.
  auto base = StartWith("[TXRAKA]\nMainAka=2:240/100\nAka=2:24x/1\nAka=0:1/2\nAka=1:2/3\n");
  EXPECT_TRUE(Reported("Fehler in tavrix.ini Line: 2:24x/1"));
  EXPECT_TRUE(Reported("Fehler in tavrix.ini Line: 0:1/2"));
  ASSERT_EQ(base->AkaList.size(), 2u);
  EXPECT_EQ(znstring::ADDRTOADDRSTR(base->AkaList[1]), "1:2/3");

  // A MainAka that does not parse is reported with its line, and Read returns before the list is
  // cleared. The two addresses from the first read therefore stay.
  Write("tavrix.ini", "[TXRAKA]\nMainAka=2:24x/100\n");
  base->ReadIni();
  EXPECT_TRUE(Reported(home_ + "tavrix.ini Zeile 2: MainAka=2:24x/100 ist keine Nodenummer (Zone:Netz/Node, z.B. "
                                "2:240/100)"));
  EXPECT_EQ(base->AkaList.size(), 2u);  // the list stays as it was
}

TEST_F(MainConfig, MailerAndMailboxNames) {
  // MailerStyle masks MailerType down to its style bits, so the expected style is part of the
  // expected type.
  auto base = StartWith("[MAILER]\nMailer=bt\n[MAILBOX]\nMailbox=ra_250\n");
  EXPECT_EQ(base->MailerType, 0x202);
  EXPECT_EQ(base->MailerStyle(), 0x200);
  EXPECT_EQ(base->MailboxType, 6);
}

// binkd reads only a Binkley-style outbound: that is what a configuration
// without a known mailer gets.
TEST_F(MainConfig, WithoutAMailerTheOutboundIsBinkleyStyle) {
  // A missing MAILER section, an empty name and binkd all leave the constructor's Binkley type.
  for (const char* mailer : {"", "[MAILER]\nMailer=\n", "[MAILER]\nMailer=binkd\n"}) {
    auto base = StartWith(std::string("[TXRAKA]\nMainAka=2:240/100\n") + mailer);
    EXPECT_EQ(base->MailerType, 0x202) << mailer;
    EXPECT_EQ(base->MailerStyle(), 0x200) << mailer;
  }
  // The same default holds when only the older tavrix.cfg exists and is converted.
  std::filesystem::remove(root_ / "tavrix.ini");
  Write("tavrix.cfg", "inbounddir /fido/in\n");
  TProgramBase converted(InstallerMode);
  EXPECT_EQ(converted.MailerType, 0x202);
}

TEST_F(MainConfig, WriteThenReadGivesTheSameValues) {
  // The ini starts empty, and every field below is given a non-default value so that the round
  // trip can show it.
  auto a = StartWith("");
  a->AkaList = {{2, 240, 100, 0}, {2, 240, 100, 7}, {21, 1, 2, 0}};
  a->InBound = "/in/";
  a->UnSecInBound = "/unsec/";
  a->LocalInbound = "/local/";
  a->TmpInbound = "/tmpin/";
  a->OutBound = "/out/";
  a->TmpOutBound = "/tmpout/";
  a->HMBPath = "/hmb/";
  a->EzyMsgBase = "/ezy/";
  a->WorkPath = "/work/";
  a->LogPath = "/log/";
  a->SemaphorePath = "/sem/";
  a->EchoTossLog = "/x/echotoss.log";
  a->JamLog = "/jam/";
  a->ImportLog = "/x/import.lst";
  a->AreasBbs = "/x/areas.bbs";
  a->TimEdCfg = "/x/timed.cfg";
  a->GoldEdCfg = "/x/goldcfg";
  a->SquishCfg = "/x/squish.cfg";
  a->NetmailBaseTyp = MsgBaseType::Jam;
  a->NetmailPath = "/mail/netmail";
  a->DefaultZone = 2;
  a->SentArea = "SENT";
  a->MailerType = 0x205;
  a->MailerPath = "/mailer/";
  a->MailboxType = 9;
  a->MailBoxPath = "/bbs/";
  a->Loglevel = 3;
  a->ProcessorFlags = 0x3FFFFF;
  a->AreaMgrFlags = 7;
  a->Debug = 1;
  a->DupeDays = 30;
  a->DupeMaxSaveDays = 60;
  a->DupeMaxSaveMsgs = 5000;
  a->MaxTime = 20;
  a->MaxMsgSize = 70000;
  a->MaxPktSize = 250000;
  a->MaxZipSize = 500000;
  a->MinDiskSpace = 1234567;
  a->MaxFilesOpen = 40;
  a->HoldDays = 9;
  a->AreaExportName = "Liste";
  a->AreaExportFileName = "/x/liste.txt";
  a->AreaExportTemplate = "%TAG %DESC";
  a->WriteIni();
  // Write never emits MSGDIR, even when a netmail path is set.
  EXPECT_EQ(Read("tavrix.ini").find("MSGDIR"), std::string::npos);

  // A new base reads the file that WriteIni just produced.
  TProgramBase b(InstallerMode);
  EXPECT_EQ(b.AkaList, a->AkaList);
  // The string fields are compared through pointers to members of both bases.
  for (auto field : {&TProgramBase::InBound, &TProgramBase::UnSecInBound,
                     &TProgramBase::LocalInbound, &TProgramBase::TmpInbound, &TProgramBase::OutBound,
                     &TProgramBase::TmpOutBound, &TProgramBase::HMBPath, &TProgramBase::EzyMsgBase,
                     &TProgramBase::WorkPath, &TProgramBase::LogPath, &TProgramBase::SemaphorePath,
                     &TProgramBase::EchoTossLog, &TProgramBase::JamLog, &TProgramBase::ImportLog,
                     &TProgramBase::AreasBbs, &TProgramBase::TimEdCfg, &TProgramBase::GoldEdCfg,
                     &TProgramBase::SquishCfg, &TProgramBase::NetmailPath, &TProgramBase::SentArea,
                     &TProgramBase::MailerPath, &TProgramBase::MailBoxPath,
                     &TProgramBase::AreaExportName, &TProgramBase::AreaExportFileName,
                     &TProgramBase::AreaExportTemplate})
    EXPECT_EQ(b.*field, (*a).*field);
  // The base type comes back through its stored letter.
  EXPECT_EQ(b.NetmailBaseTyp.Letter(), 'J');
  EXPECT_EQ(b.DefaultZone, 2);
  EXPECT_EQ(b.MailerType, 0x205);
  EXPECT_EQ(b.MailboxType, 9);
  EXPECT_EQ(b.Loglevel, 3);
  EXPECT_EQ(b.ProcessorFlags, 0x3FFFFFu);
  EXPECT_EQ(b.AreaMgrFlags, 7u);
  EXPECT_EQ(b.Debug, 1);
  EXPECT_EQ(b.DupeDays, 30);
  EXPECT_EQ(b.DupeMaxSaveDays, 60);
  EXPECT_EQ(b.DupeMaxSaveMsgs, 5000);
  EXPECT_EQ(b.MaxTime, 20);
  EXPECT_EQ(b.MaxMsgSize, 70000);
  EXPECT_EQ(b.MaxPktSize, 250000);
  EXPECT_EQ(b.MaxZipSize, 500000);
  EXPECT_EQ(b.MinDiskSpace, 1234567);
  EXPECT_EQ(b.MaxFilesOpen, 40);
  EXPECT_EQ(b.HoldDays, 9);

  // A budget of 12 or less is not written and reads back as 0.
  b.MaxFilesOpen = 12;
  b.WriteIni();
  TProgramBase c(InstallerMode);
  // c is a fresh base that reads the file b wrote.
  EXPECT_EQ(c.MaxFilesOpen, 0);
}

TEST_F(MainConfig, WrittenLayout) {
  // Only the addresses and two switches are set; everything else stays as an empty read left it.
  auto base = StartWith("");
  base->AkaList = {{2, 240, 100, 0}, {2, 240, 100, 7}};
  base->ProcessorFlags = ProcessorFlag::Multiline | ProcessorFlag::CopySentNetmail;
  base->WriteIni();
  const std::string ini = Read("tavrix.ini");
  // The first line is a generated header that starts with "; created ", so only the rest is
  // compared exactly.
  const std::string body = ini.substr(ini.find('\n') + 1);
  EXPECT_EQ(ini.rfind("; created ", 0), 0u) << ini;
  // Zero and empty values are left out, except the always-written MAILBOX and the four size
  // limits. The path keys show the home-directory defaults that Read filled in.
  EXPECT_EQ(body,
            "\n[TXRAKA]\nMainAka=2:240/100\nAka=2:240/100.7\n\n"
            "[TXRPATH]\nWorkPath=" + home_ + "\nIMPORTLOG=" + home_ + "import.log\n"
            "SemaphorePath=" + home_ + "\nLogPath=" + home_ + "\n\n"
            "[MAILER]\nMAILER=BINKLEY\n\n"
            "[MAILBOX]\nMAILBOX=\n\n"
            "[TXRFLAGS]\nMultiline=1\nCopySentNetmail=1\n\n"
            "[TXRLIMITS]\nMaxMsgSize=0\nMaxPktSize=0\nMaxZipSize=0\nMinDiskSpace=0\n\n");
}

TEST_F(MainConfig, OldConfigurationIsConvertedOnce) {
  // The old-form file uses key forms of its own, including values that are bad or out of range.
  Write("tavrix.cfg",
        "MultiLine\nmailer BT\nmailbox TELEGADE310\ninbounddir /fido/in\nsecpktdir /fido/sec\n"
        "MaxPktSize=500\nDupeDays 10\nMaxTime x\nHoldDays 2\ncrcdupe\nKillAreaMgrNM\n"
        "hmbdir /fido/hmb\n");
  TProgramBase base(InstallerMode);
  // The conversion is reported, and the old file is moved aside to txr_cfg.old.
  EXPECT_TRUE(Reported("convert tavrix.cfg -> tavrix.ini"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "txr_cfg.old"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "tavrix.cfg"));
  EXPECT_TRUE(base.TestFlag(ProcessorFlag::Multiline | ProcessorFlag::CRCDupeCheck));
  EXPECT_EQ(base.MailerType, 0x202);
  EXPECT_EQ(base.MailboxType, 0);  // unknown to the old form
  EXPECT_EQ(base.InBound, "/fido/in/");
  EXPECT_EQ(base.LocalInbound, "/fido/sec/");
  EXPECT_EQ(base.JamLog, "/fido/hmb/");
  EXPECT_EQ(base.EchoTossLog, home_ + "ECHOTOSS.LOG");
  EXPECT_EQ(base.WorkPath, home_);
  // The 500 arrives as 100000, the same value as the packet minimum in Read.
  EXPECT_EQ(base.MaxPktSize, 100000);
  EXPECT_EQ(base.DupeDays, 0);
  EXPECT_EQ(base.MaxTime, 5);
  EXPECT_EQ(base.HoldDays, 3);
  EXPECT_EQ(base.AreaMgrFlags, AreaMgrFlag::KillAreaMgrReq);

  // A second start finds no tavrix.cfg and reads the tavrix.ini the conversion produced, getting
  // the same values.
  TProgramBase again(InstallerMode);
  EXPECT_EQ(again.InBound, "/fido/in/");
  EXPECT_EQ(again.MailerType, 0x202);
  EXPECT_TRUE(again.TestFlag(ProcessorFlag::Multiline));
}

// Without tavrix.ini the start takes the own addresses from the older
// address file.
TEST_F(MainConfig, OlderAddressFileWhenTavrixIniNamesNone) {
  // The older file holds three addresses and there is no tavrix.ini at all, so ReadOwnAddresses
  // falls back to it.
  Write("TXRAKA.CFG", "2:240/1\n2:241/5\n1:1/1\n");
  TProgramBase base(InstallerMode);
  EXPECT_EQ(base.AkaCount(), 3);
  TNodeAddr aka;
  // FindBestAka prefers an address on the same net (2:241/5 for 2:241/7). Otherwise it takes the
  // first address of the zone (2:240/1 for net 999), and it fails for a zone with none.
  EXPECT_TRUE(base.FindBestAka({2, 241, 7, 0}, aka));
  EXPECT_EQ(aka, (TNodeAddr{2, 241, 5, 0}));
  EXPECT_TRUE(base.FindBestAka({2, 999, 1, 0}, aka));
  EXPECT_EQ(aka, (TNodeAddr{2, 240, 1, 0}));
  EXPECT_FALSE(base.FindBestAka({3, 1, 1, 0}, aka));
  // Adding an address that is already held is refused, and the count stays at 3.
  EXPECT_FALSE(base.AddAka({1, 1, 1, 0}));
  EXPECT_EQ(base.AkaCount(), 3);
  EXPECT_TRUE(base.IsOwnAka({1, 1, 1, 0}));
  // GetAka(1) gives the first address of the file.
  EXPECT_TRUE(base.GetAka(1, aka));
  EXPECT_EQ(aka, (TNodeAddr{2, 240, 1, 0}));
}

}  // namespace
