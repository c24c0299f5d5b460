/*
 * Tests the packer table. It covers default templates built from fake archivers on PATH,
 * FindProgram's search order and exact-name rule, template expansion into argument words, the
 * txrzip.ini round trip with its folding of OS2_ sections, detection by archive contents, and the
 * quoting of report lines. Helper classes swap MessageProc and PATH for one test and put them back
 * in their destructors. The final tests run the installed archivers on real files whose names hold
 * blanks and ';', and extract a hand-built stored LHA archive.
 */
#include "shared/config/packer_table.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/environment.h"
#include "platform/file_permissions.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "tests/support/peer_required.h"
#include "tests/support/test_files.h"

namespace {

using Words = std::vector<std::string>;

// Collects the reports of one test.
class CollectReports {
 public:
  // Keeps the caller's MessageProc and collects only error reports (negative codes). The
  // destructor puts the original back, so later tests report normally.
  CollectReports() : saved_(MessageProc) {
    MessageProc = [this](int code, const std::string& text, int) {
      if (code < 0) errors.push_back(text);
    };
  }
  ~CollectReports() { MessageProc = saved_; }
  std::vector<std::string> errors;

 private:
  TMessageProc saved_;
};

// PATH pointing at a directory of fake archivers for one test.
class FakeArchivers {
 public:
  // Each stub is an executable shell script. PATH is then set to this scratch directory alone.
  explicit FakeArchivers(const std::vector<std::string>& names)
      : savedPath_(platform::GetEnvironmentVariable("PATH")) {
    for (const std::string& name : names) {
      EXPECT_EQ(platform::WriteWholeFile(dir_ / name, "#!/bin/sh\n", 0755), 0);
    }
    platform::SetEnvironmentVariable("PATH", dir_.Path());
  }
  // Restores PATH. With two instances, destruction runs in reverse order, so the first one's saved
  // PATH is put back last.
  ~FakeArchivers() { platform::SetEnvironmentVariable("PATH", savedPath_); }
  std::string Bin(const std::string& name) const { return dir_ / name; }
  const std::string& Dir() const { return dir_.Path(); }

 private:
  platform::ScratchDirForTests dir_;
  std::string savedPath_;
};

// Value-initialised tables with a single generic entry set for type N (1-based); every other
// template is empty.
PackerTables TableWith(int N, PackerEntry entry) {
  PackerTables tables{};
  tables[GenericPackers][static_cast<size_t>(N - 1)] = entry;
  return tables;
}

}  // namespace

