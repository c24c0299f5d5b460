/*
 * Table tests for the name functions, one expected result per function and input. FullPathName
 * changes the process's working directory for a moment, so it must not run alongside code that
 * relies on it.
 */
#include "support/znlib/filenames.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FileNames, Extensions) {
  struct Case { std::string name, ext, defaulted, forced, just; };
  // In "C:\DIR.X\FILE" a '\' follows the dot, so FILE has no extension; "file." has an empty one,
  // which DEFAULTEXTENSION keeps and FORCEEXTENSION fills.
  const Case cases[] = {
      {"FILE", "PKT", "FILE.PKT", "FILE.PKT", ""},
      {"FILE.TXT", "PKT", "FILE.TXT", "FILE.PKT", "TXT"},
      {"A.B.C", "D", "A.B.C", "A.B.D", "C"},
      {"C:\\DIR.X\\FILE", "PKT", "C:\\DIR.X\\FILE.PKT", "C:\\DIR.X\\FILE.PKT", ""},
      {"/var/fido.d/file", "pkt", "/var/fido.d/file.pkt", "/var/fido.d/file.pkt", ""},
      {"/var/fido/file.", "pkt", "/var/fido/file.", "/var/fido/file.pkt", ""},
      {"C:NAME.EXT", "X", "C:NAME.EXT", "C:NAME.X", "EXT"},
      {"", "PKT", ".PKT", ".PKT", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(znstring::DEFAULTEXTENSION(c.name, c.ext), c.defaulted) << c.name;
    EXPECT_EQ(znstring::FORCEEXTENSION(c.name, c.ext), c.forced) << c.name;
    EXPECT_EQ(znstring::JUSTEXTENSION(c.name), c.just) << c.name;
  }
}

TEST(FileNames, ADotFarInFrontOfADelimiterIsAnExtension) {
  // Only the first 64 characters behind the dot are searched for a delimiter.
  std::string name = "A.B" + std::string(70, 'x') + "/file";
  // The '/' lies beyond the 64 characters searched behind the dot, so the extension runs to the
  // end of the name.
  EXPECT_EQ(znstring::JUSTEXTENSION(name), name.substr(2));
}

TEST(FileNames, ExtendedNamesStayWithinTheLimit) {
  // 254 characters plus ".PKT" would be 258, so the result is cut back to 255.
  EXPECT_EQ(znstring::DEFAULTEXTENSION(std::string(254, 'n'), "PKT").size(), 255u);
}

TEST(FileNames, JustFileName) {
  struct Case { std::string path, want; };
  const Case cases[] = {
      {"C:\\DIR\\FILE.PKT", "FILE.PKT"}, {"C:FILE", "FILE"}, {"/var/spool/x.pkt", "x.pkt"},
      {"FILE", "FILE"},                   {"dir/", ""},       {"a\\b/c:d", "d"},
      {std::string(70, 'f'), std::string(64, 'f')},
  };
  for (const Case& c : cases) EXPECT_EQ(znstring::JUSTFILENAME(c.path), c.want) << c.path;
}

TEST(FileNames, JustPathName) {
  struct Case { std::string path, want; };
  // "C:\" and "C:/" keep the delimiter behind a drive colon, "dir/" loses it, and a delimiter at
  // the start, ':' included, stays alone.
  const Case cases[] = {
      {"C:\\FILE", "C:\\"},        {"C:\\DIR\\FILE", "C:\\DIR"}, {"FILE", ""},
      {"C:FILE", "C:"},            {"\\FILE", "\\"},            {"/x", "/"},
      {"/var/spool/x", "/var/spool"}, {"dir/", "dir"},          {"C:/x", "C:/"},
      {":x", ":"},
  };
  for (const Case& c : cases) EXPECT_EQ(znstring::JUSTPATHNAME(c.path), c.want) << c.path;
}

TEST(FileNames, CleanPathName) {
  struct Case { std::string path, want; };
  // Each part is cut on its own; "a.b.c" keeps its form because its last dot splits it into "a.b"
  // and "c", both within 8.3.
  const Case cases[] = {
      {"C:\\LONGDIRECTORY\\FILENAME.TEXT", "C:\\LONGDIRE\\FILENAME.TEX"},
      {"/home/fidonetwork/verylongname.pkt", "/home/fidonetw/verylong.pkt"},
      {"LONGNAMEXX.TXT", "LONGNAME.TXT"},
      {"a.b.c/d", "a.b.c/d"},
      {"ABCDEFGHIJ", "ABCDEFGH"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(znstring::CLEANPATHNAME(c.path), c.want) << c.path;
}

TEST(FileNames, FullPathName) {
  std::string cwd = std::filesystem::current_path().string();
  if (cwd.back() != '/') cwd += '/';
  EXPECT_EQ(znstring::FULLPATHNAME("/var/spool/in"), "/var/spool/in");
  EXPECT_EQ(znstring::FULLPATHNAME("in/x.pkt"), cwd + "in/x.pkt");
  EXPECT_EQ(znstring::FULLPATHNAME("C:\\X"), cwd + "C:\\X");

  // The working directory is restored afterwards; with "/" as the directory, the result must not
  // get a second '/'.
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path("/");
  EXPECT_EQ(znstring::FULLPATHNAME("etc"), "/etc");  // no second '/' behind the root
  std::filesystem::current_path(saved);
}

}  // namespace
