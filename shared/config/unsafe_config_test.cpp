/*
 * Tests the refusal texts against real modes in a scratch directory: a configuration file and its
 * home, a program with every folder up its chain and through a symbolic link, and a folder written
 * into. Each case sets modes with chmod, calls the function and checks that the text is empty or
 * starts with the refusal prefix and cause. Only modes the running user can set on its own files
 * are used.
 */
#include "shared/config/unsafe_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

// Modes the running user can set on its own files; the owner cases need
// root and are run by tests/unsafe_home_test.cpp.
TEST(UnsafeConfig, AFileOrFolderOthersMayWriteIsRefusedWithWhatToChange) {
  platform::ScratchDirForTests dir;
  const std::string home = dir / "home";
  const std::string ini = home + "/txrzip.ini";
  ASSERT_EQ(platform::MakeDirectory(home), 0);
  struct Case {
    unsigned homeMode;
    unsigned fileMode;  // 0: no file
    std::string refusal;
  };
  // A home of 0755 with no file passes, since a missing file gives no cause. 01777 on the home is
  // still refused: UnsafeConfigText spares no sticky folder, unlike the chain of folders above a
  // program. Cases without the "Abhilfe" part check only the start of the cause.
  const Case cases[] = {
      {0755, 0644, ""},
      {0700, 0600, ""},
      {0755, 0, ""},
      {0777, 0644, "Verzeichnis " + home + " ist für alle beschreibbar (Modus 0777); Abhilfe: chmod go-w " + home},
      {01777, 0, "Verzeichnis " + home + " ist für alle beschreibbar (Modus 1777)"},
      {0755, 0666, "Datei " + ini + " ist für alle beschreibbar (Modus 0666); Abhilfe: chmod go-w " + ini},
      {0755, 0602, "Datei " + ini + " ist für alle beschreibbar (Modus 0602)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.homeMode) + " " + std::to_string(c.fileMode));
    // The file is removed before each case, so a case with mode 0 really has none; the result is
    // ignored because the first case finds no file.
    platform::RemoveFile(ini);
    if (c.fileMode) {
      ASSERT_EQ(platform::WriteWholeFile(ini, "[ZIP]\n"), 0);
      ASSERT_EQ(chmod(ini.c_str(), c.fileMode), 0);
    }
    ASSERT_EQ(chmod(home.c_str(), c.homeMode), 0);
    const std::string text = UnsafeConfigText(ini);
    if (c.refusal.empty()) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_TRUE(text.starts_with("Unsichere Konfiguration, Programm nicht ausgeführt: " + c.refusal)) << text;
    }
  }
}

}  // namespace

namespace {

// An archiver is started only from a folder no one else may change, above
// it included, as named and where links lead; a folder above may be
// writable by all under the sticky bit (as /tmp). The owner cases need root
// and are run by tests/unsafe_home_test.cpp.
TEST(UnsafeConfig, AProgramIsStartedOnlyFromFoldersNoOneElseMayChange) {
  platform::ScratchDirForTests dir;
  const std::string top = dir / "top";
  const std::string arc = top + "/arc";
  const std::string program = arc + "/unzip";
  const std::string target = top + "/deep/arc";
  const std::string linked = dir / "linked";
  ASSERT_EQ(platform::MakeDirectories(arc), 0);
  ASSERT_EQ(platform::MakeDirectories(target), 0);
  ASSERT_EQ(platform::WriteWholeFile(program, "#!/bin/sh\n"), 0);
  ASSERT_EQ(platform::WriteWholeFile(target + "/unzip", "#!/bin/sh\n"), 0);
  // linked points at top/deep/arc, so linked/unzip resolves under top/deep. The last case makes
  // that folder writable to show that the chain where the link leads is checked too, not only the
  // chain as named.
  ASSERT_EQ(symlink(target.c_str(), linked.c_str()), 0);
  struct Case {
    const char* what;
    std::string program;
    std::string changed;  // chmod'ed to mode, then back
    unsigned mode;
    std::string refusal;
  };
  // The sticky bit spares only folders above the first one: 01777 on arc itself is refused, while
  // 01777 on top passes. A program file of mode 0757 is refused as writable by all.
  const Case cases[] = {
      {"sound", program, arc, 0755, ""},
      {"folder writable by all", program, arc, 0777,
       "Verzeichnis " + arc + " ist für alle beschreibbar (Modus 0777); Abhilfe: chmod go-w " + arc},
      {"folder writable by all, sticky", program, arc, 01777, "Verzeichnis " + arc + " ist für alle beschreibbar"},
      {"folder above writable by all", program, top, 0777, "Verzeichnis " + top + " ist für alle beschreibbar"},
      {"folder above writable by all, sticky", program, top, 01777, ""},
      {"program writable by all", program, program, 0757, "Datei " + program + " ist für alle beschreibbar"},
      {"through a link, a folder above the target writable by all", linked + "/unzip", top + "/deep", 0777,
       "Verzeichnis " + top + "/deep ist für alle beschreibbar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct stat before;
    // The old mode is saved and put back right after the call, before any expectation, so a
    // failing case leaves the tree sound for the next one.
    ASSERT_EQ(stat(c.changed.c_str(), &before), 0);
    ASSERT_EQ(chmod(c.changed.c_str(), c.mode), 0);
    const std::string text = UnsafeProgramText(c.program);
    ASSERT_EQ(chmod(c.changed.c_str(), before.st_mode & 07777), 0);
    if (c.refusal.empty()) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_TRUE(text.starts_with("Programm " + c.program + " nicht gestartet: " + c.refusal)) << text;
    }
  }
}

TEST(UnsafeConfig, AFolderWrittenIntoThatOthersMayWriteIsRefusedWithItsKey) {
  platform::ScratchDirForTests dir;
  const std::string out = dir / "out";
  ASSERT_EQ(platform::MakeDirectory(out), 0);
  // An empty dir returns at once, and a folder that does not exist gives no cause either.
  EXPECT_EQ(UnsafeWriteFolderText("OutBound", ""), "");
  EXPECT_EQ(UnsafeWriteFolderText("OutBound", dir / "missing/"), "");
  ASSERT_EQ(chmod(out.c_str(), 0755), 0);
  EXPECT_EQ(UnsafeWriteFolderText("OutBound", out + "/"), "");
  // Both modes are refused with the key in front of the cause, since a folder written into gets no
  // sticky exception; the trailing '/' is cut off before the check.
  for (unsigned mode : {0777u, 01777u}) {
    ASSERT_EQ(chmod(out.c_str(), mode), 0);
    const std::string text = UnsafeWriteFolderText("OutBound", out + "/");
    EXPECT_TRUE(text.starts_with("Unsichere Konfiguration, Programm nicht ausgeführt: OutBound: Verzeichnis " + out +
                                 " ist für alle beschreibbar"))
        << text;
  }
}

}  // namespace