TEST(PackerTable, DefaultsAreTheDebianArchiversWithTheirArguments) {
  FakeArchivers bin({"zip", "unzip", "arj", "arc", "lha", "unrar-free"});
  CollectReports reports;
  // An empty packer path leaves the stubs on PATH as the archivers found.
  const PackerTables tables = DefaultPackerTables("");
  const std::string list = bin.Dir() + "/packlst.txr";
  // The list mixes CRLF, an empty line and a name with a blank. NamesOfList must drop the CR and
  // the empty line and keep the blank inside one name.
  ASSERT_EQ(platform::WriteWholeFile(list, "/o/a.pkt\r\n\r\n/o/b c.pkt\n"), 0);

  // Each case gives type, mode, list flag, the file or target argument and the expected words. The
  // archive name is the same for every type because BuildPackerCommand does not inspect it.
  struct Case {
    int type;
    bool add;
    bool isList;
    const char* files;
    Words words;
  } cases[] = {
      {1, true, false, "x.pkt", {bin.Bin("zip"), "-j", "-q", "/o/a.zip", "x.pkt"}},
      {1, true, true, list.c_str(), {bin.Bin("zip"), "-j", "-q", "/o/a.zip", "/o/a.pkt", "/o/b c.pkt"}},
      {1, false, false, "", {bin.Bin("unzip"), "-o", "-j", "-qq", "/o/a.zip", "-d", "."}},
      {1, false, false, "/in/", {bin.Bin("unzip"), "-o", "-j", "-qq", "/o/a.zip", "-d", "/in/"}},
      {2, true, true, "/o/lst", {bin.Bin("arj"), "a", "-e", "-y", "/o/a.zip", "!/o/lst"}},
      {2, false, false, "", {bin.Bin("arj"), "e", "-y", "/o/a.zip", "./"}},
      {3, true, false, "x.pkt", {bin.Bin("arc"), "aw", "/o/a.zip", "x.pkt"}},
      {3, true, true, list.c_str(), {bin.Bin("arc"), "aw", "/o/a.zip", "/o/a.pkt", "/o/b c.pkt"}},
      {3, false, false, "", {bin.Bin("arc"), "eo", "/o/a.zip"}},
      {4, false, false, "", {bin.Bin("lha"), "-eiqw=.", "/o/a.zip"}},
      {5, false, false, "/in", {bin.Bin("lha"), "-eiqw=/in", "/o/a.zip"}},
      {4, true, false, "x.pkt", {}},  // nothing in Debian adds to LHA archives
      {6, false, false, "", {bin.Bin("unrar-free"), "-x", "-f", "--extract-no-paths", "/o/a.zip"}},
      {6, true, false, "x.pkt", {}},  // no rar installed
      {9, true, false, "x.pkt", {}},
      {9, false, false, "", {}},
      {0, false, false, "", {}},
      {11, true, false, "x", {}},
  };
  // The type and mode in the failure message identify which case broke.
  for (const Case& c : cases) {
    EXPECT_EQ(BuildPackerCommand(tables, "", c.type, "/o/a.zip", c.files, c.isList, c.add), c.words)
        << c.type << (c.add ? " add" : " extract");
  }
  // ARJ keeps "!", ZIP gets NOLIST, and type 9 and the whole WIN_ row keep the default "@".
  EXPECT_EQ(tables[GenericPackers][1].ListSign, "!");
  EXPECT_EQ(tables[GenericPackers][0].ListSign, NoListFileSign);
  EXPECT_EQ(tables[GenericPackers][8].ListSign, "@");
  EXPECT_EQ(tables[WinPackers][0].ListSign, "@");
  // Reports come in type order, one per type whose programs are not all found. Type 6 is reported
  // with its fixed text because rar is missing, and type 9 is not reported at all.
  EXPECT_EQ(reports.errors, (std::vector<std::string>{"Packer unrar-free nicht gefunden",
                                                      "Packer sqz nicht gefunden",
                                                      "Packer uuc nicht gefunden",
                                                      "Packer zoo nicht gefunden"}));
}

TEST(PackerTable, MissingArchiversAreReportedAndLeaveEmptyEntries) {
  // Without unzip the extractor is missing, so type 1 gets neither template, not even the add one
  // that zip could serve.
  FakeArchivers bin({"zip"});  // unzip is missing
  CollectReports reports;
  const PackerTables tables = DefaultPackerTables("");
  EXPECT_TRUE(tables[GenericPackers][0].Add.empty());
  EXPECT_TRUE(tables[GenericPackers][0].Extract.empty());
  ASSERT_FALSE(reports.errors.empty());
  // The ZIP report comes first because types are searched in order.
  EXPECT_EQ(reports.errors[0], "Packer zip oder unzip nicht gefunden");
}

// Cron started through `env -i` has no PATH at all: the archivers are then
// looked for where the C library's exec functions look, not given up.
TEST(PackerTable, WithoutPathTheArchiversAreFoundInTheSystemsDefaultPath) {
  // Skipped unless zip and unzip are in /usr/bin, the directory the fallback search path is
  // expected to hold.
  TAVRIX_REQUIRE_PEER(access("/usr/bin/unzip", X_OK) == 0 && access("/usr/bin/zip", X_OK) == 0,
                      "zip and unzip in /usr/bin");
  const std::string saved = platform::GetEnvironmentVariable("PATH");
  // PATH is removed, not emptied. It is put back right after the tables and search path are taken,
  // before any assertion could return early.
  platform::UnsetEnvironmentVariable("PATH");
  CollectReports reports;
  const PackerTables tables = DefaultPackerTables("");
  const std::string searched = platform::ProgramSearchPath();
  platform::SetEnvironmentVariable("PATH", saved);
  EXPECT_NE(searched.find("/usr/bin"), std::string::npos) << searched;
  // The first word of each template must be an executable found without PATH.
  const Words extract = platform::SplitCommandWords(tables[GenericPackers][0].Extract);
  const Words add = platform::SplitCommandWords(tables[GenericPackers][0].Add);
  ASSERT_FALSE(extract.empty()) << "unzip not found without PATH";
  ASSERT_FALSE(add.empty()) << "zip not found without PATH";
  EXPECT_TRUE(platform::IsExecutableFile(extract[0])) << extract[0];
  EXPECT_TRUE(platform::IsExecutableFile(add[0])) << add[0];
}

