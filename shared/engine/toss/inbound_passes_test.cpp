/*
 * Checks InboundPasses over real directories in a scratch folder: the order, classes, text numbers
 * and keys of the three passes, that a local inbound reached through a symbolic link, without its
 * trailing '/', or through a '..' part is dropped along with the inbound it clashes with, and that
 * unconfigured directories stay empty.
 */
#include "shared/engine/toss/inbound_passes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

// The directories of each pass, '' for the ones not configured.
std::vector<std::vector<std::string>> Dirs(const std::vector<TInboundPass>& passes) {
  std::vector<std::vector<std::string>> dirs;
  for (const TInboundPass& pass : passes) {
    dirs.emplace_back();
    for (const TInboundDir& d : pass.dirs) dirs.back().push_back(d.dir);
  }
  return dirs;
}

class InboundPassOrder : public ::testing::Test {
 protected:
  // The clash cases compare the resolved paths of these directories, so they are made before each
  // test.
  void SetUp() override {
    for (const char* name : {"local", "in", "unsec", "tmp"})
      ASSERT_EQ(platform::MakeDirectory(dir_ / name), 0);
  }
  platform::ScratchDirForTests dir_;
};

TEST_F(InboundPassOrder, LocalThenSecureThenUnsecure) {
  // Starts non-empty to show that InboundPasses clears it before filling it.
  std::vector<std::string> clashes{"left over"};
  const std::vector<TInboundPass> passes = InboundPasses(
      dir_ / "local/", dir_ / "tmp/", dir_ / "in/", dir_ / "unsec/", clashes);
  EXPECT_TRUE(clashes.empty());
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_EQ(Dirs(passes), (std::vector<std::vector<std::string>>{
                              {dir_ / "local/"}, {dir_ / "tmp/", dir_ / "in/"}, {dir_ / "unsec/"}}));
  EXPECT_EQ(passes[0].cls, PktClass::Local);
  EXPECT_EQ(passes[1].cls, PktClass::Secure);
  EXPECT_EQ(passes[2].cls, PktClass::Insecure);
  EXPECT_EQ(passes[0].dirs[0].textNr, 100);
  EXPECT_EQ(passes[1].dirs[0].textNr, 101);
  EXPECT_EQ(passes[1].dirs[1].textNr, 102);
  EXPECT_EQ(passes[2].dirs[0].textNr, 103);
  EXPECT_STREQ(passes[0].dirs[0].key, "LocalInbound");
  EXPECT_STREQ(passes[1].dirs[0].key, "TmpInbound");
  EXPECT_STREQ(passes[1].dirs[1].key, "InBound");
  EXPECT_STREQ(passes[2].dirs[0].key, "UnSecInBound");
}

TEST_F(InboundPassOrder, LocalInboundThatIsAnotherInboundIsLeftOut) {
  // dir_/link points at dir_/in, so a local inbound through it resolves to the inbound.
  ASSERT_EQ(symlink((dir_ / "in").c_str(), (dir_ / "link").c_str()), 0);
  const struct {
    std::string local;
    std::string clash;
  } cases[] = {
      {dir_ / "link/", dir_ / "in/"},
      {dir_ / "in", dir_ / "in/"},
      {dir_ / "local/../unsec/", dir_ / "unsec/"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> clashes;
    const std::vector<TInboundPass> passes =
        InboundPasses(c.local, "", dir_ / "in/", dir_ / "unsec/", clashes);
    EXPECT_EQ(clashes, std::vector<std::string>{c.clash}) << c.local;
    EXPECT_EQ(passes[0].dirs[0].dir, "") << c.local;
    // Only the local inbound is dropped; the inbound it matched keeps its place in the secure
    // pass.
    EXPECT_EQ(passes[1].dirs[1].dir, dir_ / "in/") << c.local;
  }
}

TEST_F(InboundPassOrder, UnconfiguredDirectoriesStayEmpty) {
  std::vector<std::string> clashes;
  // Empty entries keep their places, so each pass keeps its shape and keys.
  const std::vector<TInboundPass> passes = InboundPasses("", "", dir_ / "in/", "", clashes);
  EXPECT_TRUE(clashes.empty());
  EXPECT_EQ(Dirs(passes),
            (std::vector<std::vector<std::string>>{{""}, {"", dir_ / "in/"}, {""}}));
}

}  // namespace
