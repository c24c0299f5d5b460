// `make install` into a scratch DESTDIR, as a packager or a sysop runs it:
// the layout under the prefix, programs that find their libraries and their
// language file from there, man pages that man reads, and the installed mail
// processor tossing a copy of the bundled sample system as cron runs it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_home.h"

namespace {

using namespace program_home;

const fs::path kBuildDir = fs::path(TAVRIX_BINARY_DIR).parent_path();
const char* const kPrograms[] = {"txr2", "txrcln2", "txrpost2", "txrcfg2", "txrinst2"};
const char* const kPages[] = {"man1/txr2.1",       "man1/txrcln2.1",      "man1/txrpost2.1",
                              "man1/txrcfg2.1",    "man1/txrinst2.1",     "man5/tavrix.ini.5",
                              "man5/txrlink.ini.5", "man5/txrarea.ini.5", "man5/txrzip.ini.5",
                              "man5/txrroute.cfg.5", "man5/tavrix-files.5"};

class Install : public ProgramHome {
 protected:
  Install() : ProgramHome("txrinstall") {}

  void SetUp() override {
    ProgramHome::SetUp();
    dest_ = root_ / "dest";
    prefix_ = dest_ / "usr/local";
    ASSERT_EQ(Shell("DESTDIR='" + dest_.string() + "' cmake --install '" + kBuildDir.string() +
                    "' --prefix /usr/local >'" + (root_ / "install.txt").string() + "' 2>&1"),
              0)
        << ReadText(root_ / "install.txt");
  }

  // Runs an installed program as cron would: cwd "/", no terminal, nothing
  // of the build tree in its environment.
  int RunInstalled(const std::string& program, const std::string& args) {
    const std::string cmd = "cd / && env -u LD_LIBRARY_PATH TAVRIX='" + home_.string() +
                            "' ASAN_OPTIONS=detect_leaks=1 '" + (prefix_ / "bin" / program).string() +
                            "' " + args + " >'" + (root_ / "out.txt").string() + "' 2>'" +
                            (root_ / "err.txt").string() + "' </dev/null";
    return Shell(cmd);
  }

  fs::path dest_, prefix_;
};

TEST_F(Install, LaysOutProgramsLibrariesSharedFilesAndManPages) {
  for (const char* program : kPrograms) EXPECT_TRUE(fs::exists(prefix_ / "bin" / program)) << program;
  for (const char* lib : {"libznlib2.so", "libtxrlib2.so"}) EXPECT_TRUE(fs::exists(prefix_ / "lib" / lib)) << lib;
  for (const char* file : {"txrlng.cfg", "AREAFIX.HLP"})
    EXPECT_TRUE(fs::exists(prefix_ / "share/tavrix" / file)) << file;
  EXPECT_TRUE(fs::exists(prefix_ / "share/doc/tavrix/manual.md"));
  // Nothing lands outside DESTDIR's prefix.
  for (const auto& e : fs::directory_iterator(dest_)) EXPECT_EQ(e.path().filename(), "usr");

  for (const char* page : kPages) {
    const fs::path file = prefix_ / "share/man" / page;
    ASSERT_TRUE(fs::exists(file)) << page;
    const fs::path shown = root_ / "man.txt";
    ASSERT_EQ(Shell("MANWIDTH=80 man -l '" + file.string() + "' >'" + shown.string() + "' 2>&1"), 0) << page;
    const std::string text = ReadText(shown);
    EXPECT_TRUE(Has(text, "NAME")) << page << "\n" << text;
    const std::string name = fs::path(page).stem().string();  // txr2, tavrix.ini
    EXPECT_TRUE(Has(text, name + " - ")) << page << "\n" << text.substr(0, 400);
  }
}

// Every program answers --version (checked in config_slips_test); each
// program's page shows it in its synopsis and says what it prints.
TEST_F(Install, EveryProgramPageTellsOfVersion) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    const fs::path shown = root_ / "man.txt";
    ASSERT_EQ(Shell("MANWIDTH=80 man -l '" + (prefix_ / "share/man/man1" / (std::string(program) + ".1")).string() +
                    "' 2>&1 | col -b >'" + shown.string() + "'"),
              0);
    const std::string text = ReadText(shown);
    const size_t synopsis = text.find("SYNOPSIS"), description = text.find("DESCRIPTION");
    ASSERT_LT(synopsis, description) << text;
    const size_t version = text.find(std::string(program) + " --version", synopsis);
    EXPECT_LT(version, description) << text;
    EXPECT_TRUE(Has(text, std::string(program) + " (Tavrix)")) << text;
  }
}

// The shipped systemd unit and cron lines start the programs where this
// install put them.
TEST_F(Install, ExamplesNameTheInstalledPrefix) {
  const fs::path dest = root_ / "opt";
  ASSERT_EQ(Shell("DESTDIR='" + dest.string() + "' cmake --install '" + kBuildDir.string() +
                  "' --prefix /opt/tavrix >'" + (root_ / "install.txt").string() + "' 2>&1"),
            0)
      << ReadText(root_ / "install.txt");
  struct Case {
    fs::path file;
    std::string line;
  };
  const Case cases[] = {
      {dest / "opt/tavrix/share/doc/tavrix/examples/tavrix.service", "ExecStart=/opt/tavrix/bin/txr2 TOSS"},
      {dest / "opt/tavrix/share/doc/tavrix/examples/tavrix.cron", "PATH=/opt/tavrix/bin:/usr/sbin:/usr/bin:/bin"},
      {prefix_ / "share/doc/tavrix/examples/tavrix.service", "ExecStart=/usr/local/bin/txr2 TOSS"},
  };
  for (const Case& c : cases) {
    const std::string text = ReadText(c.file);
    EXPECT_TRUE(Has(text, c.line)) << c.file << "\n" << text;
    EXPECT_FALSE(Has(text, "@PREFIX@")) << c.file;
  }
  EXPECT_FALSE(Has(ReadText(cases[0].file.string()), "/usr/local"));
}