TEST(PackerTable, PackerPathIsSearchedBeforePath) {
  FakeArchivers onPath({"arj"});
  FakeArchivers inPackerPath({"arj"});
  // FakeArchivers sets PATH; the last one wins, so point PATH back at the first.
  platform::SetEnvironmentVariable("PATH", onPath.Dir());
  CollectReports reports;
  // The stub in the packer path must win over the one on PATH.
  const PackerTables tables = DefaultPackerTables(inPackerPath.Dir() + "/");
  EXPECT_EQ(tables[GenericPackers][1].Add, inPackerPath.Bin("arj") + " a -e -y %a %f");
  // A directory that does not exist is passed over and the search goes on.
  EXPECT_EQ(FindProgram("arj", "/nonexistent:" + onPath.Dir()), onPath.Bin("arj"));
  EXPECT_EQ(FindProgram("arj", "/nonexistent"), "");
}

TEST(PackerTable, ProgramsAreFoundByTheirExactNameInADirectoryOfAnySpelling) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::MakeDirectory(dir / "packers"), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir / "packers/arj", "#!/bin/sh\n", 0755), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir / "packers/zoo", "no program\n", 0644), 0);
  ASSERT_EQ(platform::MakeDirectory(dir / "packers/lha"), 0);
  // Whatever case the directory is written in, it finds the real directory, while the program name
  // must match exactly and be an executable file.
  const struct {
    const char* name;
    std::string searchList;
    std::string found;
  } cases[] = {
      {"arj", dir / "packers", dir / "packers/arj"},
      {"arj", dir / "PACKERS", dir / "packers/arj"},
      {"ARJ", dir / "packers", ""},  // another spelling is another program
      {"zoo", dir / "packers", ""},  // not executable
      {"lha", dir / "packers", ""},  // a directory
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindProgram(c.name, c.searchList), c.found) << c.name << " in " << c.searchList;
}

TEST(PackerTable, ProgramPathWithBlanksStaysOneWord) {
  platform::ScratchDirForTests dir;
  ASSERT_EQ(platform::MakeDirectory(dir / "my packers"), 0);
  ASSERT_EQ(platform::WriteWholeFile(dir / "my packers/arj", "#!/bin/sh\n", 0755), 0);
  CollectReports reports;
  // The blank in the directory makes the default template quote the program; the split hands it
  // back as one unquoted word.
  const PackerTables tables = DefaultPackerTables(dir / "my packers/");
  const Words words = BuildPackerCommand(tables, "", 2, "a.arj", "x", false, true);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0], dir / "my packers/arj");
}

