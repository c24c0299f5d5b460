/*
 * Tests TIniFile against real files in a scratch directory: each test writes a file, reads it
 * through the constructor, queries or changes it, and then checks the bytes on disk. Writing
 * happens in the destructor, so most tests close an inner block before reading the file back.
 * Documents made with NewFile on a relative "unused.ini" clear Modified at the end so that nothing
 * is written into the working directory. One test swaps the global MessageProc to catch reports
 * and restores it afterwards.
 */
#include "shared/config/ini_file.h"

#include <gtest/gtest.h>

#include "platform/file_permissions.h"
#include "platform/file_system.h"
#include "platform/os_error.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"
#include "tests/support/test_files.h"

namespace {

// The header a newly written file starts with: the date line for today, then an empty line.
std::string CreatedLine() { return "; created " + zndate::DATETOSTRING(zndate::TODAY()) + "\n\n"; }

}  // namespace

TEST(IniFile, RoundTripKeepsCommentsSectionOrderRepeatedKeysAndKeySpelling) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "txrarea.ini";
  // The lines end in CR LF, yet the expected output has plain LF; "x" is a one-character comment,
  // and "NoValue" is a key with an empty value.
  ASSERT_EQ(platform::WriteWholeFile(path,
                                     "; comment line\r\n"
                                     "[Zeta]\r\n"
                                     "Key = Value\r\n"
                                     "  Link=2:240/100  \r\n"
                                     "Link=2:240/200\r\n"
                                     "x\r\n"
                                     "Desc=a;b\r\n"
                                     "NoValue\r\n"
                                     "\r\n"
                                     "[ Alpha ]\r\n"
                                     "MixedCase=1\r\n"),
            0);
  {
    TIniFile ini(path);
    ASSERT_EQ(ini.Status(), TIniStatus::Ok);
    EXPECT_EQ(ini.SectionName(1), "Zeta");
    EXPECT_EQ(ini.SectionName(2), "Alpha");
    // Lookups ignore case in both the section and the key, as "zeta" and "ZETA" show.
    EXPECT_EQ(ini.GetString("zeta", "Key", "missing"), "Value");  // blanks around '=' are no part of either
    EXPECT_EQ(ini.GetString("ZETA", "desc", ""), "a;b");  // a later ';' is part of the value
    std::string link;
    // Repeated keys are counted in file order with case ignored, so the indented "  Link=2:240/100
    // " is the first Link and "2:240/200" the second.
    EXPECT_TRUE(ini.GetNth("Zeta", "LINK", 2, link));
    EXPECT_EQ(link, "2:240/200");
    EXPECT_FALSE(ini.Modified);
    // Only this line is rebuilt, from its indent, the key as spelled in the file ("MixedCase") and
    // the new value; every other line, "[ Alpha ]" included, is kept byte for byte.
    ini.SetString("Alpha", "mixedcase", "2");  // the stored spelling stays
    EXPECT_TRUE(ini.Modified);
  }
  // The sysop's file keeps its comments, its layout and its spelling; only
  // the changed value is new.
  EXPECT_EQ(testfiles::FileText(path),
            "; comment line\n"
            "[Zeta]\n"
            "Key = Value\n"
            "  Link=2:240/100  \n"
            "Link=2:240/200\n"
            "x\n"
            "Desc=a;b\n"
            "NoValue\n"
            "\n"
            "[ Alpha ]\n"
            "MixedCase=2\n");
}

// A byte-order mark an editor put first is no part of the first line.
TEST(IniFile, SkipsAByteOrderMark) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "tavrix.ini";
  ASSERT_EQ(platform::WriteWholeFile(path, "\xEF\xBB\xBF[TXRAKA]\nMainAka=2:240/100\n"), 0);
  TIniFile ini(path);
  ASSERT_EQ(ini.Status(), TIniStatus::Ok) << ini.ErrorText();
  EXPECT_EQ(ini.GetString("TXRAKA", "MainAka", ""), "2:240/100");
}

// A file that is there but cannot be read is no empty document: it is an
// error naming the file, and nothing is ever written over it.
TEST(IniFile, AFileThatCannotBeReadIsAnError) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "txrlink.ini";
  // A directory under the file's name makes the read fail while the path still exists.
  ASSERT_EQ(platform::MakeDirectories(path), 0);  // reading a directory fails, for root too
  {
    TIniFile ini(path);
    EXPECT_EQ(ini.Status(), TIniStatus::Unreadable);
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_NE(ini.ErrorText().find(path + ": nicht lesbar"), std::string::npos) << ini.ErrorText();
    // This marks the document modified, but the destructor skips the write because the read
    // failed.
    ini.SetString("2:240/5", "sysop", "x");
  }
  EXPECT_TRUE(platform::DirectoryExists(path));
  // A missing file, unlike an unreadable one, is no error.
  TIniFile missing(dir / "fehlt.ini");
  EXPECT_EQ(missing.Status(), TIniStatus::Ok);
}

