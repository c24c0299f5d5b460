/*
 * Tests ParsePostParams against a real temporary text file. MessageProc is swapped for a lambda
 * that records each report as "code text", so a refusal can be checked by how many reports it gave
 * and by its first one.
 */
#include "programs/poster/post_params.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace fs = std::filesystem;

namespace {

class PostParamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // A random number in the file name keeps separate test runs from sharing one file.
    file_ = fs::temp_directory_path() / ("txrpost_params_" + std::to_string(rd()) + ".txt");
    std::ofstream(file_) << "Hallo\n";
    // The original reporter is restored in TearDown, so tests outside this fixture report as
    // usual.
    saved_ = MessageProc;
    MessageProc = [this](int code, const std::string& text, int) {
      reports_.push_back(std::to_string(code) + " " + text);
    };
  }
  void TearDown() override {
    MessageProc = saved_;
    fs::remove(file_);
  }
  bool Parse(std::vector<std::string> args, PostParams& p) {
    // The word FILE in a case becomes the temporary file's path. Any other first argument, such as
    // a path that does not exist, is passed on unchanged.
    if (!args.empty() && args[0] == "FILE") args[0] = file_.string();
    return ParsePostParams(args, p);
  }

  fs::path file_;
  TMessageProc saved_;
  std::vector<std::string> reports_;
};

// Expected values after a parse. Addresses are in ADDRTOADDRSTR form, where "0:0/0" means "not
// given".
struct OptionCase {
  std::vector<std::string> args;
  std::string from, to, subject, orig, dest, groups;
  bool netmail, attach;
};

TEST_F(PostParamsTest, OptionsAndDefaults) {
  const OptionCase cases[] = {
      {{"FILE", "tavrix.ger"}, "TXRPost", "All", "", "0:0/0", "0:0/0", "", false, false},
      {{"FILE", "tavrix.ger", "-to:Alle_Points", "-FROM:Max_Probe", "/subj:Neue_Regeln"},
       "Max Probe", "Alle Points", "Neue Regeln", "0:0/0", "0:0/0", "", false, false},
      {{"FILE", "tavrix.ger", "-orig:2:240/100.7", "-dest:2:240/5"}, "TXRPost", "All", "",
       "2:240/100.7", "2:240/5", "", false, false},
      {{"FILE", "netmail", "-dest:49:68/17"}, "TXRPost", "All", "", "0:0/0", "49:68/17", "", true,
       false},
      {{"FILE", "Netmail,AbC"}, "TXRPost", "All", "", "0:0/0", "0:0/0", "AbC", true, false},
      {{"FILE", "NETMAIL,@links.lst", "-subj:datei.zip", "-f"}, "TXRPost", "All", "datei.zip",
       "0:0/0", "0:0/0", "@links.lst", true, true},
      {{"FILE", "tavrix.ger", "-to:", "-from:"}, "TXRPost", "All", "", "0:0/0", "0:0/0", "", false,
       false},
  };
  for (const OptionCase& c : cases) {
    PostParams p;
    // ASSERT stops at the first refusal, because after one the fields hold a reset PostParams and
    // every later check would fail only because of it.
    ASSERT_TRUE(Parse(c.args, p)) << c.args[1];
    EXPECT_EQ(p.TextFile, file_.string());
    // Area is compared upper-cased, while GroupSpec is compared as typed ("AbC").
    EXPECT_EQ(p.Area, znstring::STUPCASE(c.args[1]));
    EXPECT_EQ(p.From, c.from) << c.args[1];
    EXPECT_EQ(p.To, c.to);
    EXPECT_EQ(p.Subject, c.subject);
    EXPECT_EQ(znstring::ADDRTOADDRSTR(p.Orig), c.orig);
    EXPECT_EQ(znstring::ADDRTOADDRSTR(p.Dest), c.dest);
    EXPECT_EQ(p.GroupSpec, c.groups);
    EXPECT_EQ(p.Netmail, c.netmail);
    EXPECT_EQ(p.FileAttach, c.attach);
  }
}

// The first report a refused command line must give, and how many reports it gives in all.
struct RefusalCase {
  std::vector<std::string> args;
  std::string firstReport;
  size_t reports;
};

TEST_F(PostParamsTest, RefusedCommandLines) {
  const RefusalCase cases[] = {
      {{"/nirgends/keine.txt", "tavrix.ger"}, "-1 Input-File </nirgends/keine.txt> nicht gefunden",
       1},
      {{"FILE", "NETMAIL,AB", "-f"},
       "-1 bei Parameter -f muss im Subject ein Filename angegeben werden", 1},
      // "-dest:5" would be read as 0:0/5, "2:5020" as 2:0/5020.
      {{"FILE", "NETMAIL", "-dest:5"},
       "-1 Adresse -dest:5 ungültig, erwartet Zone:Netz/Node oder Zone:Netz/Node.Point", 1},
      {{"FILE", "tavrix.ger", "-orig:2:5020"},
       "-1 Adresse -orig:2:5020 ungültig, erwartet Zone:Netz/Node oder Zone:Netz/Node.Point", 1},
      {{"FILE", "tavrix.ger", "Betreff"},
       "-1 unbekannter Parameter: Betreff  (txrpost2 ? zeigt den Aufruf)", 1},
      {{"FILE", "tavrix.ger", "-subject:Neue_Regeln"},
       "-1 unbekannter Parameter: -subject:Neue_Regeln  (txrpost2 ? zeigt den Aufruf)", 1},
      {{"FILE", "tavrix.ger", "-debug", "/tmp/datei"},
       "-1 unbekannter Parameter: /tmp/datei  (txrpost2 ? zeigt den Aufruf)", 1},
      {{"FILE", "NETMAIL"}, "0 keine Gruppe angegeben, verwende   NETMAIL,gruppen", 4},
  };
  for (const RefusalCase& c : cases) {
    reports_.clear();
    PostParams p;
    EXPECT_FALSE(Parse(c.args, p)) << c.args[1];
    // The count is asserted before front() is read, so an empty report list ends the case instead
    // of reading past the end.
    ASSERT_EQ(reports_.size(), c.reports) << c.args[1];
    EXPECT_EQ(reports_.front(), c.firstReport);
  }
  // After the loop, reports_ still holds the last case's reports: the bare NETMAIL refusal, whose
  // fourth report is this line.
  EXPECT_EQ(reports_.back(), "0 oder gebe eine Zieladresse z.B. -Dest:49:68/17  an");
}

// With only the text file given, parsing fails before any check that would report something.
TEST_F(PostParamsTest, FewerThanTwoParametersPostNothing) {
  PostParams p;
  EXPECT_FALSE(Parse({"FILE"}, p));
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
