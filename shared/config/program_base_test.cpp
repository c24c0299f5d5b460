/*
 * Tests of TProgramBase, each run in a scratch home directory whose files the fixture reads and
 * writes. They cover the job mask, area and link lookups, and closing open area bases under a file
 * budget. They also cover the empty area store frame, log lines and the folding of repeated ones,
 * message filtering by log level, the area export at shutdown, and packet listing. Several tests
 * set the globals DebugMode and MessageProc, or clear the fixture's reports_, before they act. Log
 * tests compare only what was appended to TAVRIX.LOG, measured from its size before the call.
 */
#include "shared/config/program_base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <tuple>

#include "shared/config/language_table.h"
#include "shared/config/processor_flags.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/config/store_header.h"
#include "shared/msgbase/mem_msg.h"

namespace {

using Base = ScratchHomeTest;

// Builds a bare area with only tag and number set; the caller owns it until it is moved into an
// AreaList.
std::unique_ptr<TArea> Area(const std::string& tag, uint16_t nr) {
  auto a = std::make_unique<TArea>();
  a->Rec.Tag = tag;
  a->Rec.Nr = nr;
  return a;
}

// Builds a bare link; msgs is the count the statistics log line reports for that node, and links
// left at 0 get no line there.
std::unique_ptr<TLink> Link(TNodeAddr addr, uint32_t msgs = 0) {
  auto l = std::make_unique<TLink>();
  l->Rec.Address = addr;
  l->Msgs = msgs;
  return l;
}

// 0x8000|0x2|0x80000000 yields 0x2, then 0x8000, then 0: bits come out lowest first, and bit 31
// stays in the mask without being handed out.
TEST_F(Base, NextJobTakesTheLowestBitFirst) {
  TProgramBase base(InstallerMode);
  base.ClearJobs();
  base.SetJob(0x8000 | 0x2 | 0x80000000u);
  EXPECT_EQ(base.NextJob(), 0x2u);
  EXPECT_EQ(base.NextJob(), 0x8000u);
  EXPECT_EQ(base.NextJob(), 0u);  // bit 31 is never returned
  // DebugMode is cleared first, so the check below proves that SetJob turned it on.
  DebugMode = 0;
  base.SetJob(TaskBit::DebugSwitch | 0x4);
  EXPECT_EQ(DebugMode, 1);
  // 0x80000004: the two bits NextJob handed out are gone, bit 31 is still set, and 0x4 is added.
  EXPECT_EQ(base.TaskMask, 0x80000004u);
  base.ClearJob(0x4);
  EXPECT_EQ(base.TaskMask, 0x80000000u);
}

TEST_F(Base, AreaLookup) {
  TProgramBase base(InstallerMode);
  // With no AreaList at all, the lookup answers nullptr.
  EXPECT_EQ(base.FindArea("X"), nullptr);
  base.AreaList = std::make_unique<TAreaCollection>();
  base.AreaList->Items.push_back(Area("FIDO.GER", 3));
  base.AreaList->Items.push_back(Area("Ümlaut", 4));
  EXPECT_EQ(base.FindArea("fido.ger"), base.AreaList->Items[0].get());
  EXPECT_EQ(base.FindArea(""), nullptr);
  // FindArea matches "FIDO.GER" to "fido.ger" ignoring ASCII case; an empty tag and unknown
  // numbers such as 0 and 9 find nothing.
  EXPECT_EQ(base.FindArea("ümlaut"), nullptr);  // only ASCII letters change case
  EXPECT_EQ(base.FindAreaByNr(4), base.AreaList->Items[1].get());
  EXPECT_EQ(base.FindAreaByNr(0), nullptr);
  EXPECT_EQ(base.FindAreaByNr(9), nullptr);
}

// Links that have written no packet have nothing to close.
TEST_F(Base, LinkPacketWalkWithNothingOpen) {
  TProgramBase base(InstallerMode);
  // With no LinkList the walk closes nothing and returns 0.
  EXPECT_EQ(base.CloseLinkPackets(nullptr, 0), 0);
  base.LinkList = std::make_unique<TLinkCollection>();
  base.LinkList->Items.push_back(Link({2, 240, 1, 0}));
  base.LinkList->Items.push_back(Link({2, 240, 2, 0}));
  EXPECT_EQ(base.CloseLinkPackets(nullptr, 0), 0);
  EXPECT_EQ(base.FindLink({2, 240, 2, 0}), base.LinkList->Items[1].get());
  // FindLink needs the whole address to match; a different point number gives nullptr.
  EXPECT_EQ(base.FindLink({2, 240, 2, 1}), nullptr);
}

// Areas A1..A5 in list order, each with its *.MSG folder in the home
// directory; the ones named in `open` get their base opened by a message.
class AreaBudget : public ScratchHomeTest {
 protected:
  // Each area's base is opened by writing one echomail message, which also counts its files in
  // base.OpenFiles. An ASSERT failing here returns only from Fill, not from the calling test.
  void Fill(TProgramBase& base, std::initializer_list<int> open) {
    base.AreaList = std::make_unique<TAreaCollection>();
    for (int i = 1; i <= 5; ++i) {
      auto area = Area("A" + std::to_string(i), 0);
      area->Rec.BaseTyp = MsgBaseType::FidoMsg;
      area->Rec.Path = home_ + "a" + std::to_string(i) + "/";
      base.AreaList->Items.push_back(std::move(area));
    }
    for (int i : open) {
      TMemMsg msg;
      msg.Clear(MsgType::Echomail);
      msg.AppendLine("x");
      ASSERT_TRUE(At(base, i).WriteMsg(msg, base.Boards(), base.OpenFiles));
    }
  }
  // Area numbers are 1-based, so i indexes Items[i - 1].
  static TArea& At(TProgramBase& base, int i) { return *base.AreaList->Items[i - 1]; }
  // The numbers of the areas whose base is open.
  static std::vector<int> OpenAreas(TProgramBase& base) {
    std::vector<int> open;
    for (int i = 1; i <= 5; ++i)
      if (At(base, i).Base) open.push_back(i);
    return open;
  }
};

TEST_F(AreaBudget, NothingToCloseWithoutAreas) {
  TProgramBase base(InstallerMode);
  // Without an AreaList, CloseAreaBases returns 0 for any limit.
  EXPECT_EQ(base.CloseAreaBases(nullptr, 0), 0);
}

// The walk goes from the last area towards the first, counts 5 per closed
// base and stops once the count is above the limit.
TEST_F(AreaBudget, ClosesFromTheEndUntilTheLimitIsPassed) {
  TProgramBase base(InstallerMode);
  Fill(base, {1, 2, 3, 4, 5});
  const uint16_t files = base.OpenFiles.Held();
  // DebugMode 1 makes each close report "Close Area <tag> <path>"; reports_ is cleared so that
  // only those reports are counted.
  DebugMode = 1;
  reports_.clear();
  // With limit 5: closing A5 gives 5, which is not above 5, so A4 is closed too and gives 10, and
  // the walk stops with A1..A3 still open.
  EXPECT_EQ(base.CloseAreaBases(nullptr, 5), 10);
  DebugMode = 0;
  EXPECT_EQ(OpenAreas(base), (std::vector<int>{1, 2, 3}));
  // Held falls by the same 10 the call returned.
  EXPECT_EQ(base.OpenFiles.Held(), files - 10);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].text, "Close Area A5 " + home_ + "a5/");
  EXPECT_EQ(reports_[1].text, "Close Area A4 " + home_ + "a4/");
}