TEST(PackerTable, TemplateExpansion) {
  // Every case uses type 2 and archive "x.arj"; only the entry, packer path, list flag, mode and
  // file argument vary.
  struct Case {
    const char* name;
    PackerTables tables;
    std::string packerPath;
    bool isList;
    bool add;
    const char* files;
    Words words;
  } cases[] = {
      {"list sign before the list file",
       TableWith(2, {"arj a %a %f", "arj e %a", "!"}), "", true, true, "/o/lst",
       {"arj", "a", "x.arj", "!/o/lst"}},
      {"a missing list sign is the default one",
       TableWith(2, {"arj a %a %f", "arj e %a", ""}), "", true, true, "/o/lst",
       {"arj", "a", "x.arj", "@/o/lst"}},
      {"%p in an add template stays", TableWith(2, {"pk a %a %f %p %x 100%", "", "@"}), "",
       false, true, "f", {"pk", "a", "x.arj", "f", "%p", "%x", "100%"}},
      {"extract: %f all files, %p the path", TableWith(2, {"", "pk e %A %F %P", "@"}), "", false,
       false, "", {"pk", "e", "x.arj", "*.*", "."}},
      {"a template of three characters is none", TableWith(2, {"a%f", "", "@"}), "", false, true,
       "f", {}},
      {"packer path before a relative program", TableWith(2, {"arj a %a %f", "", "@"}),
       "/opt/pack/", false, true, "f", {"/opt/pack/arj", "a", "x.arj", "f"}},
      {"no packer path before an absolute one", TableWith(2, {"/bin/arj a %a %f", "", "@"}),
       "/opt/pack/", false, true, "f", {"/bin/arj", "a", "x.arj", "f"}},
      {"a short packer path is ignored", TableWith(2, {"arj a %a %f", "", "@"}), "/p", false,
       true, "f", {"arj", "a", "x.arj", "f"}},
      {"hostile names stay single words", TableWith(2, {"arj a %a %f", "", "@"}), "", false,
       true, "x;touch PWNED;.pkt", {"arj", "a", "x.arj", "x;touch PWNED;.pkt"}},
  };
  // The case name in the failure message identifies which case broke.
  for (const Case& c : cases)
    EXPECT_EQ(BuildPackerCommand(c.tables, c.packerPath, 2, "x.arj", c.files, c.isList, c.add),
              c.words)
        << c.name;
}

TEST(PackerTable, FileRoundTripWithSharedLhaSection) {
  platform::ScratchDirForTests dir;
  // Types 4 and 5 both go to [LHA], and type 5 is written later, so its command is the one read
  // back into both.
  PackerTables tables{};
  tables[GenericPackers][0] = {"zip -j %a %f", "unzip %a", "NOLIST"};
  tables[GenericPackers][3] = {"", "lha4 e %a", "@"};
  tables[GenericPackers][4] = {"", "lha5 e %a", "@"};  // written last into [LHA]
  tables[GenericPackers][1] = {"arj a %a %f", "", "!"};
  tables[WinPackers][9] = {"zoo a %a %f", "zoo e %a", "@"};
  // Fields are PackerPath, Os2PackerPath and WinPackerPath in that order; the empty Os2PackerPath
  // is not written.
  PackerDirs dirs{"/opt/pack/", "", "c:/win/"};
  ASSERT_EQ(WritePackerFile(dir / "txrzip.ini", tables, dirs), 0);

  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(dir / "txrzip.ini", text), 0);
  // PACKERPATH comes before WINPACKERPATH, and a blank line ends the section.
  EXPECT_NE(text.find("[GLOB_PACKERDEF]\nPACKERPATH=/opt/pack/\nWINPACKERPATH=c:/win/\n\n"),
            std::string::npos);
  EXPECT_NE(text.find("[ZIP]\nExtract=unzip %a\nAdd=zip -j %a %f\nListSign=NOLIST\n"),
            std::string::npos);
  // An entry with only Add still writes an empty Extract key.
  EXPECT_NE(text.find("[ARJ]\nExtract=\nAdd=arj a %a %f\nListSign=!\n"), std::string::npos);
  // ARC has no templates and gets no section.
  EXPECT_EQ(text.find("[ARC]"), std::string::npos);
  EXPECT_NE(text.find("[WIN_ZOO]"), std::string::npos);

  PackerTables back{};
  back[GenericPackers][2] = {"stale", "stale", "@"};  // reading clears every entry
  PackerDirs backDirs;
  // The result is not checked here; the values read back are.
  ReadPackerFile(dir / "txrzip.ini", back, backDirs);
  EXPECT_EQ(backDirs.PackerPath, "/opt/pack/");
  EXPECT_EQ(backDirs.WinPackerPath, "c:/win/");
  // OS2PACKERPATH was never written, so the empty value in backDirs stays.
  EXPECT_EQ(backDirs.Os2PackerPath, "");
  EXPECT_EQ(back[GenericPackers][0].Add, "zip -j %a %f");
  EXPECT_EQ(back[GenericPackers][0].ListSign, "NOLIST");
  EXPECT_EQ(back[GenericPackers][2].Add, "");
  // Both LHA types come back with the type 5 command.
  EXPECT_EQ(back[GenericPackers][3].Extract, "lha5 e %a");
  EXPECT_EQ(back[GenericPackers][4].Extract, "lha5 e %a");
  EXPECT_EQ(back[GenericPackers][1].ListSign, "!");
  // The WIN_ row is read back into its own table, separate from the generic one.
  EXPECT_EQ(back[WinPackers][9].Extract, "zoo e %a");
}

