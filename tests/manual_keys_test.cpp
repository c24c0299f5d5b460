// The manual names every key the programs write and every command word
// they take: each store is written by the programs' own writers with every
// field and flag set, and each key (and packer section) found in the files
// must appear in doc/manual.md as `Key`; the command words are read from the
// tables and comparisons of the programs' parsers. A key or word added
// without a word in the manual fails here. The switch rule, the defaults
// and the names of the files the programs write are read from the
// programs' own tables and must be what the manual and the man pages say.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <set>
#include <string>

#include "shared/config/area.h"
#include "shared/config/config_keys.h"
#include "shared/config/flag_value.h"
#include "shared/config/group_record.h"
#include "shared/config/ini_file.h"
#include "shared/config/language_table.h"
#include "shared/config/link.h"
#include "shared/config/packer_table.h"
#include "shared/config/main_config.h"
#include "shared/config/scratch_home_for_tests.h"
#include "shared/config/uplink.h"
#include "support/znlib/znstring.h"

namespace {

std::string SourceText(const std::string& path) {
  std::ifstream in(std::string(TAVRIX_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text with every run of blanks and line breaks made one blank.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// The chapter of the manual that starts with that heading, up to the next
// chapter.
std::string Chapter(const std::string& manual, const std::string& heading) {
  const size_t start = manual.find("\n" + heading);
  if (start == std::string::npos) return "";
  const size_t end = manual.find("\n## ", start + 1);
  return manual.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The keys of an INI text, upper case.
std::set<std::string> KeysOf(const std::string& text) {
  std::set<std::string> keys;
  const std::regex key("^\\s*([A-Za-z0-9_]+)\\s*=", std::regex::multiline);
  for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it)
    keys.insert(znstring::STUPCASE((*it)[1].str()));
  return keys;
}

// The section names of an INI text, upper case.
std::set<std::string> SectionsOf(const std::string& text) {
  std::set<std::string> sections;
  const std::regex section("^\\[([A-Za-z0-9_]+)\\]", std::regex::multiline);
  for (std::sregex_iterator it(text.begin(), text.end(), section), end; it != end; ++it)
    sections.insert(znstring::STUPCASE((*it)[1].str()));
  return sections;
}

class ManualKeys : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    std::ifstream in(std::string(TAVRIX_SOURCE_DIR) + "/doc/manual.md", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    manual_ = znstring::STUPCASE(s.str());
    ASSERT_FALSE(manual_.empty());
  }

  // Keys of the file that the manual does not name as `Key` or `Key=`,
  // and with `withSections` its sections that it does not name as [Section].
  std::set<std::string> Missing(const std::string& file, bool withSections = false) {
    std::set<std::string> missing;
    const std::string text = Read(file);
    for (const std::string& key : KeysOf(text))
      if (manual_.find("`" + key + "`") == std::string::npos &&
          manual_.find("`" + key + "=") == std::string::npos)
        missing.insert(key);
    if (withSections)
      for (const std::string& section : SectionsOf(text))
        if (manual_.find("[" + section + "]") == std::string::npos) missing.insert("[" + section + "]");
    return missing;
  }

  std::string manual_;
};

TEST_F(ManualKeys, MainConfiguration) {
  TMainConfig config;
  config.AkaList = {{2, 240, 100, 0}, {2, 240, 100, 7}};
  for (std::string* dir : {&config.InBound, &config.UnSecInBound, &config.LocalInbound, &config.TmpInbound,
                           &config.OutBound, &config.TmpOutBound, &config.HMBPath, &config.EzyMsgBase,
                           &config.WorkPath, &config.LogPath, &config.SemaphorePath, &config.JamLog,
                           &config.MailerPath, &config.MailBoxPath})
    *dir = "/x/";
  for (std::string* file : {&config.EchoTossLog, &config.ImportLog, &config.AreasBbs, &config.TimEdCfg,
                            &config.GoldEdCfg, &config.SquishCfg})
    *file = "/x/file";
  config.NetmailBaseTyp = MsgBaseType::FidoMsg;
  config.NetmailPath = "/x/netmail/";
  config.DefaultZone = 2;
  config.SentArea = "SENT";
  config.MailerType = 0x202;
  config.MailboxType = 1;
  config.Loglevel = 2;
  config.ProcessorFlags = 0x3FFFFF;
  config.AreaMgrFlags = 7;
  config.Debug = 1;
  config.DupeDays = config.MaxTime = config.MaxFilesOpen = config.HoldDays = 30;
  config.DupeMaxSaveDays = config.DupeMaxSaveMsgs = 100;
  config.AreaExportName = config.AreaExportFileName = config.AreaExportTemplate = "x";
  config.Write(home_ + "tavrix.ini");
  EXPECT_EQ(Missing("tavrix.ini", true), std::set<std::string>{});
}

TEST_F(ManualKeys, LinksAreasGroupsAndUplinks) {
  TLink link;
  link.Rec.Address = {2, 240, 5, 0};
  link.Rec.Comment = "x";
  link.Rec.LinkFlags = 0x7FFE;  // every option; Active clear writes "Passive"
  link.Rec.Flow = link.Rec.FlowKb = 5;
  link.Rec.StatDate = link.Rec.LastInDate = 150000;
  TArea area;
  area.Rec.Tag = "ECHO";
  area.Rec.Path = "/x/echo";
  area.Rec.Uplink = {2, 240, 5, 0};
  area.Rec.AreaFlags = 0x3FF;
  area.Rec.Desc = area.Rec.Origin = area.Rec.RuleFile = "x";
  area.Rec.LastMsgRcvd = 150000;
  area.Links.push_back(&link);
  GroupRecord group;
  group.Letter = 'A';
  group.Desc = "x";
  group.AreaBaseTyp = MsgBaseType::Jam;
  group.AreaPath = group.RulePath = "/x/";
  group.StartArea = 1;
  group.UpLink = {2, 240, 5, 0};
  group.StatArea = "STAT";
  group.RuleListFile = "/x/rules";
  group.RuleListFormat = 1;
  UplinkRecord uplink;
  uplink.Zone = 2;

  struct Store {
    const char* file;
    std::function<void(TIniFile&)> write;
  } stores[] = {
      {"txrlink.ini", [&](TIniFile& ini) { link.WriteIni(ini); }},
      {"txrarea.ini", [&](TIniFile& ini) { area.WriteIni(ini); }},
      {"txrgroup.ini", [&](TIniFile& ini) { WriteGroupSection(ini, "Group1", group); }},
      {"txruplnk.ini", [&](TIniFile& ini) { WriteUplinkSection(ini, "UpLink1", uplink); }},
  };
  for (const Store& store : stores) {
    std::unique_ptr<TIniFile> ini = TIniFile::NewFile(home_ + store.file);
    store.write(*ini);
    ASSERT_EQ(ini->Write(), 0) << store.file;
    EXPECT_EQ(Missing(store.file), std::set<std::string>{}) << store.file;
  }
  area.Links.clear();
}

TEST_F(ManualKeys, PackerFile) {
  PackerTables tables;
  for (PackerRow& row : tables)
    for (PackerEntry& entry : row) entry = {"add %A %F", "extract %A", "@"};
  ASSERT_EQ(WritePackerFile(home_ + "txrzip.ini", tables, {"/x/", "/x/", "/x/"}), 0);
  // The platform variants are named by their prefix.
  std::set<std::string> missing = Missing("txrzip.ini", true);
  std::erase_if(missing, [&](const std::string& key) {
    return (key.starts_with("[OS2_") || key.starts_with("[WIN_")) &&
           manual_.find(key.substr(0, 5) + "<NAME>]") != std::string::npos;
  });
  EXPECT_EQ(missing, std::set<std::string>{});
}

// Every key the programs read is named too, also those they never write
// (SysopName, MSGDIR, NoZip, a link's Flags, ...).
TEST_F(ManualKeys, EveryKeyTheProgramsRead) {
  for (ConfigFile file : kConfigFiles)
    for (const std::string& key : ListedConfigKeys(file)) {
      const std::string upper = znstring::STUPCASE(key);
      EXPECT_TRUE(manual_.find("`" + upper + "`") != std::string::npos ||
                  manual_.find("`" + upper + "=") != std::string::npos)
          << ConfigFileName(file) << ": " << key;
    }
}

// Each parser's words, found in its source by the form its table or
// comparison has; each must start a `code` span of the manual.
TEST_F(ManualKeys, CommandWords) {
  struct Parser {
    const char* source;
    const char* word;  // regex; group 1 is the word
  } parsers[] = {
      {"programs/processor/command_words.cpp", "\\{\"([A-Z]+)\", (TaskBit|0)"},
      {"programs/cleaner/cleaner_args.cpp", "word(?: ==|\\.starts_with\\() \"([A-Z]+:?)\""},
      {"programs/cleaner/cleaner_args.cpp", "Switch\\(args, \"([A-Z]+)\"\\)"},
      {"programs/configurator/batch_mode.cpp", "word == \"([A-Z]+)\""},
      {"shared/engine/areamgr/areamgr_parse.cpp", "\"(%?[A-Z]+-?)\""},
  };
  for (const Parser& parser : parsers) {
    std::ifstream in(std::string(TAVRIX_SOURCE_DIR) + "/" + parser.source, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::set<std::string> words;
    const std::regex word(parser.word);
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it)
      words.insert((*it)[1].str());
    EXPECT_GE(words.size(), 3u) << parser.source << ": the parser changed its form";
    for (const std::string& w : words) {
      const std::string bare = w[0] == '%' ? w.substr(1) : w;
      const bool named = manual_.find("`" + bare) != std::string::npos ||
                         manual_.find("`%" + bare) != std::string::npos ||
                         manual_.find("`/" + bare) != std::string::npos;
      EXPECT_TRUE(named) << w << " of " << parser.source;
    }
  }
}

// The switch rule as the reader of every switch has it (flag_value.h): the
// manual's chapters on tavrix.ini, links and areas and their man pages
// each state it with the reader's words, and none an older rule.
TEST_F(ManualKeys, SwitchRuleIsTheReadersOwn) {
  auto rule = [](const char* mark) {
    auto list = [&](const auto& words) {
      std::string text;
      const size_t n = std::size(words);
      for (size_t i = 0; i < n; ++i)
        text += std::string(i == 0 ? "" : i + 1 == n ? " or " : ", ") + mark + words[i] + mark;
      return text;
    };
    for (const char* word : kSwitchOnWords) EXPECT_EQ(ReadFlagValue(word), FlagValue::On) << word;
    for (const char* word : kSwitchOffWords) EXPECT_EQ(ReadFlagValue(word), FlagValue::Off) << word;
    return "on with " + list(kSwitchOnWords) + " and off with " + list(kSwitchOffWords);
  };
  const std::string manual = SourceText("doc/manual.md");
  struct Doc {
    std::string name, text;
    const char* mark;
  };
  const std::vector<Doc> docs = {
      {"manual chapter 8", Chapter(manual, "## 8."), "`"},
      {"manual chapter 9", Chapter(manual, "## 9."), "`"},
      {"manual chapter 10", Chapter(manual, "## 10."), "`"},
      {"tavrix.ini(5)", SourceText("doc/man/tavrix.ini.5.scd"), "*"},
      {"txrlink.ini(5)", SourceText("doc/man/txrlink.ini.5.scd"), "*"},
      {"txrarea.ini(5)", SourceText("doc/man/txrarea.ini.5.scd"), "*"},
  };
  for (const Doc& doc : docs) {
    ASSERT_FALSE(doc.text.empty()) << doc.name;
    const std::string text = OneLine(doc.text);
    EXPECT_NE(text.find(rule(doc.mark)), std::string::npos) << doc.name << " lacks: " << rule(doc.mark);
    for (const char* old : {"non-empty value", "begins with", "comments are then lost", "do not last"})
      EXPECT_EQ(text.find(old), std::string::npos) << doc.name << ": " << old;
  }
  EXPECT_EQ(OneLine(manual).find("without your comments"), std::string::npos);
}

// Each key the programs read has one row in the manual's tables, and the
// default the program takes for a limit left at 0 is the one it names.
TEST_F(ManualKeys, DefaultsAreTheProgramsOwn) {
  const std::string manual = SourceText("doc/manual.md");
  const std::pair<ConfigFile, const char*> chapters[] = {
      {ConfigFile::Main, "## 8."}, {ConfigFile::Links, "## 9."}, {ConfigFile::Areas, "## 10."}};
  for (const auto& [file, heading] : chapters) {
    const std::string chapter = Chapter(manual, heading);
    for (const std::string& key : ListedConfigKeys(file)) {
      size_t rows = 0;
      for (size_t at = chapter.find("\n| `" + key + "`"); at != std::string::npos;
           at = chapter.find("\n| `" + key + "`", at + 1))
        ++rows;
      EXPECT_LE(rows, 1u) << ConfigFileName(file) << ": " << key << " has two rows";
    }
  }
  const std::string unpack = "(0: " + std::to_string(TMainConfig::DefaultMaxUnpackSize);
  const size_t row = manual.find("\n| `MaxUnpackSize` |");
  ASSERT_NE(row, std::string::npos);
  EXPECT_NE(manual.substr(row, manual.find('\n', row + 1) - row).find(unpack), std::string::npos);
  const std::string page = OneLine(SourceText("doc/man/tavrix.ini.5.scd"));
  EXPECT_NE(page.substr(page.find("*MaxUnpackSize=*"), 120).find(unpack), std::string::npos);
}

// The compiled language file is written under the name the manual and the
// man pages give it.
TEST_F(ManualKeys, CompiledLanguageFileHasTheNameTheManualGives) {
  Write("txrlng.cfg", "1=\"eins\"\n");
  CompileLanguage(home_ + "txrlng.cfg");
  FreeLanguageTable();
  std::vector<std::string> compiled;
  for (const auto& entry : std::filesystem::directory_iterator(root_))
    if (entry.path().filename() != "txrlng.cfg" && entry.path().filename().string().starts_with("txrlng"))
      compiled.push_back(entry.path().filename().string());
  ASSERT_EQ(compiled.size(), 1u);
  EXPECT_NE(SourceText("doc/manual.md").find("`" + compiled[0] + "`"), std::string::npos) << compiled[0];
  EXPECT_NE(SourceText("doc/man/tavrix-files.5.scd").find("_" + compiled[0] + "_"), std::string::npos)
      << compiled[0];
}

// Every example area of an echo the manual shows gives its origin line.
TEST_F(ManualKeys, ExampleEchoAreasHaveAnOrigin) {
  const std::string manual = SourceText("doc/manual.md");
  int echoes = 0;
  for (size_t at = manual.find("\n    Typ=E\n"); at != std::string::npos; at = manual.find("\n    Typ=E\n", at + 1)) {
    const size_t end = manual.find("\n\n", at);
    const std::string area = manual.substr(at, end - at);
    EXPECT_NE(area.find("\n    Origin="), std::string::npos) << area;
    ++echoes;
  }
  EXPECT_GE(echoes, 2);
}

// Before a line of the manual gives a directory to a user (install -o), a
// line makes sure that user exists.
TEST_F(ManualKeys, AnOwnerIsCreatedBeforeItIsGivenFiles) {
  const std::string manual = SourceText("doc/manual.md");
  const size_t install = manual.find("install -d -o fido");
  ASSERT_NE(install, std::string::npos);
  const size_t user = manual.find("useradd");
  EXPECT_LT(user, install);
}

// The leaf-node chapter shows the files of doc/examples/leaf, which the
// binkd test runs: every setting line of them is in the manual as written.
TEST_F(ManualKeys, LeafNodeChapterShowsTheTestedFiles) {
  for (const char* name : {"binkd.cfg", "tavrix.ini", "txrlink.ini", "txrarea.ini", "txrzip.ini"}) {
    std::ifstream in(std::string(TAVRIX_SOURCE_DIR) + "/doc/examples/leaf/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#' || line[0] == ';') continue;
      EXPECT_NE(manual_.find(znstring::STUPCASE("    " + line + "\n")), std::string::npos)
          << name << ": " << line;
    }
  }
}

}  // namespace
