/*
 * Tests FillAreaTemplate field by field on one fully filled area, then tests ExportAreaList
 * through the StoreTestDir fixture. The fixture gives paths in a test directory, reads and writes
 * files there, and checks the texts passed to MessageProc.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "shared/config/area_collection.h"
#include "shared/config/store_test_dir.h"

namespace {

using AreaListExport = StoreTestDir;

std::unique_ptr<TArea> FullArea(const std::string& tag) {
  auto area = std::make_unique<TArea>();
  AreaRecord& rec = area->Rec;
  rec.Tag = tag;
  rec.Desc = "Deutsche Fido-Area";
  rec.RuleFile = "/fido/rules/fido.ger";
  rec.Path = "/fido/msg/fidoger/";
  rec.Typ = 'E';
  rec.BaseTyp = MsgBaseType::Jam;
  rec.Nr = 7;
  rec.MainAka = {2, 240, 5, 0};
  rec.Uplink = {2, 240, 1, 3};
  rec.Group = 'A';
  rec.Origin = "Tavrix-Testsystem";
  return area;
}

TEST(FillAreaTemplate, EachPlaceholderTakesExactlyItsOwnWidth) {
  const auto area = FullArea("FIDO.GERMAN.TALK");
  struct Case {
    const char* templ;
    const char* line;
  };
  // Each width counts the brackets. "[NAME]" is 6 wide, so the tag keeps 6 letters, and
  // "[TYP][BASE][GROUP]" gives widths 5, 6 and 7. "-[]-" has an empty, unknown name and gives 2
  // blanks. "[AKA    ]" is 9 wide: "2:240/5" plus 2 blanks, while the uplink's point 3 shows as
  // ".3".
  const Case cases[] = {
      {"[NAME    ] [NR]", "FIDO.GERMA 7   "},  // cut to 10, padded to 4
      {"[NAME]", "FIDO.G"},
      {"[NAME                  ]|", "FIDO.GERMAN.TALK        |"},
      {"[ name ]", "FIDO.GER"},  // the name is trimmed and upper-cased
      {"[DESC                ]", "Deutsche Fido-Area    "},
      {"[RULE                ]", "/fido/rules/fido.ger  "},
      {"[PATH               ]", "/fido/msg/fidoger/   "},
      {"[TYP][BASE][GROUP]", "E    J     A      "},
      {"[AKA    ] [UPLINK   ]", "2:240/5   2:240/1.3  "},
      {"[ORIGIN          ]", "Tavrix-Testsystem "},
      {"[XYZ]", "     "},  // unknown: blanks
      {"-[]-", "-  -"},
      {"Area [NAME", "Area FIDO."},  // runs to the end of the line
      {"ohne Platzhalter", "ohne Platzhalter"},
  };
  for (const Case& c : cases) EXPECT_EQ(FillAreaTemplate(c.templ, *area, BoardDirs{}), c.line) << c.templ;
}

// A board keeps no path of its own: it lies in its format's directory.
TEST(FillAreaTemplate, BoardPathIsTheDirectoryOfItsFormat) {
  auto area = FullArea("LOKAL");
  area->Rec.BaseTyp = MsgBaseType::Hudson;
  // Rec.Path still holds the FullArea path, yet a Hudson area gets the first directory of
  // BoardDirs. "[PATH        ]" is 14 wide, so the 13-character directory gains one blank.
  EXPECT_EQ(FillAreaTemplate("[PATH        ]", *area, BoardDirs{"/fido/hudson/", "/fido/ezy/"}),
            "/fido/hudson/ ");
}

// A default TArea has zero letters. Each one is written as a blank, padded to its width of 5, 6 or
// 7.
TEST(FillAreaTemplate, ZeroLettersBecomeBlanks) {
  TArea area;
  EXPECT_EQ(FillAreaTemplate("[TYP]|[BASE]|[GROUP]|", area, BoardDirs{}),
            std::string("     |      |       |"));
}

// The lines follow Items, B before A, with no sorting. "[NAME   ]" is 9 wide, so "B.AREA" gets 3
// blanks before the literal space and "7   ".
TEST_F(AreaListExport, HeaderThenOneLinePerAreaInListOrder) {
  TAreaCollection list;
  list.Items.push_back(FullArea("B.AREA"));
  list.Items.push_back(FullArea("A.AREA"));
  list.ExportAreaList("Tag      Nr", "[NAME   ] [NR]", Path("areas.lst"), BoardDirs{});
  EXPECT_EQ(Read("areas.lst"), "Tag      Nr\nB.AREA    7   \nA.AREA    7   \n");
  EXPECT_TRUE(Reported("Export Arealist to " + Path("areas.lst")));
  EXPECT_FALSE(AnyReportContains("error"));
}

TEST_F(AreaListExport, NoHeaderLine) {
  TAreaCollection list;
  list.Items.push_back(FullArea("B.AREA"));
  list.ExportAreaList("", "[NAME]", Path("areas.lst"), BoardDirs{});
  EXPECT_EQ(Read("areas.lst"), "B.AREA\n");
}

// Both calls stop before writing, so the target file is never created.
TEST_F(AreaListExport, WithoutFileNameOrTemplateNothingIsWritten) {
  TAreaCollection list;
  list.Items.push_back(FullArea("B.AREA"));
  list.ExportAreaList("H", "[NAME]", "", BoardDirs{});
  EXPECT_TRUE(Reported("   no Filename"));
  list.ExportAreaList("H", "", Path("areas.lst"), BoardDirs{});
  EXPECT_TRUE(Reported("   no Template"));
  EXPECT_FALSE(platform::PathExists(Path("areas.lst")));
}

// The old content is replaced by an empty file, and the error report appears even though the write
// itself succeeds.
TEST_F(AreaListExport, AnEmptyListLeavesAnEmptyFileAndIsReported) {
  TAreaCollection list;
  Write("areas.lst", "old content\n");
  list.ExportAreaList("Header", "[NAME]", Path("areas.lst"), BoardDirs{});
  EXPECT_EQ(Read("areas.lst"), "");
  EXPECT_TRUE(Reported("   File I/O error " + Path("areas.lst")));
}

TEST_F(AreaListExport, AFileThatCannotBeWrittenIsReported) {
  TAreaCollection list;
  list.Items.push_back(FullArea("B.AREA"));
  // The directory "missing" is never created, so the write fails and must be reported with code
  // -1.
  const std::string target = Path("missing/areas.lst");
  list.ExportAreaList("", "[NAME]", target, BoardDirs{});
  const Report* report = Reported("   File I/O error " + target);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->code, -1);
}

}  // namespace