TEST_F(AreaBudget, SkipsTheExceptedAreaAndClosedOnes) {
  TProgramBase base(InstallerMode);
  Fill(base, {1, 2, 4, 5});
  const uint16_t files = base.OpenFiles.Held();
  // A5 is excepted, A3 has nothing open: A4 and A2 are closed.
  EXPECT_EQ(base.CloseAreaBases(&At(base, 5), 5), 10);
  EXPECT_EQ(OpenAreas(base), (std::vector<int>{1, 5}));
  EXPECT_EQ(base.OpenFiles.Held(), files - 10);
}

TEST_F(AreaBudget, NoLimitClosesEveryOtherBase) {
  TProgramBase base(InstallerMode);
  Fill(base, {1, 3, 4});
  const uint16_t files = base.OpenFiles.Held();
  // Limit 0 sets no stop: A4 and A1 close for 10, and only the excepted A3 is left open.
  EXPECT_EQ(base.CloseAreaBases(&At(base, 3), 0), 10);
  EXPECT_EQ(OpenAreas(base), (std::vector<int>{3}));
  EXPECT_EQ(base.OpenFiles.Held(), files - 10);
  // Only A3 is still open here, so this call closes it and returns 5.
  EXPECT_EQ(base.CloseAreaBases(nullptr, -1), 5);
  EXPECT_TRUE(OpenAreas(base).empty());
}