TEST(IniFile, ReadsBackWhatItWrote) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "t.ini";
  {
    // No file exists here, so the write produces a fresh file with the date line rather than a
    // merge.
    auto ini = TIniFile::NewFile(path);
    ini->SetString("Links", "sysop", "Hans Müller");
    ini->AddEntry("Links", "Link", "1:1/1");
    ini->AddEntry("Links", "Link", "1:1/2");
    ini->SetLong("Other", "Count", -12);
    ini->SetChar("Other", "Typ", 'E');
  }
  TIniFile again(path);
  EXPECT_EQ(again.GetString("links", "SYSOP", ""), "Hans Müller");
  std::string value;
  EXPECT_TRUE(again.GetNth("Links", "link", 2, value));
  EXPECT_EQ(value, "1:1/2");
  EXPECT_EQ(again.GetLong("Other", "count", 0), -12);
  EXPECT_EQ(again.GetChar("Other", "typ", ' '), 'E');
  EXPECT_FALSE(again.Modified);
}

TEST(IniFile, TypedGettersFallBackToTheDefault) {
  // The name is never written, since Modified is cleared at the end.
  auto ini = TIniFile::NewFile("unused.ini");
  ini->SetString("S", "Empty", "");
  ini->SetString("S", "Word", "abc");
  ini->SetString("S", "Num", "42");
  // An empty value counts as absent for GetChar, and a non-numeric one for GetLong.
  EXPECT_EQ(ini->GetChar("S", "Empty", 'D'), 'D');
  EXPECT_EQ(ini->GetChar("S", "Missing", 'D'), 'D');
  EXPECT_EQ(ini->GetLong("S", "Word", 7), 7);
  EXPECT_EQ(ini->GetLong("S", "Num", 7), 42);
  EXPECT_EQ(ini->GetString("Nope", "Num", "def"), "def");
  std::string v = "stale";
  // A failing GetNth also clears the output, overwriting "stale".
  EXPECT_FALSE(ini->GetNth("S", "Num", 2, v));
  EXPECT_EQ(v, "");
  ini->Modified = false;  // nothing to write for this in-memory document
}

TEST(IniFile, DuplicateSectionsAreKeptAndTheFirstIsFound) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "a.ini";
  // The "[]" line is ignored, so B=3 joins the second "[Areas]", which then holds A and B.
  ASSERT_EQ(platform::WriteWholeFile(path, "[Areas]\nA=1\n[Areas]\nA=2\n[]\nB=3\n"), 0);
  TIniFile ini(path);
  EXPECT_EQ(ini.SectionCount(), 2);
  EXPECT_EQ(ini.SectionName(2), "Areas");
  EXPECT_EQ(ini.SectionName(3), "");
  EXPECT_EQ(ini.SectionName(0), "");
  EXPECT_EQ(ini.FindSection("areas"), ini.SectionAt(1));
  EXPECT_EQ(ini.GetString("areas", "a", ""), "1");
  // "[]" is no section: its entry belongs to the section before it.
  EXPECT_EQ(ini.SectionAt(2)->Entries.size(), 2u);
}

TEST(IniFile, UnchangedValueNeitherModifiesNorRewrites) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "same.ini";
  const std::string original = "; keep me\n[S]\nKey=1\n";
  ASSERT_EQ(platform::WriteWholeFile(path, original), 0);
  {
    TIniFile ini(path);
    // Setting a value equal to the stored one, either as a string or as a number formatted to "1",
    // does not set Modified.
    ini.SetString("s", "KEY", "1");
    ini.SetLong("S", "Key", 1);
    // Deleting an absent key or section is no change either, so the destructor does not write.
    ini.DeleteKey("S", "absent");
    ini.DeleteSection("absent");
    EXPECT_FALSE(ini.Modified);
  }
  EXPECT_EQ(testfiles::FileText(path), original);
}

TEST(IniFile, DeletingRemovesFirstMatchAndForgetsTheCachedSection) {
  auto ini = TIniFile::NewFile("unused.ini");
  ini->AddEntry("S", "Link", "1");
  ini->AddEntry("S", "Link", "2");
  ini->AddEntry("T", "X", "y");
  // Cleared so that the next check proves DeleteKey itself sets Modified.
  ini->Modified = false;
  // Only the first "Link" goes, which leaves "2" as the first match.
  ini->DeleteKey("s", "link");
  EXPECT_TRUE(ini->Modified);
  EXPECT_EQ(ini->GetString("S", "Link", ""), "2");
  ini->DeleteSection("S");
  EXPECT_FALSE(ini->SectionExists("S"));
  EXPECT_EQ(ini->SectionName(1), "T");
  // After DeleteSection the section must be looked up afresh and made anew, at the end behind T,
  // not reached through a stale pointer.
  ini->SetString("S", "New", "v");  // created at the end
  EXPECT_EQ(ini->SectionName(2), "S");
  ini->Modified = false;
}

