/*
 * Runs TAreaImport on files written into a temporary home. Its link store holds 2:240/100,
 * 2:240/200, 2:240/5 and 2:240/6, and its area store holds BAR, a JAM area linked to 2:240/5 and
 * 2:240/6. Import connects the import to these stores, to the own addresses 2:240/99 and 1:1/1,
 * and to log_, which collects each log line as its kind number and its text. The tests check the
 * records left in the store, the reported texts, the prompts shown and the log.
 */
#include "programs/configurator/area_import.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "programs/configurator/cfg_test_home.h"
#include "programs/configurator/scripted_prompt_for_tests.h"
#include "programs/configurator/stored_lists_for_tests.h"
#include "shared/config/log_lines.h"
#include "support/znlib/znstring.h"

namespace {

class AreaImportTest : public CfgTestHome {
 protected:
  void SetUp() override {
    CfgTestHome::SetUp();
    Write("txrlink.ini", "[2:240/100]\nsysop=A\n\n[2:240/200]\nsysop=B\n\n[2:240/5]\nsysop=C\n\n"
                         "[2:240/6]\nsysop=D\n");
    // BAR exists beforehand, so the tests see an existing area's links either replaced or kept.
    Write("txrarea.ini", "[BAR]\nBasetyp=J\nTyp=E\nPath=/x/bar\nLink=2:240/5\nLink=2:240/6\n");
  }
  // The import into lists, its log lines kept in log_.
  TAreaImport Import(StoredLists& lists) {
    return TAreaImport(&lists.Areas, &lists.Links, akas_, [this](uint16_t kind, const std::string& text) {
      log_.push_back(std::to_string(kind) + " " + text);
    });
  }
  static std::vector<std::string> LinksOf(const TArea* area) {
    std::vector<std::string> out;
    for (const TLink* l : area->Links) out.push_back(znstring::ADDRTOADDRSTR(l->Rec.Address));
    return out;
  }
  // This system's own addresses, the main address first.
  const TAkaList akas_{{2, 240, 99, 0}, {1, 1, 1, 0}};
  std::vector<std::string> log_;
};

TEST_F(AreaImportTest, AreasBbsLinesGiveStorageAndExactlyTheNamedLinks) {
  Write("AREAS.BBS",
        "Tavrix BBS Berlin ! Karl Muster\n"
        "; a comment\n"
        "$C:\\SQ\\FOO FOO 2:240/100 200 2:240/77\n"
        "12 bar 2:240/100\n"
        "!/fido/jam/news NEWS 2:240/5 ; trailing comment\n"
        "P PASS\x01.THRU\x7f 2:240/6\n"
        "===\n");
  StoredLists lists(home_);
  Import(lists).ReadAreasBbs(home_ + "AREAS.BBS");
  // The first line has a lone '!', so it is read as the origin line and not as an area.
  EXPECT_FALSE(lists.FindArea("TAVRIX"));
  // The four areas are FOO, NEWS, PASS.THRU and the existing BAR; the "===" line adds nothing.
  EXPECT_EQ(lists.Areas.Count(), 4u);
  const TArea* foo = lists.FindArea("FOO");
  ASSERT_TRUE(foo);
  EXPECT_EQ(foo->Rec.BaseTyp.Letter(), 'S');
  EXPECT_EQ(foo->Rec.Path, "C:/SQ/FOO");
  // "200" is completed to 2:240/200, and 2:240/77, which is no link, is dropped.
  EXPECT_EQ(LinksOf(foo), (std::vector<std::string>{"2:240/100", "2:240/200"}));
  EXPECT_EQ(znstring::ADDRTOADDRSTR(foo->Rec.MainAka), "2:240/99");
  EXPECT_TRUE(Reported("add Area FOO"));
  EXPECT_TRUE(Reported("FOO: Pfad C:/SQ/FOO"));
  const TArea* bar = lists.FindArea("BAR");
  // The lower-case "bar" reaches the existing BAR, which becomes Hudson board 12 with its path
  // cleared and only the link 2:240/100.
  EXPECT_EQ(bar->Rec.BaseTyp.Letter(), 'H');
  EXPECT_EQ(bar->Rec.Nr, 12);
  EXPECT_EQ(bar->Rec.Path, "");
  EXPECT_EQ(LinksOf(bar), (std::vector<std::string>{"2:240/100"}));  // 2:240/5 and /6 dropped
  EXPECT_EQ(lists.FindArea("NEWS")->Rec.BaseTyp.Letter(), 'J');
  EXPECT_EQ(lists.FindArea("NEWS")->Rec.Path, "/fido/jam/news");
  EXPECT_EQ(lists.FindArea("PASS.THRU")->Rec.BaseTyp.Letter(), 'P');
  EXPECT_TRUE(lists.FindArea("BAR")->Modified);
  // The new areas are echo areas; the one that existed keeps its kind.
  for (const char* tag : {"FOO", "NEWS", "PASS.THRU", "BAR"})
    EXPECT_EQ(lists.FindArea(tag)->Rec.Typ, AreaKind::Echomail) << tag;
  // ReadAreasBbs logs only the begin of the import.
  EXPECT_EQ(log_, std::vector<std::string>{std::to_string(LogKind::Begin) + " Import " + home_ + "AREAS.BBS"});
}

TEST_F(AreaImportTest, AnAreasBbsWhoseFirstLineIsAnAreaKeepsIt) {
  EXPECT_TRUE(TAreaImport::IsOriginLine("Tavrix BBS ! Karl"));
  EXPECT_TRUE(TAreaImport::IsOriginLine("Tavrix!Karl"));
  // A '!' that starts a word followed by a path is the JAM mark, not an origin separator.
  EXPECT_FALSE(TAreaImport::IsOriginLine("!/fido/jam/news NEWS 2:240/5"));
  EXPECT_FALSE(TAreaImport::IsOriginLine("$/fido/sq/foo FOO"));
  // A file whose only line is an area keeps that area.
  Write("AREAS.BBS", "!/fido/jam/first FIRST 2:240/5\n");
  StoredLists lists(home_);
  Import(lists).ReadAreasBbs(home_ + "AREAS.BBS");
  EXPECT_TRUE(lists.FindArea("FIRST"));
  Import(lists).ReadAreasBbs(home_ + "MISSING.BBS");
  EXPECT_TRUE(Reported("Datei nicht gefunden: " + home_ + "MISSING.BBS"));
}

TEST_F(AreaImportTest, SquishLinesWithBothKindsOfPath) {
  Write("squish.cfg",
        "; Squish\n"
        "NetArea NETMAIL /fido/netmail -p1:1/1\n"
        "EchoArea FOO C:\\SQ\\FOO -$ -p2:240/99 2:240/5 2:240/6 ; comment\n"
        "ECHOAREA MSGS /fido/msgs/msgs 2:240/100\n"
        "echoarea SQEND /fido/sq/end -$\n"
        "EchoArea BAR /fido/sq/bar -$m500\n"
        "EchoArea PASS -0 2:240/200\n"
        "EchoAreaX NOPE /x/y\n"
        "Origin whatever\n");
  StoredLists lists(home_);
  TScriptedPrompt prompt;
  // A single Yes answers the confirmation question.
  prompt.Then(ui::cmYes);
  Import(lists).ImportSquishCfg(home_ + "squish.cfg", prompt);
  const TArea* net = lists.FindArea("NETMAIL");
  ASSERT_TRUE(net);
  EXPECT_EQ(net->Rec.Typ, 'N');
  EXPECT_EQ(net->Rec.BaseTyp.Letter(), 'N');
  EXPECT_EQ(net->Rec.Path, "/fido/netmail/");
  // The "-p1:1/1" option sets the netmail area's own address.
  EXPECT_EQ(znstring::ADDRTOADDRSTR(net->Rec.MainAka), "1:1/1");
  const TArea* foo = lists.FindArea("FOO");
  EXPECT_EQ(foo->Rec.Typ, 'E');
  EXPECT_EQ(foo->Rec.BaseTyp.Letter(), 'S');
  EXPECT_EQ(foo->Rec.Path, "C:/SQ/FOO");
  // The "-p" option and the trailing "; comment" are not taken as links.
  EXPECT_EQ(LinksOf(foo), (std::vector<std::string>{"2:240/5", "2:240/6"}));
  const TArea* msgs = lists.FindArea("MSGS");
  EXPECT_EQ(msgs->Rec.BaseTyp.Letter(), 'N');
  EXPECT_EQ(msgs->Rec.Path, "/fido/msgs/msgs/");
  EXPECT_EQ(LinksOf(msgs), (std::vector<std::string>{"2:240/100"}));
  // With no "-p", the best own address for the first link 2:240/100 is 2:240/99.
  EXPECT_EQ(znstring::ADDRTOADDRSTR(msgs->Rec.MainAka), "2:240/99");  // best own address
  EXPECT_EQ(lists.FindArea("SQEND")->Rec.BaseTyp.Letter(), 'S');
  EXPECT_EQ(lists.FindArea("BAR")->Rec.BaseTyp.Letter(), 'S');
  // "-$m500" still counts as Squish; the line names no links, so the existing BAR loses 2:240/5
  // and 2:240/6.
  EXPECT_TRUE(lists.FindArea("BAR")->Links.empty());  // 2:240/5 and /6 dropped
  // "-0" is no path, so PASS is passthrough and 2:240/200 becomes its link.
  EXPECT_EQ(lists.FindArea("PASS")->Rec.BaseTyp.Letter(), 'P');
  EXPECT_EQ(LinksOf(lists.FindArea("PASS")), (std::vector<std::string>{"2:240/200"}));
  EXPECT_FALSE(lists.FindArea("NOPE"));
  const std::string import = " Import " + home_ + "squish.cfg";
  // The Squish import logs both the begin and the end.
  EXPECT_EQ(log_, (std::vector<std::string>{std::to_string(LogKind::Begin) + import,
                                            std::to_string(LogKind::Ende) + import}));
}

TEST_F(AreaImportTest, SquishImportAsksFirstAndChangesNothingOnNo) {
  Write("squish.cfg", "EchoArea NEW /fido/sq/new -$\n");
  StoredLists lists(home_);
  TScriptedPrompt no;
  no.Then(ui::cmNo);
  Import(lists).ImportSquishCfg(home_ + "squish.cfg", no);
  EXPECT_TRUE(no.WasAsked("bestehende Configuration wirklich verändern ?"));
  // On No, the area in the file is not created.
  EXPECT_FALSE(lists.FindArea("NEW"));
  TScriptedPrompt missing;
  missing.Then(ui::cmOK);
  Import(lists).ImportSquishCfg(home_ + "nothere.cfg", missing);
  // For a missing file only the error is shown, no confirmation, and neither run logs anything.
  EXPECT_EQ(missing.asked.size(), 1u);
  EXPECT_TRUE(log_.empty());
}

// A plain path is a base of the type its files show, else a *.MSG folder; a
// storage word that is no path, or a relative path, is reported with its
// file and line and taken nowhere; '#' comments a line out.
TEST_F(AreaImportTest, AreasBbsPlainPathsAndUnknownStorage) {
  std::filesystem::create_directories(root_ / "sq");
  std::filesystem::create_directories(root_ / "jam");
  Write("sq/misc.sqd", "");
  // The lower-case .sqd and the upper-case .JHR both count as base files.
  Write("jam/tech.JHR", "");
  Write("AREAS.BBS", "Tavrix BBS ! Karl Muster\n" +
                         home_ + "sq/misc MISC 2:240/100\n" +
                         home_ + "jam/tech TECH 2:240/100\n" +
                         home_ + "msg/local LOCAL 2:240/100 200\n"
                         "C:\\FIDO\\OLD OLD 2:240/100\n"
                         "%weird ODD 2:240/100\n"
                         "?x BAR 2:240/100\n"
                         "#/test/ TEST 2:240/100\n"
                         "  # " + home_ + "msg/gone GONE 2:240/100\n"
                         "fido/rel REL 2:240/100\n"
                         "!jam/rel JREL 2:240/100\n"
                         "$ SEMPTY 2:240/100\n");
  StoredLists lists(home_);
  Import(lists).ReadAreasBbs(home_ + "AREAS.BBS");
  const struct {
    const char* tag;
    char base;
    std::string path;
  } cases[] = {{"MISC", 'S', home_ + "sq/misc"},
               {"TECH", 'J', home_ + "jam/tech"},
               {"LOCAL", 'N', home_ + "msg/local/"},
               {"OLD", 'N', "C:/FIDO/OLD/"}};
  for (const auto& c : cases) {
    const TArea* area = lists.FindArea(c.tag);
    ASSERT_TRUE(area) << c.tag;
    EXPECT_EQ(area->Rec.BaseTyp.Letter(), c.base) << c.tag;
    EXPECT_EQ(area->Rec.Path, c.path) << c.tag;
    EXPECT_FALSE(area->Links.empty()) << c.tag;
  }
  EXPECT_EQ(LinksOf(lists.FindArea("LOCAL")), (std::vector<std::string>{"2:240/100", "2:240/200"}));
  const std::string file = home_ + "AREAS.BBS";
  EXPECT_FALSE(lists.FindArea("ODD"));
  // The file's sixth line, counting the origin line as the first, names unknown storage and
  // creates nothing.
  EXPECT_TRUE(Reported(file + " Zeile 6: Speicher \"%weird\" unbekannt, Zeile übersprungen: %weird ODD 2:240/100"));
  // An area that exists keeps its base and links.
  EXPECT_EQ(LinksOf(lists.FindArea("BAR")), (std::vector<std::string>{"2:240/5", "2:240/6"}));
  EXPECT_EQ(lists.FindArea("BAR")->Rec.BaseTyp.Letter(), 'J');
  EXPECT_TRUE(Reported(file + " Zeile 7: Speicher \"?x\" unbekannt, Zeile übersprungen: ?x BAR 2:240/100"));
  for (const char* tag : {"TEST", "GONE", "REL", "JREL", "SEMPTY"}) EXPECT_FALSE(lists.FindArea(tag)) << tag;
  // The two '#' lines are comments and give no report.
  EXPECT_FALSE(AnyReportContains("Zeile 8"));
  EXPECT_FALSE(AnyReportContains("Zeile 9"));
  EXPECT_TRUE(Reported(file + " Zeile 10: Pfad \"fido/rel\" ist kein absoluter Pfad, Zeile übersprungen: fido/rel REL 2:240/100"));
  // The report quotes the whole storage word, mark included.
  EXPECT_TRUE(Reported(file + " Zeile 11: Pfad \"!jam/rel\" ist kein absoluter Pfad, Zeile übersprungen: !jam/rel JREL 2:240/100"));
  EXPECT_TRUE(Reported(file + " Zeile 12: Pfad \"$\" ist kein absoluter Pfad, Zeile übersprungen: $ SEMPTY 2:240/100"));
}

}  // namespace