TEST_F(Base, EmptyAreaStoreFrame) {
  TProgramBase base(InstallerMode);
  base.AreaList = std::make_unique<TAreaCollection>();
  // With no areas, the file is the same 14-byte frame written twice, once before and once after
  // the records.
  base.SaveAreaTxr();
  const std::string written = Read("txrarea.txr");
  const std::string expected = std::string("TXRAREACFG\x0e\x00\x00\x00", 14);
  EXPECT_EQ(written, expected + expected);
  // InitStatus is set to Ok first, so a successful load is shown to leave it alone.
  base.InitStatus = InitState::Ok;
  EXPECT_TRUE(base.LoadAreaTxr(nullptr));
  EXPECT_EQ(base.InitStatus, InitState::Ok);

  // A frame that differs from the one written is reported as a data structure version error and
  // ends the start as Fatal.
  Write("txrarea.txr", std::string("TXRAREACFG\x0f\x00\x00\x00", 14));
  EXPECT_FALSE(base.LoadAreaTxr(nullptr));
  EXPECT_TRUE(Reported("DatenStruktur-Versions-Fehler"));
  EXPECT_EQ(base.InitStatus, InitState::Fatal);

  base.InitStatus = InitState::Ok;
  // The header frame alone, without the closing frame, fails too and sets Fatal.
  Write("txrarea.txr", expected);  // cut before the trailer
  EXPECT_FALSE(base.LoadAreaTxr(nullptr));
  EXPECT_EQ(base.InitStatus, InitState::Fatal);
}

class LogLines : public ScratchHomeTest {
 protected:
  // Returns only the bytes this one WriteLog call appended. A line folded as a repeat can make
  // this empty or a later call longer.
  std::string LinesOf(TProgramBase& base, uint16_t kind, const TLink* link, const TArea* area,
                      const std::string& text) {
    const size_t before = Read("TAVRIX.LOG").size();
    base.WriteLog(kind, link, area, text);
    return Read("TAVRIX.LOG").substr(before);
  }
};