// Files written before kept this system's commands in OS2_ sections that
// overrode the plain ones: they are read as what ran, and written back into
// the plain sections alone, so that later edits there take effect.
TEST(PackerTable, AnOldFilesOwnSectionsBecomeThePlainOnes) {
  platform::ScratchDirForTests dir;
  // [OS2_ARJ] overrides only Extract. [OS2_ARC] brings Add with its sign "#" and an empty Extract
  // that changes nothing. [OS2_ZOO] holds only a sign, which is ignored because it has no Add.
  ASSERT_EQ(platform::WriteWholeFile(dir / "txrzip.ini",
                                     "[ZIP]\nExtract=unzip %a\nAdd=zip %a %f\nListSign=NOLIST\n"
                                     "[ARJ]\nExtract=arj e %a\nAdd=arj a %a %f\nListSign=!\n"
                                     "[OS2_ARJ]\nExtract=own e %a\n"
                                     "[OS2_ARC]\nExtract=\nAdd=own a %a %f\nListSign=#\n"
                                     "[OS2_ZOO]\nListSign=+\n"),
            0);
  PackerTables tables{};
  PackerDirs dirs;
  ASSERT_TRUE(ReadPackerFile(dir / "txrzip.ini", tables, dirs));
  // Expected generic entries after folding: ZIP untouched, ARJ with the own extract, ARC wholly
  // from its OS2_ section, and ZOO still empty.
  struct Row {
    size_t index;
    PackerEntry entry;
  } rows[] = {{0, {"zip %a %f", "unzip %a", "NOLIST"}},
              {1, {"arj a %a %f", "own e %a", "!"}},
              {2, {"own a %a %f", "", "#"}},
              {9, {"", "", ""}}};
  for (const Row& r : rows) {
    const PackerEntry& got = tables[GenericPackers][r.index];
    EXPECT_EQ(got.Add, r.entry.Add) << r.index;
    EXPECT_EQ(got.Extract, r.entry.Extract) << r.index;
    EXPECT_EQ(got.ListSign, r.entry.ListSign) << r.index;
  }
  // The folded extract template is what BuildPackerCommand runs.
  EXPECT_EQ(BuildPackerCommand(tables, "", 2, "x.arj", "", false, false), (Words{"own", "e", "x.arj"}));

  // Rewriting drops every OS2_ section.
  ASSERT_EQ(WritePackerFile(dir / "txrzip.ini", tables, dirs), 0);
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(dir / "txrzip.ini", text), 0);
  EXPECT_EQ(text.find("OS2_"), std::string::npos) << text;
  EXPECT_NE(text.find("[ARJ]\nExtract=own e %a\nAdd=arj a %a %f\nListSign=!\n"), std::string::npos) << text;
  // A hand edit of the plain section now is what runs.
  text.replace(text.find("own e %a"), 8, "new e %a");
  ASSERT_EQ(platform::WriteWholeFile(dir / "txrzip.ini", text), 0);
  // Read again without OS2_ sections, the edited plain value is the one taken.
  ASSERT_TRUE(ReadPackerFile(dir / "txrzip.ini", tables, dirs));
  EXPECT_EQ(BuildPackerCommand(tables, "", 2, "x.arj", "", false, false), (Words{"new", "e", "x.arj"}));
}