// The words a shell command prints.
std::string Output(const std::string& cmd) {
  const fs::path out = fs::temp_directory_path() / ("txrdeps_" + std::to_string(getpid()) + ".txt");
  Shell(cmd + " >'" + out.string() + "' 2>&1");
  const std::string text = ReadText(out);
  fs::remove(out);
  return text;
}

// make install asks only for what builds the programs; the peers and tools
// of the tests come with make test.
TEST(InstallDeps, InstallNeedsOnlyTheBuildSet) {
  const std::string src = TAVRIX_SOURCE_DIR;
  const std::string install = Output("make -n -C '" + src + "' install");
  EXPECT_TRUE(Has(install, "scripts/install-deps build")) << install;
  EXPECT_FALSE(Has(install, "scripts/install-deps test")) << install;
  EXPECT_TRUE(Has(Output("make -n -C '" + src + "' test"), "scripts/install-deps test"));

  const std::string build = Output("'" + src + "/scripts/install-deps' --list build");
  const std::string test = Output("'" + src + "/scripts/install-deps' --list test");
  EXPECT_TRUE(Has(build, "cmake\n")) << build;
  for (const char* peer : {"crashmail", "binkd", "valgrind", "chromium", "libgtest-dev", "tmux"}) {
    EXPECT_FALSE(Has(build, std::string(peer) + "\n")) << peer;
    EXPECT_TRUE(Has(test, std::string(peer) + "\n")) << peer;
  }
}

// The run wrapper of the examples tells a start that failed (8) from a run
// that did its work but left mail waiting (8 with other bits), and still
// calls the mailer for what was packed. Stand-ins for txr2, logger and binkd
// record what it did.
class RunWrapper : public ProgramHome {};

TEST_F(RunWrapper, TellsAFailedStartFromMailLeftWaiting) {
  const fs::path fake = root_ / "fake";
  const fs::path said = root_ / "said.txt";
  WriteText(fake / "txr2", "#!/bin/sh\nexit $TXR2_CODE\n");
  WriteText(fake / "logger", "#!/bin/sh\necho \"$*\" >>'" + said.string() + "'\n");
  WriteText(fake / "binkd", "#!/bin/sh\necho polled >>'" + said.string() + "'\n");
  ASSERT_EQ(Shell("chmod +x '" + fake.string() + "'/*"), 0);
  struct Case {
    int code, wrapperCode;
    std::string said;
  };
  const Case cases[] = {
      {0, 0, ""},
      {3, 0, ""},
      {4, 0, "polled\n"},
      {8, 1, "-t tavrix txr2 TOSS failed to start, nothing was done (exit code 8), see /h/TAVRIX.LOG\n"},
      {10, 1, "-t tavrix txr2 TOSS left mail waiting (exit code 10), see the ERROR lines in /h/TAVRIX.LOG\n"},
      {12, 1, "polled\n-t tavrix txr2 TOSS left mail waiting (exit code 12), see the ERROR lines in /h/TAVRIX.LOG\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fs::remove(said);
    EXPECT_EQ(Shell("cd / && env -i PATH='" + fake.string() + ":/usr/bin:/bin' TAVRIX=/h BINKD_POLL=2:240/5 TXR2_CODE=" +
                    std::to_string(c.code) + " sh '" + TAVRIX_SOURCE_DIR + "/doc/examples/tavrix-run' TOSS"),
              c.wrapperCode);
    EXPECT_EQ(ReadText(said), c.said);
  }
}

TEST_F(Install, InstalledMailProcessorTossesTheSample) {
  fs::remove_all(home_);
  fs::copy(fs::path(TAVRIX_SOURCE_DIR) / "sample", home_, fs::copy_options::recursive);
  ASSERT_EQ(Shell("'" + (home_ / "setup").string() + "' '" + home_.string() + "' >/dev/null"), 0);

  const int code = RunInstalled("txr2", "TOSS SCAN PACK");
  const std::string log = ReadText(home_ / "TAVRIX.LOG");
  // The sample's packet holds an echomail and a netmail.
  EXPECT_EQ(code, 1 | 2) << Err() << log;
  EXPECT_FALSE(Has(log, "ERROR")) << log;
  EXPECT_TRUE(fs::exists(home_ / "msgbase/tavrix.jhr"));
  EXPECT_TRUE(Files(home_ / "inbound").empty());
  // The language file came from share/tavrix, where root may write its
  // compiled form.
  EXPECT_FALSE(Has(Err(), "Sprachdatei")) << Err();

  // Without its language file the program says where it looked and fails.
  fs::remove(prefix_ / "share/tavrix/txrlng.cfg");
  EXPECT_EQ(RunInstalled("txr2", "TOSS"), 8);
  EXPECT_TRUE(Has(Err(), (prefix_ / "share/tavrix/txrlng.cfg").string())) << Err();
}

}  // namespace