TEST_F(LogLines, TagColumnAndTexts) {
  TProgramBase base(InstallerMode);
  ASSERT_TRUE(base.Log.IsOpen());
  // Loglevel 4 lets through every case below; at 5 the ENTPACKE line is dropped, as the end of the
  // test shows.
  base.Loglevel = 4;
  TLink link;
  link.Rec.Address = {2, 240, 5, 0};
  link.Dupes = 12;
  TArea area;
  area.Rec.Tag = "FIDO.GER";
  struct Case {
    uint16_t kind;
    const TLink* link;
    const TArea* area;
    std::string text;
    std::string expected;
  };
  // OLDARCM without a link writes nothing. Unknown kind 99 is written as COMMENT, and the control
  // byte \x01 shows as "?".
  const Case cases[] = {
      {LogKind::Befehl, nullptr, nullptr, "TOSS", "BEFEHL    > TOSS\n"},
      {LogKind::PktPwdError, &link, nullptr, "x.pkt",
       "PKTPWDERROR>Packet-Passwort-Fehler von 2:240/5 gesendet x.pkt\n"},
      {LogKind::Entpacke, nullptr, nullptr, "a.su0", "ENTPACKE  >  a.su0\n"},
      {LogKind::PktDestErr, nullptr, nullptr, "1:2/3", "PKTDESTERR> Pkt nicht an eigene Aka, 1:2/3\n"},
      {LogKind::PktOrigErr, nullptr, nullptr, "", "PKTORIGERR> Pkt von unbekanntem Node \n"},
      {LogKind::DosError, nullptr, nullptr, "", "DOSERROR  > zu viele Dateien offen (opened=1)\n"},
      {LogKind::Duper, &link, nullptr, "", "DUPER     > 2:240/5     12 Msgs\n"},
      {LogKind::OldArcm, &link, nullptr, "", "OLDARCM   > letzter Poll > HoldDays 2:240/5 auf HOLD\n"},
      {LogKind::OldArcm, nullptr, nullptr, "", ""},
      {LogKind::SendRule, &link, &area, "rules", "SENDRULE  > Msg rules FIDO.GER to 2:240/5\n"},
      {LogKind::AreaMgr, &link, &area, "+", "AREAMGR   > 2:240/5 + FIDO.GER\n"},
      {LogKind::Error, nullptr, nullptr, "kaputt", "ERROR     > kaputt\n"},
      // The log is UTF-8: CP437 "ö" and "ß" come out as two bytes each.
      {99, nullptr, nullptr, "Größe\x01", "COMMENT   > Gr\xC3\xB6\xC3\x9F" "e?\n"},
      {LogKind::Begin, nullptr, nullptr, "TXRCLN2", "BEGIN     > Subprogram: TXRCLN2\n"},
  };
  // Kind or text differs between neighbouring cases, so none is folded into the line before it.
  for (const Case& c : cases)
    EXPECT_EQ(LinesOf(base, c.kind, c.link, c.area, c.text), c.expected) << c.kind;

  // A link with no dupes gives no DUPER line.
  link.Dupes = 0;
  EXPECT_EQ(LinesOf(base, LogKind::Duper, &link, nullptr, ""), "");
  base.Loglevel = 5;
  EXPECT_EQ(LinesOf(base, LogKind::Entpacke, nullptr, nullptr, "a.su0"), "");
}

TEST_F(LogLines, TheSameLinesAgainAreFoldedIntoOneWithTheirCount) {
  {
    TProgramBase base(InstallerMode);
    const size_t before = Read("TAVRIX.LOG").size();
    // The first line is written at once; the 999 repeats are held back and written as a single
    // "(noch 999 mal)" line when "anders" arrives.
    for (int i = 0; i < 1000; ++i) base.WriteLog(LogKind::Error, nullptr, nullptr, "kaputt");
    base.WriteLog(LogKind::Error, nullptr, nullptr, "anders");
    base.WriteLog(LogKind::Error, nullptr, nullptr, "anders");
    EXPECT_EQ(Read("TAVRIX.LOG").substr(before),
              "ERROR     > kaputt\nERROR     > kaputt (noch 999 mal)\nERROR     > anders\n");
  }  // the count still pending is written when the log closes
  // The second "anders" was still pending and was written as "(noch 1 mal)" when the base in the
  // block was destroyed.
  const std::string log = Read("TAVRIX.LOG");
  EXPECT_NE(log.find("ERROR     > anders\nERROR     > anders (noch 1 mal)\n"), std::string::npos) << log;
}

TEST_F(LogLines, RepeatsFoldByTheirLinesWhateverKindAndTextMadeThem) {
  TProgramBase base(InstallerMode);
  const size_t before = Read("TAVRIX.LOG").size();
  const struct {
    uint16_t kind;
    std::string text;
  } reports[] = {
      {LogKind::Comment, "x"}, {LogKind::Comment, "x"}, {LogKind::Comment, "x"},
      {LogKind::Error, "x"},  // the same text, another kind
      {LogKind::Comment, "y"}, {50, "y"}, {LogKind::Comment, "y"},  // another kind, the same lines
      {LogKind::Comment, "a\x01"}, {LogKind::Comment, "a\x02"},  // both shown as "a?"
      {LogKind::Comment, "a\x01"},
      {LogKind::Comment, "z"}, {LogKind::DosError, ""}, {LogKind::Comment, "z"},  // not a repeat
      {LogKind::Befehl, "b"},
  };
  // Kind 50 "y" renders like COMMENT "y" and folds with it. "a\x01" and "a\x02" both render as
  // "a?" and fold. ERROR "x" renders differently and breaks the run. The DOSERROR line between the
  // two "z" lines ends their run.
  for (const auto& r : reports) base.WriteLog(r.kind, nullptr, nullptr, r.text);
  EXPECT_EQ(Read("TAVRIX.LOG").substr(before),
            "COMMENT   > x\nCOMMENT   > x (noch 2 mal)\n"
            "ERROR     > x\n"
            "COMMENT   > y\nCOMMENT   > y (noch 2 mal)\n"
            "COMMENT   > a?\nCOMMENT   > a? (noch 2 mal)\n"
            "COMMENT   > z\nDOSERROR  > zu viele Dateien offen (opened=1)\nCOMMENT   > z\n"
            "BEFEHL    > b\n");
}