TEST(PackerTable, ReadingTakesDirectoriesAndCutsListSigns) {
  platform::ScratchDirForTests dir;
  // Backslashes in the directory, plus lower-case section and key names, which are still found.
  ASSERT_EQ(platform::WriteWholeFile(dir / "txrzip.ini",
                                     "[GLOB_PACKERDEF]\nPACKERPATH=\\opt\\pack\n"
                                     "[arj]\nadd=arj a %a %f\nlistsign=123456789\n"),
            0);
  PackerTables tables{};
  // Os2PackerPath is preset and absent from the file, so it must survive the read.
  PackerDirs dirs{"", "/kept/", ""};
  ReadPackerFile(dir / "txrzip.ini", tables, dirs);
  // The backslashes come back as '/', and a trailing '/' is added.
  EXPECT_EQ(dirs.PackerPath, "/opt/pack/");
  EXPECT_EQ(dirs.Os2PackerPath, "/kept/");
  // The nine-character sign is cut to eight.
  EXPECT_EQ(tables[GenericPackers][1].ListSign, "12345678");
  EXPECT_EQ(tables[GenericPackers][1].Extract, "");

  // A missing file reads as an empty document, so every entry is cleared and ARJ's add template
  // from the first read is gone.
  ReadPackerFile(dir / "missing.ini", tables, dirs);
  EXPECT_EQ(tables[GenericPackers][1].Add, "");
}

TEST(PackerTable, PackerForGoesByTheArchiveContents) {
  platform::ScratchDirForTests dir;
  // The first four bytes are the ZIP local file header signature, so the file counts as type 1
  // whatever its name.
  ASSERT_EQ(platform::WriteWholeFile(dir / "bundle.mo0", std::string("PK\x03\x04rest", 8)), 0);
  // Plain text matches no archive type, and neither does a file that does not exist.
  ASSERT_EQ(platform::WriteWholeFile(dir / "junk.mo0", "hello"), 0);
  PackerTables tables{};
  tables[GenericPackers][0] = {"zip %a %f", "unzip %a -d %p", "@"};
  tables[GenericPackers][1] = {"arj a %a %f", "arj e %a %p", "!"};
  // The empty target becomes "." for %p.
  EXPECT_EQ(PackerFor(tables, "", dir / "bundle.mo0", "", false, false),
            (Words{"unzip", dir / "bundle.mo0", "-d", "."}));
  EXPECT_EQ(PackerFor(tables, "", dir / "junk.mo0", "", false, false), Words{});
  EXPECT_EQ(PackerFor(tables, "", dir / "missing.mo0", "", false, false), Words{});
}

TEST(PackerTable, CommandTextQuotesWordsWithBlanks) {
  // The empty last word is quoted so that it stays visible as an argument.
  EXPECT_EQ(CommandText({"zip", "-j", "/o/a b.zip", ""}), "zip -j \"/o/a b.zip\" \"\"");
}

namespace {

// CRC-16 of LHA headers and data (polynomial 0xA001, start 0).
uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    // Reflected bitwise CRC: shift right, and xor the polynomial when the bit shifted out was 1.
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// Appends the low 16 bits of v, low byte first.
void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

// A level-0 LHA archive holding one stored (-lh0-) file.
std::string StoredLhaArchive(const std::string& name, const std::string& data) {
  // A stored file has equal packed and original sizes. Each is a 32-bit field, written as its low
  // half followed by a zero high half.
  std::string header = "-lh0-";
  Put16(header, static_cast<uint32_t>(data.size()));
  Put16(header, 0);
  Put16(header, static_cast<uint32_t>(data.size()));
  Put16(header, 0);
  Put16(header, 0x0000);  // time
  Put16(header, 0x5A21);  // date 2025-01-01
  header += '\x20';       // attribute
  header += '\x00';       // header level 0
  header += static_cast<char>(name.size());
  header += name;
  Put16(header, Crc16(data));
  // The archive starts with a header-size byte and this sum, the byte total modulo 256 of the
  // header after those two bytes.
  uint8_t sum = 0;
  for (unsigned char c : header) sum = static_cast<uint8_t>(sum + c);
  // A final zero byte ends the archive.
  return std::string(1, static_cast<char>(header.size())) + static_cast<char>(sum) + header +
         data + std::string(1, '\0');
}

}  // namespace

