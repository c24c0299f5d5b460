/*
 * Tests the configuration editor in a scratch home. Each test writes the INI or compiled files it
 * needs, constructs the editor, which reads the home in its constructor and registers itself as
 * ConfigEditor, then checks the loaded defaults, the files written or the messages reported.
 * Ending an editor's scope is part of several tests, because the destructor decides whether
 * changed stores are saved under the lock.
 */
#include "programs/configurator/cfg_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "programs/configurator/cfg_test_home.h"
#include "shared/config/store_header.h"
#include "support/znlib/znstring.h"

namespace {

class CfgEditorTest : public CfgTestHome {
 protected:
  // A compiled defaults file with one link of that data level.
  void WriteOldDefaults(uint16_t level, const std::string& sysop) {
    TLink link;
    link.Rec.Sysop = sysop;
    link.Rec.Address = {2, 240, 0, 0};
    link.Rec.PktPwd = "GEHEIM";
    bytes::Writer w;
    // A header with count 1 precedes the link record and a second header follows it; the level
    // passed in decides whether the reader accepts the file.
    WriteStoreHeader(w, {"TXRLNK00", level, 1});
    link.Store(w);
    WriteStoreHeader(w, {"TXRLNK00", level, 1});
    Write("TXRLNK00.TXR", std::string(w.data().begin(), w.data().end()));
  }
};

TEST_F(CfgEditorTest, ForeignOwnAddressesOfEchoAreasAndLinksAreReported) {
  // The only own address configured is 2:240/100. Link 2:240/1 sends with 2:240/99 and is
  // reported; 2:240/2 uses 2:240/100 and is not.
  Write("txrlink.ini", "[2:240/1]\nuseaka=2:240/99\n\n[2:240/2]\nuseaka=2:240/100\n");
  Write("txrarea.ini",
        "[WRONG.AKA]\nBasetyp=J\nTyp=E\nMainaka=2:240/99\n\n[LOCAL.WRONG]\nBasetyp=J\nTyp=L\n"
        "Mainaka=2:240/99\n\n[RIGHT]\nBasetyp=J\nTyp=E\nMainaka=2:240/100\n");
  TCfgEditor editor;
  EXPECT_EQ(ConfigEditor, &editor);
  EXPECT_TRUE(Reported("falsche MainAKA im Area WRONG.AKA"));
  // LOCAL.WRONG has the same foreign address, but only echomail areas are checked, so its type L
  // keeps it silent.
  EXPECT_FALSE(Reported("falsche MainAKA im Area LOCAL.WRONG"));
  EXPECT_FALSE(Reported("falsche MainAKA im Area RIGHT"));
  EXPECT_TRUE(Reported("Falsche AbsenderAKA beim Link 2:240/1"));
  EXPECT_FALSE(Reported("Falsche AbsenderAKA beim Link 2:240/2"));
}

TEST_F(CfgEditorTest, DefaultsComeFromTheFirstSectionOfTheIniFile) {
  // Two sections are present, and only the first becomes the defaults, level included.
  Write("TXRLNK00.INI", "[2:240/0]\nsysop=Vorgabe\nlevel=7\n\n[2:240/9]\nsysop=Zweiter\n");
  TCfgEditor editor;
  editor.LoadLinkDefaults();
  ASSERT_TRUE(editor.LinkDefaults);
  EXPECT_EQ(editor.LinkDefaults->Rec.Sysop, "Vorgabe");
  EXPECT_EQ(editor.LinkDefaults->Rec.Level, 7);
}

TEST_F(CfgEditorTest, AnIniFileWithoutSectionGivesNoDefaults) {
  Write("TXRLNK00.INI", "; leer\n");
  TCfgEditor editor;
  editor.LoadLinkDefaults();
  EXPECT_FALSE(editor.LinkDefaults);
}

// Both files exist and the compiled one wins. The INI file is written anew, so its old section
// disappears, and private mode gives it 0600.
TEST_F(CfgEditorTest, TheOldCompiledFileWinsIsConvertedAndErased) {
  Write("TXRLNK00.INI", "[2:240/0]\nsysop=Aus der INI\n");
  WriteOldDefaults(kStoreDataLevel, "Aus dem Store");
  TCfgEditor editor;
  editor.LoadLinkDefaults();
  ASSERT_TRUE(editor.LinkDefaults);
  EXPECT_EQ(editor.LinkDefaults->Rec.Sysop, "Aus dem Store");
  EXPECT_FALSE(std::filesystem::exists(root_ / "TXRLNK00.TXR"));
  const std::string ini = Read("TXRLNK00.INI");
  EXPECT_NE(ini.find("sysop=Aus dem Store"), std::string::npos);
  EXPECT_EQ(ini.find("Aus der INI"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((root_ / "TXRLNK00.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CfgEditorTest, AnOldFileOfAnotherDataLevelIsRefusedAndKept) {
  // A level other than the store level is refused with a message, and the old file is kept for
  // inspection.
  WriteOldDefaults(13, "Alt");
  TCfgEditor editor;
  editor.LoadLinkDefaults();
  EXPECT_FALSE(editor.LinkDefaults);
  EXPECT_TRUE(Reported("Data-Level beim lesen der Linkvorgaben nicht korrekt"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "TXRLNK00.TXR"));
}

TEST_F(CfgEditorTest, WrittenDefaultsReadBack) {
  {
    // The inner scope destroys the first editor before the second one reads the file back.
    TCfgEditor editor;
    editor.LinkDefaults = std::make_unique<TLink>();
    editor.LinkDefaults->Rec.Address = {2, 240, 0, 0};
    editor.LinkDefaults->Rec.Sysop = "Neu";
    editor.LinkDefaults->Rec.MgrPwd = "AREAPWD";
    editor.WriteLinkDefaults();
  }
  TCfgEditor editor;
  editor.LoadLinkDefaults();
  ASSERT_TRUE(editor.LinkDefaults);
  EXPECT_EQ(editor.LinkDefaults->Rec.Sysop, "Neu");
  EXPECT_EQ(editor.LinkDefaults->Rec.MgrPwd, "AREAPWD");
}

TEST_F(CfgEditorTest, PasswordListIsPrivateAndStatisticsReachTheirFiles) {
  Write("txrlink.ini", "[2:240/1]\nuseaka=2:240/100\nmgrpwd=GEHEIM\nflow=4\ngroup=A\n");
  TCfgEditor editor;
  // %PWD and %AKA take the manager password and the link address, and each line ends with CR LF.
  ASSERT_TRUE(editor.WritePasswordList("PASSWORD %PWD %AKA", home_ + "pw.lst"));
  EXPECT_NE(Read("pw.lst").find("\r\nPASSWORD GEHEIM 2:240/1 \r\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((root_ / "pw.lst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  editor.WriteLinkStatistics("A", home_ + "link.lst");
  EXPECT_TRUE(Reported("Export Link Statistik (" + home_ + "link.lst)"));
  EXPECT_NE(Read("link.lst").find("2:240/1"), std::string::npos);
  // Empty groups return before any file is created.
  editor.WriteEchoStatistics("", home_ + "none.lst");
  EXPECT_FALSE(std::filesystem::exists(root_ / "none.lst"));
  // An address with no link returns false and writes no file.
  EXPECT_FALSE(editor.WriteOrderedAreaList("2:240/77", home_ + "areas.lst"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "areas.lst"));
}

}  // namespace

namespace {

TEST_F(CfgEditorTest, AMissingGroupFileIsWrittenAndAPresentOneLeftAlone) {
  {
    // The first editor creates the missing group file; the second finds it and leaves the sysop's
    // note untouched.
    TCfgEditor editor;
  }
  ASSERT_TRUE(std::filesystem::exists(root_ / "txrgroup.ini"));
  Write("txrgroup.ini", "[A]\nName=Fido\n; Notiz des Sysops\n");
  {
    TCfgEditor editor;
  }
  EXPECT_EQ(Read("txrgroup.ini"), "[A]\nName=Fido\n; Notiz des Sysops\n");
}

}  // namespace

#include "platform/locks.h"

namespace {

TEST_F(CfgEditorTest, ChangedStoresAreSavedAtTheEndOnlyUnderTheLock) {
  Write("tavrix.ini", "[TXRAKA]\nMainAka=2:240/100\n[TXRFLAGS]\nMultiline=1\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" +
                          home_ + "netmail/\n");
  Write("txrarea.ini", "[FIDO.GER]\nBasetyp=J\nTyp=E\nMainaka=2:240/100\nFlow=5\n");
  const std::string before = Read("txrarea.ini");
  {
    // A lock file held elsewhere makes the destructor's lock attempt fail, so the reset counters
    // are dropped and the area file stays byte for byte the same.
    platform::LockFile other;
    ASSERT_EQ(other.Create(home_ + "tavrix.bsy"), 0);
    TCfgEditor editor;
    editor.ResetAreaStatistics();
    ASSERT_TRUE(editor.HasUnsavedStores());
  }
  EXPECT_EQ(Read("txrarea.ini"), before);
  EXPECT_TRUE(Reported("anderer Task verwendet TXRAREA.INI, \x8Enderungen nicht gespeichert"));
  {
    TCfgEditor editor;
    editor.ResetAreaStatistics();
  }
  // Without the foreign lock the destructor saves the change and releases its own lock file
  // afterwards.
  EXPECT_NE(Read("txrarea.ini"), before);
  EXPECT_FALSE(std::filesystem::exists(root_ / "tavrix.bsy"));
}

}  // namespace