// Kinds whose lines tell the time, a link or the run's counts are written
// again when those changed, though kind and text are the same.
TEST_F(LogLines, TheSameKindAndTextWithOtherFactsAreNotARepeat) {
  // Each case logs the same kind and text twice with its change in between, and both writes must
  // produce lines. The Debug case sleeps past a second; Begin and Ende change nothing and are
  // still written again.
  TProgramBase base(InstallerMode);
  TLink link;
  link.Rec.Address = {2, 240, 5, 0};
  link.Dupes = 1;
  TArea area;
  area.Rec.Tag = "FIDO.GER";
  const struct {
    uint16_t kind;
    std::function<void()> change;
  } cases[] = {
      {LogKind::Debug, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }},
      {LogKind::Begin, [] {}},
      {LogKind::Ende, [] {}},
      {LogKind::Statistik, [&] { ++base.Imported; }},
      {LogKind::DosError, [&] { base.OpenFiles.Hold(1); }},
      {LogKind::Duper, [&] { ++link.Dupes; }},
      {LogKind::PktPwdError, [&] { ++link.Rec.Address.Node; }},
      {LogKind::PktOrigErr, [&] { ++link.Rec.Address.Node; }},
      {LogKind::OldArcm, [&] { ++link.Rec.Address.Node; }},
      {LogKind::SendRule, [&] { ++link.Rec.Address.Node; }},
      {LogKind::AreaMgr, [&] { area.Rec.Tag += "X"; }},
  };
  for (const auto& c : cases) {
    const std::string first = LinesOf(base, c.kind, &link, &area, "t");
    c.change();
    const std::string again = LinesOf(base, c.kind, &link, &area, "t");
    EXPECT_FALSE(first.empty()) << c.kind;
    EXPECT_FALSE(again.empty()) << c.kind << " after " << first;
  }
  // Gives back the file that the DosError case held, so OpenFiles ends as it began.
  base.OpenFiles.Release(1);
}

TEST_F(LogLines, Statistics) {
  TProgramBase base(InstallerMode);
  base.Imported = 10;
  base.Exported = 20;
  base.Netmails = 1;
  base.Dupes = 2;
  base.Bad = 3;
  // Only the link with 7 messages gets a "Msgs to Node" line; the one with 0 is left out.
  base.LinkList = std::make_unique<TLinkCollection>();
  base.LinkList->Items.push_back(Link({2, 240, 5, 0}, 7));
  base.LinkList->Items.push_back(Link({2, 240, 6, 0}, 0));
  EXPECT_EQ(LinesOf(base, LogKind::Statistik, nullptr, nullptr, "Zeit 3s"),
            "STATISTIK > imported 10  exported 20  Netmail 1  Dupes 2  Bad 3\n"
            "STATISTIK >  \xE2\x94\x94> Zeit 3s\n"  // the corner in UTF-8
            "STATISTIK >           7 Msgs to Node 2:240/5\n");
}

TEST_F(LogLines, EndLineNamesTheStatus) {
  TProgramBase base(InstallerMode);
  base.InitStatus = InitState::Ok;
  // The first 29 characters are not compared. With an Ok status and empty text the line names
  // Tavrix; with a text it names that text instead.
  EXPECT_EQ(LinesOf(base, LogKind::Ende, nullptr, nullptr, "").substr(29), ", Tavrix 2.40B01\n");
  EXPECT_EQ(LinesOf(base, LogKind::Ende, nullptr, nullptr, "TXRCLN2").substr(29),
            ", TXRCLN2 2.40B01\n");
  base.InitStatus = InitState::Fatal;
  const std::string fatal = LinesOf(base, LogKind::Ende, nullptr, nullptr, "");
  EXPECT_EQ(fatal.substr(0, 12), "ENDE      > ");
  // Fatal shows as status -999 and PathError as -17 "Path Error".
  EXPECT_EQ(fatal.substr(29), " Fehlerstatus -999 \n");
  base.InitStatus = InitState::PathError;
  EXPECT_EQ(LinesOf(base, LogKind::Ende, nullptr, nullptr, "").substr(29),
            " Fehlerstatus -17 Path Error\n");
}