// The default templates with the installed archivers: what one packs, the
// extractor gives back, and names with blanks or ';' stay plain names.
TEST(PackerTableArchivers, DefaultTemplatesPackAndExtract) {
  // Relies on the installed archivers for types 1 to 3. Reports about other types are collected so
  // they do not show in the output.
  CollectReports reports;
  const PackerTables tables = DefaultPackerTables("");
  platform::ScratchDirForTests dir;
  struct Case {
    int type;
    std::string hostile;
  } cases[] = {
      {1, "x;touch PWNED;.pkt"},
      {2, "x;touch PWNED;.pkt"},
      {3, "x;id;.pkt"},  // arc keeps 8.3 names only
  };
  // This name with a blank and ';' is packed with each case's name through a list file. zip and
  // arc get both as separate arguments, while arj reads them from its "!" list.
  const std::string odd = "a b;c.pkt";
  ASSERT_EQ(platform::WriteWholeFile(dir / odd, "first packet"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(platform::WriteWholeFile(dir / c.hostile, "second packet"), 0);
    // The list holds full paths, one per line.
    ASSERT_EQ(platform::WriteWholeFile(dir / "packlst.txr", dir / odd + "\n" + dir / c.hostile + "\n"), 0);
    const std::string archive = dir / ("bundle.mo" + std::to_string(c.type));
    // The archive is named .mo plus the type, so extraction below must detect the type by content.
    Words add = BuildPackerCommand(tables, "", c.type, archive, dir / "packlst.txr", true, true);
    ASSERT_FALSE(add.empty());
    // Packing runs in the scratch directory without any shell.
    EXPECT_TRUE(platform::RunProgram(add, {dir.Path(), 60}).Succeeded());
    const std::string target = dir / ("out" + std::to_string(c.type));
    ASSERT_EQ(platform::MakeDirectory(target), 0);
    Words extract = PackerFor(tables, "", archive, "", false, false);
    ASSERT_FALSE(extract.empty());
    // Extraction runs in the target directory, since the empty %p there becomes ".".
    EXPECT_TRUE(platform::RunProgram(extract, {target, 60}).Succeeded());
    EXPECT_EQ(testfiles::ReadText(target + "/" + odd), "first packet");
    EXPECT_EQ(testfiles::ReadText(target + "/" + c.hostile), "second packet");
    // No PWNED file may appear, in the target or in the scratch directory: the names never reached
    // a shell.
    EXPECT_FALSE(platform::PathExists(target + "/PWNED"));
  }
  EXPECT_FALSE(platform::PathExists(dir / "PWNED"));
}

TEST(PackerTableArchivers, LhaArchivesAreExtracted) {
  CollectReports reports;
  const PackerTables tables = DefaultPackerTables("");
  platform::ScratchDirForTests dir;
  // The archive is built by hand because no Debian archiver adds to LHA archives. Its .we0 name
  // means detection must go by content.
  ASSERT_EQ(platform::WriteWholeFile(dir / "bundle.we0", StoredLhaArchive("0000abcd.pkt", "packet data")), 0);
  ASSERT_EQ(platform::MakeDirectory(dir / "in"), 0);
  // The target is given explicitly, so the lha template's %p becomes the path of the in directory.
  Words extract = PackerFor(tables, "", dir / "bundle.we0", dir / "in", false, false);
  ASSERT_FALSE(extract.empty());
  // The command line is printed on failure to show exactly what ran.
  EXPECT_TRUE(platform::RunProgram(extract, {"", 60}).Succeeded()) << CommandText(extract);
  EXPECT_EQ(testfiles::ReadText(dir / "in/0000abcd.pkt"), "packet data");
}
