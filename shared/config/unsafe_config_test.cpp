#include "shared/config/unsafe_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