TEST(IniFile, CommentsOnlyGiveAnEmptyDocument) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "c.ini";
  // Each line either starts with ';' or has at most one character, so no entry comes before a
  // section.
  ASSERT_EQ(platform::WriteWholeFile(path, "; one\n;two=3\n\nx\n"), 0);
  TIniFile ini(path);
  EXPECT_EQ(ini.Status(), TIniStatus::Ok);
  EXPECT_EQ(ini.SectionCount(), 0);
}

TEST(IniFile, MissingFileIsAnEmptyDocumentWrittenOnChange) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "new.ini";
  {
    TIniFile ini(path);
    EXPECT_EQ(ini.SectionCount(), 0);
    ini.SetString("A", "b", "c");
  }
  EXPECT_EQ(testfiles::FileText(path), CreatedLine() + "[A]\nb=c\n\n");
}

TEST(IniFile, EntryBeforeFirstSectionIsReportedAndNeverOverwritten) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "bad.ini";
  // The third line, counting the comment and the blank line, starts with '#' rather than ';', so
  // it reads as an entry before any section.
  const std::string original = "; comment\n\n# txrlink.ini by hand\n[S]\nKey=1\n";
  ASSERT_EQ(platform::WriteWholeFile(path, original), 0);
  {
    TIniFile ini(path);
    EXPECT_EQ(ini.Status(), TIniStatus::EntryBeforeSection);
    EXPECT_EQ(ini.ErrorText(), "inifile error in " + path +
                                   " Zeile 3: # txrlink.ini by hand  (Eintrag vor dem ersten "
                                   "[Abschnitt]; Kommentare beginnen mit ';')");
    EXPECT_EQ(ini.SectionCount(), 0);
    // The change is never written, so the hand-made file survives untouched.
    ini.SetString("S", "Key", "2");
  }
  EXPECT_EQ(testfiles::FileText(path), original);
}

TEST(IniFile, NewFileTakesOnlyTheLayoutOfTheExistingFile) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "store.ini";
  // The existing file gives only its layout: "[Old]" and its entry are dropped because the
  // document lacks them, and "; mine" stays.
  ASSERT_EQ(platform::WriteWholeFile(path, "; mine\n[Old]\nA=1\n"), 0);
  {
    auto ini = TIniFile::NewFile(path);
    EXPECT_FALSE(ini->SectionExists("Old"));
    ini->SetString("New", "B", "2");
  }
  // No blank line goes before "[New]" because the text kept so far ends in a comment.
  EXPECT_EQ(testfiles::FileText(path), "; mine\n[New]\nB=2\n\n");
}

TEST(IniFile, PrivateFilesAreCreatedWithoutAccessForOthers) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "txrlink.ini";
  {
    auto ini = TIniFile::NewFile(path);
    // Set before the destructor writes, since the mode applies only when the file is created.
    ini->FilePermissions = platform::kPrivateFileMode;
    ini->SetString("2:240/100", "pktpwd", "SECRET");
  }
  unsigned mode = 0;
  ASSERT_EQ(platform::GetFilePermissions(path, mode), 0);
  // 077 masks the group and other permission bits, which must all be clear.
  EXPECT_EQ(mode & 077, 0u);
}

TEST(IniFile, LineBreakInANameOrValueIsNeverWritten) {
  platform::ScratchDirForTests dir;
  const std::string path = dir / "txrlink.ini";
  const std::string original = "[2:240/5]\nAreaMgrPwd=ALT\n";
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"2:240/5", "AreaMgrPwd", "ABC\n[2:5000/9]"},
      {"2:240/5", "AreaMgrPwd", "ABC\r"},
      {"2:240/5", "Area\nMgrPwd", "ABC"},
      {"2:5000/9\r\n", "AreaMgrPwd", "ABC"},
  };
  for (const Case& c : cases) {
    // Each case starts again from the original text.
    ASSERT_EQ(platform::WriteWholeFile(path, original), 0);
    TMessageProc saved = MessageProc;
    std::vector<std::string> errors;
    // Only reports with a negative code are collected, and the first of them must name the file.
    MessageProc = [&](int code, const std::string& text, int) {
      if (code < 0) errors.push_back(text);
    };
    {
      TIniFile ini(path);
      ini.SetString(c.section, c.key, c.value);
      // The refused write leaves Modified set.
      EXPECT_EQ(ini.Write(), platform::kOsInvalidParameter) << c.value;
      EXPECT_TRUE(ini.Modified);
    }  // nor when the document goes
    // Restored before the assertions below, so an early ASSERT return cannot leave the global
    // pointing at a lambda that refers to the destroyed errors vector.
    MessageProc = saved;
    EXPECT_EQ(testfiles::FileText(path), original) << c.value;
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
  }
}
