/*
 * Checks every area-list export against exact expected text. The fixture holds four links and
 * eight areas covering every base type and the kinds the lists tell apart. Files go to the scratch
 * home_ directory and are read back with Read. The expected reports are compared with the texts
 * the exports pass to MessageProc. Separate tests cover the netmail folder line per base type,
 * headers for unset places, the auto-export switches, failed writes in a size-limited child
 * process, and letters in either case.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "shared/config/area_collection.h"
#include "shared/config/area_exports.h"
#include "shared/config/language_table.h"
#include "shared/config/link_collection.h"
#include "shared/config/main_config.h"
#include "shared/config/processor_flags.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/fileio/base_globals.h"
#include "shared/msgbase/msgbase_factory.h"
#include "support/znlib/zndate.h"

namespace {

// One row of the area table; links holds indices into links_.
struct AreaInput {
  const char* tag;
  char baseTyp;
  uint16_t nr;
  const char* path;
  char kind;
  char group;
  const char* desc;
  TNodeAddr aka;
  std::vector<int> links;  // positions in the link list
};

// kNoAka has zone 0, which the exports treat as no aka.
const TNodeAddr kAka{2, 240, 5000, 0};
const TNodeAddr kNoAka{};

class AreaExports : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    // Gives entry 1002 a known text, so the progress reports can be compared through
    // LangText(1002).
    UseLanguage("1002=\"schreibe\"\n");
    settings_.HMBPath = "/bbs/hmb/";
    settings_.EzyMsgBase = "/bbs/ezy/";
    settings_.JamLog = "/bbs/echomail.jam";
    settings_.NetmailPath = "/fido/net/";
    settings_.NetmailBaseTyp = MsgBaseType::FidoMsg;
    // Chosen so the AREAS.BBS shortening meets each case: same net, another net in the same zone,
    // and another zone.
    for (TNodeAddr addr : {TNodeAddr{2, 240, 1, 0}, TNodeAddr{2, 240, 5, 0}, TNodeAddr{2, 241, 7, 0},
                           TNodeAddr{1, 240, 5, 0}}) {
      auto link = std::make_unique<TLink>();
      link->Rec.Address = addr;
      links_.push_back(link.get());
      linkList_.Insert(std::move(link));
    }
    // One area of every base type, of every kind the lists tell apart; the
    // fourth has a description an uplink list could have brought.
    const AreaInput inputs[] = {
        {"FIDO.GER", 'J', 0, "/msg/fidoger", 'E', 'A', "Deutsches Fido", kAka, {0, 1, 2}},
        {"HUD.ECHO", 'H', 12, "", 'E', 'B', "", kAka, {0, 3}},
        {"PASS.THRU", 'P', 0, "", 'E', 'A', "Durchreiche", kAka, {0, 1}},
        {"SQ.ECHO", 'S', 0, "/msg/sqecho", 'E', '\0', "Neu\r\nAREA X \"y\"\x7f", kNoAka, {2}},
        {"LOKAL", 'N', 0, "/msg/lokal/", 'L', 'A', "Lokal", kAka, {}},
        {"EZY.ECHO", 'E', 7, "", 'E', 'C', "Ezy", {2, 240, 5000, 1}, {1}},
        {"BAD", 'N', 0, "/msg/bad/", 'B', 'A', "", kNoAka, {}},
        {"NETSQ", 'S', 0, "/msg/netsq", 'N', 'A', "Netz", kAka, {}},
    };
    for (const AreaInput& input : inputs) {
      auto area = std::make_unique<TArea>();
      area->Rec.Tag = input.tag;
      area->Rec.BaseTyp = StoredBaseType::FromLetter(input.baseTyp);
      area->Rec.Nr = input.nr;
      area->Rec.Path = input.path;
      area->Rec.Typ = input.kind;
      area->Rec.Group = input.group;
      area->Rec.Desc = input.desc;
      area->Rec.MainAka = input.aka;
      for (int i : input.links) area->Links.push_back(links_[i]);
      areas_.push_back(area.get());
      // Pushed straight into Items, bypassing Insert, so no sort mode can reorder them. areas_
      // holds the same pointers in table order.
      areaList_.Items.push_back(std::move(area));
    }
    // Cleared so nothing from setup counts toward a test's reports.
    reports_.clear();
  }
  void TearDown() override {
    // netmail_ is closed before the scratch home goes away.
    CloseMsgBase(netmail_);
    ScratchHomeTest::TearDown();
  }

  // The places of settings_ with the netmail folder netmail_.
  AreaListPlaces Places() { return ListPlacesOf(settings_, netmail_.get()); }
  void ExportTimEd(const std::string& fileName, const AreaRefs& areas) {
    WriteTimEdAreas(fileName, areas, Places());
  }
  void ExportGoldEd(const std::string& fileName, const AreaRefs& areas) {
    WriteGoldEdAreas(fileName, areas, Places());
  }
  void ExportGoldEd25(const std::string& fileName, const AreaRefs& areas) {
    WriteGoldEd25Areas(fileName, areas, Places());
  }
  void AutoExport() { AutoExportAreaLists(settings_, areas_, Places()); }

  // Built the same way as the exporter's header, including today's date.
  static std::string Header() {
    return "; created by " + ProgName + " " + ProgVersion + "   " +
           zndate::DATETOSTRING(zndate::TODAY()) + "\n;\n";
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(root_ / name); }
  // Used to confirm that a failed write leaves no temporary file behind.
  size_t EntryCount() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root_)) ++n;
    return n;
  }

  TMainConfig settings_;
  std::unique_ptr<TMsgBase> netmail_;  // the open netmail folder; none when null
  TLinkCollection linkList_;
  TAreaCollection areaList_;
  std::vector<TLink*> links_;
  AreaRefs areas_;
};

// The two *.MSG areas are missing from AREAS.BBS; NETSQ, which has no links, still gets a line.
TEST_F(AreaExports, AreasBbs) {
  WriteAreasBbs(home_ + "areas.bbs", areas_);
  EXPECT_EQ(Read("areas.bbs"),
            Header() +
                "=\n"
                "!/msg/fidoger FIDO.GER                    2:240/1 5 241/7 \n"
                "12 HUD.ECHO                               2:240/1 1:240/5 \n"
                "P PASS.THRU                               2:240/1 5 \n"
                "$/msg/sqecho SQ.ECHO                      2:241/7 \n"
                "7 EZY.ECHO                                2:240/5 \n"
                "$/msg/netsq NETSQ                         \n");
  // Exactly one report, the progress line, so the write succeeded.
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].code, 0);
  EXPECT_EQ(reports_[0].text, LangText(1002) + " (" + home_ + "areas.bbs)");
}

// The expected lines show the EchoArea fallback for BAD and HUD.ECHO's empty description replaced
// by its tag.
TEST_F(AreaExports, TimEd) {
  ExportTimEd(home_ + "timed.cfg", areas_);
  EXPECT_EQ(Read("timed.cfg"),
            Header() +
                "NetArea \"NetFolder\" NetFolder /fido/net/ -Apk\n"
                ";\n"
                "EchoArea  \"Deutsches Fido\" FIDO.GER /msg/fidoger -J -P2:240/5000\n"
                "EchoArea  \"HUD.ECHO\" HUD.ECHO 12 -H -P2:240/5000\n"
                "EchoArea  \"Durchreiche\" PASS.THRU -P2:240/5000\n"
                "EchoArea  \"Neu  AREA X 'y' \" SQ.ECHO /msg/sqecho -$\n"
                "LocalArea \"Lokal\" LOKAL /msg/lokal -P2:240/5000\n"
                "EchoArea  \"Ezy\" EZY.ECHO -P2:240/5000.1\n"
                "EchoArea  \"BAD\" BAD /msg/bad\n"
                "NetArea   \"Netz\" NETSQ /msg/netsq -$ -P2:240/5000\n");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].text, LangText(1002) + " TimEd Config (" + home_ + "timed.cfg)");
}

// The netmail folder line per base type: the Hudson board is 0 without an open folder and 9 with
// one opened on board 9. An unknown letter is reported, yet the line is still written.
TEST_F(AreaExports, TimEdNetmailFolderByBaseType) {
  const std::string board = (root_ / "hmb").string();
  std::filesystem::create_directories(board);
  struct Case {
    char type;
    bool hudsonOpen;
    const char* line;
    bool unknown;
  };
  const Case cases[] = {
      {'J', false, "NetArea \"NetFolder\" NetFolder /fido/net/ -J -Apk", false},
      {'H', false, "NetArea \"NetFolder\" NetFolder /fido/net/ 0 -H -Apk", false},
      {'H', true, "NetArea \"NetFolder\" NetFolder /fido/net/ 9 -H -Apk", false},
      {'N', false, "NetArea \"NetFolder\" NetFolder /fido/net/ -Apk", false},
      {'E', false, "NetArea \"NetFolder\" NetFolder /fido/net/ -Apk", false},
      {'S', false, "NetArea \"NetFolder\" NetFolder /fido/net/ -$ -Apk", false},
      {'X', false, "NetArea \"NetFolder\" NetFolder /fido/net/ -Apk", true},
  };
  for (const Case& c : cases) {
    settings_.NetmailBaseTyp = StoredBaseType::FromLetter(c.type);
    // The board passed here reaches the list through ListPlacesOf and the folder's GetBoard.
    netmail_ = c.hudsonOpen ? OpenOrCreateMsgBase(MsgBaseType::Hudson, board, 9) : nullptr;
    if (c.hudsonOpen) {
      ASSERT_NE(netmail_, nullptr);
    }
    reports_.clear();
    // With no areas the file holds only the header, the netmail line and ";".
    ExportTimEd(home_ + "timed.cfg", {});
    EXPECT_EQ(Read("timed.cfg"), Header() + c.line + "\n;\n") << c.type;
    EXPECT_EQ(Reported("unbekanntes Netmailfolder Format fuer Timed"), c.unknown) << c.type;
  }
  netmail_.reset();
}

// Expected: the passthrough area has no location, Hudson and Ezycom boards are padded to three
// columns, and an aka with a point keeps it (".1").
TEST_F(AreaExports, GoldEd) {
  ExportGoldEd(home_ + "golded.cfg", areas_);
  EXPECT_EQ(Read("golded.cfg"),
            Header() +
                "HUDSONPATH /bbs/hmb/\n"
                "EZYCOMMSGBASE /bbs/ezy/\n"
                "AREA NETMAIL \"Netmail\" FN /fido/net/ PVT\n"
                "AREA FIDO.GER \"Deutsches Fido\" JE /msg/fidoger 2:240/5000\n"
                "AREA HUD.ECHO \"HUD.ECHO\" HE  12 2:240/5000\n"
                "AREA PASS.THRU \"Durchreiche\" 2:240/5000\n"
                "AREA SQ.ECHO \"Neu  AREA X 'y' \" ME /msg/sqecho\n"
                "AREA LOKAL \"Lokal\" FE /msg/lokal 2:240/5000\n"
                "AREA EZY.ECHO \"Ezy\" EE   7 2:240/5000.1\n"
                "AREA BAD \"BAD\" FE /msg/bad\n"
                "AREA NETSQ \"Netz\" MN /msg/netsq 2:240/5000\n");
  EXPECT_TRUE(Reported(LangText(1002) + " GoldEd Config"));
}

// Here the aka column is never empty: SQ.ECHO and BAD, which have no zone, get a dot.
TEST_F(AreaExports, GoldEd25) {
  ExportGoldEd25(home_ + "gold25.cfg", areas_);
  EXPECT_EQ(Read("gold25.cfg"),
            Header() +
                "HUDSONPATH  /bbs/hmb/\n"
                "HUDSONSYSPATH /bbs/hmb/\n"
                "JAMPATH /bbs/echomail.jam\n"
                "EZYCOMMSGBASE /bbs/ezy/\n"
                "AREADEF NETMAIL \"Netmail\" 0 Net Fido /fido/net/ (Loc Pvt)\n"
                "AREADEF FIDO.GER \"Deutsches Fido\" A Echo Jam /msg/fidoger 2:240/5000 (Loc)\n"
                "AREADEF HUD.ECHO \"HUD.ECHO\" B Echo Hudson  12 2:240/5000 (Loc)\n"
                "AREADEF PASS.THRU \"Durchreiche\" A Echo 2:240/5000 (Loc)\n"
                "AREADEF SQ.ECHO \"Neu  AREA X 'y' \" 0 Echo Squish /msg/sqecho . (Loc)\n"
                "AREADEF LOKAL \"Lokal\" A Local Fido /msg/lokal 2:240/5000 (Loc)\n"
                "AREADEF EZY.ECHO \"Ezy\" C Echo Ezycom Echo   7 2:240/5000.1 (Loc)\n"
                "AREADEF BAD \"BAD\" A Echo Fido /msg/bad . (Loc)\n"
                "AREADEF NETSQ \"Netz\" A Net Squish /msg/netsq 2:240/5000 (Loc)\n");
  EXPECT_TRUE(Reported(LangText(1002) + " GoldEd 2.5 Config (" + home_ + "gold25.cfg)"));
}

TEST_F(AreaExports, GoldEdHeadersOnlyForWhatIsSet) {
  settings_.HMBPath.clear();
  settings_.EzyMsgBase.clear();
  settings_.JamLog.clear();
  settings_.NetmailBaseTyp = MsgBaseType::Jam;  // only a *.MSG folder is named to the reader
  ExportGoldEd(home_ + "golded.cfg", {});
  ExportGoldEd25(home_ + "gold25.cfg", {});
  EXPECT_EQ(Read("golded.cfg"), Header());
  EXPECT_EQ(Read("gold25.cfg"), Header());
}

// Only PASS.THRU, SQ.ECHO, BAD and NETSQ qualify: the Jam, Hudson and Ezycom areas and the local
// area are dropped.
TEST_F(AreaExports, Squish) {
  WriteSquishAreas(home_ + "squish.cfg", areas_);
  EXPECT_EQ(Read("squish.cfg"),
            "EchoArea        PASS.THRU            -0 -p2:240/1 2:240/5 \n"
            "EchoArea        SQ.ECHO              /msg/sqecho     -$ -p2:241/7 \n"
            "BadArea         BAD                  /msg/bad        \n"
            "NetArea         NETSQ                /msg/netsq      -$ \n");
  EXPECT_TRUE(Reported(LangText(1002) + " Squish Config (" + home_ + "squish.cfg)"));
}

// An empty file name makes each export return before reporting anything, and AREAS.BBS with no
// areas neither reports nor creates its file.
TEST_F(AreaExports, NothingWithoutAFileNameOrAreasBbsWithoutAreas) {
  WriteAreasBbs("", areas_);
  ExportTimEd("", areas_);
  ExportGoldEd("", areas_);
  ExportGoldEd25("", areas_);
  WriteSquishAreas("", areas_);
  WriteAreasBbs(home_ + "areas.bbs", {});
  EXPECT_TRUE(reports_.empty());
  EXPECT_FALSE(Exists("areas.bbs"));
  // The readers' lists still name the netmail folder without any area.
  ExportTimEd(home_ + "timed.cfg", {});
  EXPECT_EQ(Read("timed.cfg"), Header() + "NetArea \"NetFolder\" NetFolder /fido/net/ -Apk\n;\n");
}

TEST_F(AreaExports, AutoExportBySwitchAndName) {
  struct Case {
    uint32_t flags;
    bool named;
    bool areasBbs, timEd, goldEd, squish;
  };
  // Each switch is also tried alone, together with the all-on and all-off cases and the case of
  // switches set but no names.
  const uint32_t all = ProcessorFlag::AutoExportAreasBBS | ProcessorFlag::AutoExportTimEdCfg |
                       ProcessorFlag::AutoExportGoldEdCfg | ProcessorFlag::AutoExportSquishCfg;
  const Case cases[] = {
      {all, true, true, true, true, true},
      {all, false, false, false, false, false},
      {0, true, false, false, false, false},
      {ProcessorFlag::AutoExportAreasBBS, true, true, false, false, false},
      {ProcessorFlag::AutoExportTimEdCfg, true, false, true, false, false},
      {ProcessorFlag::AutoExportGoldEdCfg, true, false, false, true, false},
      {ProcessorFlag::AutoExportSquishCfg, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    // Files from the previous case are removed, so Exists reflects only this case.
    for (const char* name : {"a.bbs", "t.cfg", "g.cfg", "s.cfg"}) std::filesystem::remove(root_ / name);
    settings_.ProcessorFlags = c.flags;
    settings_.AreasBbs = c.named ? home_ + "a.bbs" : "";
    settings_.TimEdCfg = c.named ? home_ + "t.cfg" : "";
    settings_.GoldEdCfg = c.named ? home_ + "g.cfg" : "";
    settings_.SquishCfg = c.named ? home_ + "s.cfg" : "";
    AutoExport();
    EXPECT_EQ(Exists("a.bbs"), c.areasBbs) << c.flags;
    EXPECT_EQ(Exists("t.cfg"), c.timEd) << c.flags;
    EXPECT_EQ(Exists("g.cfg"), c.goldEd) << c.flags;
    EXPECT_EQ(Exists("s.cfg"), c.squish) << c.flags;
  }
  // GoldEd gets the 2.5 form, from the whole area list.
  settings_.ProcessorFlags = all;
  // The auto-exported files must match direct exports of the same areas.
  AutoExport();
  ExportGoldEd25(home_ + "expected.cfg", areas_);
  EXPECT_EQ(Read("g.cfg"), Read("expected.cfg"));
  WriteAreasBbs(home_ + "expected.bbs", areas_);
  EXPECT_EQ(Read("a.bbs"), Read("expected.bbs"));

  // Without areas AREAS.BBS is not written.
  std::filesystem::remove(root_ / "a.bbs");
  // An empty area list skips AREAS.BBS even with its switch set and its name given.
  AutoExportAreaLists(settings_, {}, Places());
  EXPECT_FALSE(Exists("a.bbs"));
}

// The directory does not exist, so the atomic replace fails and the failure text is reported.
TEST_F(AreaExports, MissingDirectoryIsReported) {
  const std::string target = home_ + "nodir/areas.bbs";
  WriteAreasBbs(target, areas_);
  EXPECT_TRUE(Reported("kann AREAS.BBS <" + target + "> nicht erstellen"));
  ExportTimEd(home_ + "nodir/timed.cfg", areas_);
  EXPECT_TRUE(Reported("kann TimEd Config <" + home_ + "nodir/timed.cfg> nicht erstellen"));
}

// A write that fails half-way (a full disk, simulated by a file-size limit in
// a child) keeps every old list whole and reports each one.
TEST_F(AreaExports, FailedWriteKeepsTheOldListAndReports) {
  const char* names[] = {"areas.bbs", "timed.cfg", "golded.cfg", "gold25.cfg", "squish.cfg"};
  // Each target already holds an old list the failed writes must keep.
  for (const char* name : names) Write(name, "old list\n");
  const size_t entries = EntryCount();
  // fork keeps the file-size limit in the child; the child's checks come back only through its
  // exit status.
  const pid_t pid = fork();
  if (pid == 0) {
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of killing the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    // 16 bytes is smaller than any of the five lists, so every write fails partway.
    struct rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    reports_.clear();
    WriteAreasBbs(home_ + "areas.bbs", areas_);
    ExportTimEd(home_ + "timed.cfg", areas_);
    ExportGoldEd(home_ + "golded.cfg", areas_);
    ExportGoldEd25(home_ + "gold25.cfg", areas_);
    WriteSquishAreas(home_ + "squish.cfg", areas_);
    const bool all = Reported("kann AREAS.BBS <" + home_ + "areas.bbs> nicht erstellen") &&
                     Reported("kann TimEd Config <" + home_ + "timed.cfg> nicht erstellen") &&
                     Reported("kann GoldEd Config <" + home_ + "golded.cfg> nicht erstellen") &&
                     Reported("kann GoldEd 2.5 Config <" + home_ + "gold25.cfg> nicht erstellen") &&
                     Reported("kann Squish Config <" + home_ + "squish.cfg> nicht erstellen");
    // _exit leaves the child without running exit handlers or static destructors.
    _exit(all ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not every failed list was reported";
  // Checked in the parent after the child ends: every old list must still be whole.
  for (const char* name : names) EXPECT_EQ(Read(name), "old list\n") << name;
  EXPECT_EQ(EntryCount(), entries);  // no temporary file left behind
}

}  // namespace

// The lists name an area by its base type, whichever case its letter has.
TEST_F(AreaExports, LowerCaseLettersListLikeUpperCase) {
  using Export = std::function<void(const std::string&, const AreaRefs&)>;
  // The fixture helpers are wrapped so that all five exports share one call signature.
  const Export exports[] = {
      WriteAreasBbs,
      [this](const std::string& name, const AreaRefs& areas) { ExportTimEd(name, areas); },
      [this](const std::string& name, const AreaRefs& areas) { ExportGoldEd(name, areas); },
      [this](const std::string& name, const AreaRefs& areas) { ExportGoldEd25(name, areas); },
      WriteSquishAreas};
  // Re-creates each area's base type from its own letter in the chosen case, and does the same for
  // the netmail folder.
  const auto setLetters = [this](bool lower) {
    const auto cased = [lower](char c) {
      return StoredBaseType::FromLetter(static_cast<char>(lower ? std::tolower(c) : std::toupper(c)));
    };
    for (auto& area : areaList_.Items) area->Rec.BaseTyp = cased(area->Rec.BaseTyp.Letter());
    settings_.NetmailBaseTyp = cased('N');
  };
  // Every export runs once with upper-case letters and once with lower-case letters, and the two
  // files must be identical.
  for (const Export& exportList : exports) {
    setLetters(false);
    exportList(home_ + "upper.lst", areas_);
    setLetters(true);
    exportList(home_ + "lower.lst", areas_);
    EXPECT_EQ(Read("lower.lst"), Read("upper.lst"));
  }
}
