/*
 * Tests the process-wide language table through its public calls, using a scratch directory as the
 * language directory. The fixture records every MessageProc call with its code, text and level,
 * and frees the table before and after each test so that no state carries between tests. Names
 * lists the directory, so tests can check which files a compile leaves.
 */
#include "shared/config/language_table.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/language_file.h"
#include "shared/fileio/message_proc.h"

namespace {

// Defaulted equality lets whole message lists be compared at once.
struct Message {
  int code;
  std::string text;
  int level;
  bool operator==(const Message&) const = default;
};

class LanguageTable : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_proc_ = MessageProc;
    MessageProc = [this](int code, const std::string& text, int level) {
      messages_.push_back({code, text, level});
    };
    // Must come before any LangText call in the test, since the directory is read at load time.
    SetLanguageDirectory(dir_.Path());
    FreeLanguageTable();
  }
  void TearDown() override {
    FreeLanguageTable();
    SetLanguageDirectory("");
    MessageProc = saved_proc_;
  }
  void WriteSource(const std::string& text) {
    ASSERT_EQ(platform::WriteWholeFile(dir_ / "txrlng.cfg", text), 0);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& info : platform::ListDirectory(dir_.Path() + "/*")) names.push_back(info.name);
    return names;
  }

  platform::ScratchDirForTests dir_;
  TMessageProc saved_proc_;
  std::vector<Message> messages_;
};

TEST_F(LanguageTable, CompiledFileOfOneTextIs4032Bytes) {
  WriteSource("7=\"a\",\"b\"\r\n");
  CompileLanguage(dir_ / "txrlng.cfg");
  // The compiled name comes from replacing the extension, in the case the
  // manual and the loader give it.
  EXPECT_EQ(Names(), (std::vector<std::string>{"txrlng.cfg", "txrlng.txr"}));
  EXPECT_EQ(platform::FileSize(dir_ / "txrlng.txr"), 4032);
  // The text is still in the table after compiling, without reading the file.
  EXPECT_EQ(LangText(7), "a\r\nb");
  EXPECT_TRUE(messages_.empty());
}

// "2=\"\"" defines nothing, so text 2 keeps "neu"; in the second pass the table is reloaded from
// the compiled file.
TEST_F(LanguageTable, LookupAfterCompileAndAfterLoad) {
  WriteSource("; Kommentar\n1=\"eins\"\n2=\"alt\"\n2=\"neu\"\n2=\"\"\n4000=\"letzter\"\n");
  CompileLanguage(dir_ / "txrlng.cfg");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(LangText(1), "eins") << pass;
    EXPECT_EQ(LangText(2), "neu") << pass;
    EXPECT_EQ(LangText(4000), "letzter") << pass;
    EXPECT_EQ(LangText(3), "txrlng[3] missing") << pass;
    EXPECT_EQ(LangText(0), "") << pass;
    EXPECT_EQ(LangText(4001), "") << pass;
    // The next run finds the compiled form, found in any case.
    FreeLanguageTable();
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(LanguageTable, MissingCompiledFileGivesEmptyTextsAndOneMessage) {
  // Only the first request tries the load, so the second call adds no message.
  EXPECT_EQ(LangText(1), "");
  EXPECT_EQ(LangText(2), "");
  EXPECT_EQ(messages_, (std::vector<Message>{
                           {-1, "kein Sprachfile vorhanden (" + dir_.Path() + "/txrlng.txr)", 4}}));
}

TEST_F(LanguageTable, RecompilingReplacesTheFileFoundInAnyCase) {
  ASSERT_EQ(platform::WriteWholeFile(dir_ / "TXRLNG.TXR", "old"), 0);
  WriteSource("5=\"fünf\"\n");
  CompileLanguage(dir_ / "txrlng.cfg");
  // The compile reused the existing upper-case name, so no second compiled file appears beside it.
  EXPECT_EQ(Names(), (std::vector<std::string>{"TXRLNG.TXR", "txrlng.cfg"}));
  FreeLanguageTable();
  EXPECT_EQ(LangText(5), "f\x81nf");
}

TEST_F(LanguageTable, MissingSourceIsReported) {
  CompileLanguage(dir_ / "txrlng.cfg");
  EXPECT_EQ(messages_, (std::vector<Message>{
                           {-1, "Sprachfile " + (dir_ / "txrlng.cfg") + " nicht vorhanden", 4}}));
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

TEST_F(LanguageTable, SourceWithoutTextsCompilesToEmptyEntries) {
  WriteSource("; nichts\n\nkein Text\n");
  CompileLanguage(dir_ / "txrlng.cfg");
  // No texts: 14 header + 4000 length bytes + 14 trailer = 4028.
  EXPECT_EQ(platform::FileSize(dir_ / "txrlng.TXR"), 4028);
  EXPECT_EQ(LangText(1), "txrlng[1] missing");
}

TEST_F(LanguageTable, CompiledFilesThatDoNotFit) {
  // A 14-byte header made of the signature, the level and the count, with no texts behind it.
  const auto frame = [](const std::string& signature, uint16_t level) {
    return signature + std::string{static_cast<char>(level), 0, static_cast<char>(0xA0), 0x0F};
  };
  struct Case {
    std::string file;
    std::vector<Message> messages;
  };
  const std::vector<Case> cases = {
      {frame("TAVRIXLANG", 13),
       {{-1, "Wrong language file version", 4}, {-1, "Version found 13, version expected 14", 4}}},
      {frame("TXRAREACFG", 14),
       {{-1, "Wrong language file version", 4}, {-1, "   not a Tavrix language file", 4}}},
      {"", {{-1, "Open Error: Languagefile txrlng.txr", 255}}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(platform::WriteWholeFile(dir_ / "txrlng.txr", c.file), 0);
    // Each case frees the table so LangText tries the load again, and clears the messages from the
    // case before.
    FreeLanguageTable();
    messages_.clear();
    EXPECT_EQ(LangText(1), "");
    EXPECT_EQ(messages_, c.messages);
  }
}

TEST_F(LanguageTable, AcceptsTheLargestFileTheCompilerWrites) {
  std::string source;
  for (int n = 1; n <= 4000; ++n) source += std::to_string(n) + "=\"" + std::string(255, 'x') + "\"\n";
  WriteSource(source);
  CompileLanguage(dir_ / "txrlng.cfg");
  // 1,024,028 bytes, well above the 65500 the test also checks.
  EXPECT_EQ(platform::FileSize(dir_ / "txrlng.TXR"), static_cast<int64_t>(kMaxLanguageFileSize));
  EXPECT_GT(kMaxLanguageFileSize, 65500u);
  FreeLanguageTable();
  EXPECT_EQ(LangText(4000), std::string(255, 'x'));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(LanguageTable, LargerFileEndsTheProgram) {
  ASSERT_EQ(platform::WriteWholeFile(dir_ / "txrlng.txr", std::string(kMaxLanguageFileSize + 1, 'x')), 0);
  // A death test: the load runs in a child process that must exit with code 8.
  EXPECT_EXIT(LangText(1), ::testing::ExitedWithCode(8), "");
}

}  // namespace