TEST_F(LogLines, MessagesByLogLevel) {
  TProgramBase base(InstallerMode);
  MessageProc = DefaultMessageProc;
  DebugMode = 0;
  base.Loglevel = 4;
  // A text of its own each time: the same lines again would be folded.
  auto logged = [&](int code, int level, const std::string& text) {
    const size_t before = Read("TAVRIX.LOG").size();
    // Called directly with (code, text, level). The cases fit a message being logged when its
    // level is at least Loglevel minus one, or when the code is -1, which logs as ERROR.
    DefaultMessageProc(code, text, level);
    return Read("TAVRIX.LOG").substr(before);
  };
  EXPECT_EQ(logged(0, 3, "a"), "COMMENT   > a\n");
  EXPECT_EQ(logged(0, 2, "b"), "");
  EXPECT_EQ(logged(-1, 0, "c"), "ERROR     > c\n");
  base.Loglevel = 5;
  EXPECT_EQ(logged(0, 3, "d"), "");
  EXPECT_EQ(logged(0, 4, "e"), "COMMENT   > e\n");
  base.Loglevel = 1;
  EXPECT_EQ(logged(0, 0, "f"), "COMMENT   > f\n");
  DebugMode = 1;
  const std::string debug = logged(0, 0, "g");
  // With DebugMode on, level 0 is logged as a 14-byte line whose first 8 characters are not
  // checked.
  EXPECT_EQ(debug.size(), 14u) << debug;
  EXPECT_EQ(debug.substr(8), "  > g\n");
  DebugMode = 0;
}

}  // namespace

namespace {

TEST_F(Base, ShutdownExportsOnlyAChangedAreaStore) {
  for (bool changed : {false, true}) {
    // The file is removed first, so its presence afterwards proves this round wrote it.
    std::filesystem::remove(root_ / "a.bbs");
    {
      TProgramBase base(InstallerMode);
      base.ProcessorFlags = ProcessorFlag::AutoExportAreasBBS;
      base.AreasBbs = home_ + "a.bbs";
      base.AreaList = std::make_unique<TAreaCollection>();
      auto area = Area("PASS.THRU", 0);
      area->Rec.BaseTyp = MsgBaseType::Passthrough;
      area->Rec.Typ = 'E';
      base.AreaList->Items.push_back(std::move(area));
      base.AreaList->Modified = changed;
    }
    // With AutoExportAreasBBS set, destroying the base writes a.bbs only when the area list is
    // marked Modified.
    EXPECT_EQ(std::filesystem::exists(root_ / "a.bbs"), changed);
    if (changed) {
      EXPECT_NE(Read("a.bbs").find("P PASS.THRU"), std::string::npos);
    }
  }
}

TEST_F(Base, FindPacketsListsPacketNamesSortedOnce) {
  // With no packet in the directory, FindPackets returns nullptr.
  EXPECT_EQ(FindPackets(home_, nullptr), nullptr);
  Write("b.pkt", "");
  Write("A.PKT", "");
  Write("note.txt", "");
  auto list = FindPackets(home_, nullptr);
  ASSERT_NE(list, nullptr);
  // Only the two .pkt names, in either case, are listed, with the directory in front; note.txt is
  // left out.
  EXPECT_EQ(*list, (std::vector<std::string>{home_ + "A.PKT", home_ + "b.pkt"}));
  // Passing the list back adds no name twice, and an empty directory name leaves the list as it
  // is.
  list = FindPackets(home_, std::move(list));
  EXPECT_EQ(list->size(), 2u);
  list = FindPackets("", std::move(list));
  EXPECT_EQ(list->size(), 2u);
}

}  // namespace
