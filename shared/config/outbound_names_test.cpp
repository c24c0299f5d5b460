/*
 * Tests outbound and busy file names against scratch directories: zone, point and main-zone
 * placement, directory creation in lower case, and reuse of directories already on disk. It also
 * checks how flow-file lines are matched. The busy-lock tests cover nesting in one process,
 * refusal when the mailer or a live run has the node, replacement of a file a killed run left, and
 * clean-up of leftover temporary busy files.
 */
#include "shared/config/outbound_names.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/locks.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/main_config.h"

namespace {

TEST(OutboundNames, NodesPointsAndZones) {
  platform::ScratchDirForTests dir;
  const std::string out = dir / "out/";
  struct Case {
    TNodeAddr addr;
    const char* ext;
    std::string name;
  } cases[] = {
      {{2, 240, 1, 0}, ".PKT", dir / "out/00F00001.PKT"},
      {{2, 240, 1, 0}, "HLO", dir / "out/00F00001.HLO"},
      {{2, 240, 1, 0}, ".HLO", dir / "out/00F00001.HLO"},
      {{1, 1, 1, 0}, ".FLO", dir / "out.001/00010001.FLO"},
      {{2, 240, 1, 7}, ".CLO", dir / "out/00f00001.pnt/00000007.CLO"},
      {{26, 65535, 4096, 0}, "OUT", dir / "out.01a/FFFF1000.OUT"},
  };
  // Net 240 is 00F0 and node 1 is 0001, giving 00F00001. Zone 1 is not the main zone 2, so it goes
  // to "out.001". Zone 26 is hex 1A, written "01a". A point goes into a lower-case ".pnt"
  // directory as 0000 plus its hex number, for example 00000007.
  for (const Case& c : cases) EXPECT_EQ(OutboundFileName(out, 2, c.addr, c.ext, false), c.name);
  // Without own addresses every zone has its directory.
  EXPECT_EQ(OutboundFileName(out, 0, {2, 240, 1, 0}, ".FLO", false), dir / "out.002/00F00001.FLO");
  // An empty outbound gives names in the current directory.
  EXPECT_EQ(OutboundFileName("", 2, {1, 1, 1, 0}, ".FLO", false), "00010001.FLO");
  // Names built without makeDirs create nothing on disk.
  EXPECT_FALSE(platform::PathExists(out));
}

TEST(OutboundNames, FromTheMainAddress) {
  platform::ScratchDirForTests dir;
  const std::string out = dir / "out/";
  TMainConfig settings;
  // Without own addresses the main zone is 0. With them it is the zone of the first address, here
  // 2.
  EXPECT_EQ(settings.MainZone(), 0);
  settings.AkaList = {{2, 240, 5000, 0}, {1, 1, 5000, 0}};
  EXPECT_EQ(OutboundFileName(out, settings.MainZone(), {2, 240, 1, 0}, "HLO", false),
            dir / "out/00F00001.HLO");
  EXPECT_EQ(OutboundFileName(out, settings.MainZone(), {1, 1, 1, 0}, ".PKT", false),
            dir / "out.001/00010001.PKT");
  EXPECT_EQ(OutboundFileName(out, settings.MainZone(), {2, 240, 1, 7}, ".FLO", false),
            dir / "out/00f00001.pnt/00000007.FLO");
}

TEST(OutboundNames, ExistingZoneDirectoryTakesTheMainZoneToo) {
  platform::ScratchDirForTests dir;
  // The existing "out.002" takes the main zone's node, which would otherwise be named in "out".
  ASSERT_EQ(platform::MakeDirectories(dir / "out.002"), 0);
  EXPECT_EQ(OutboundFileName(dir / "out/", 2, {2, 240, 1, 0}, ".FLO", false),
            dir / "out.002/00F00001.FLO");
}

TEST(OutboundNames, DirectoriesAreMadeInTheMailersSpelling) {
  platform::ScratchDirForTests dir;
  // makeDirs creates the zone and point directories in lower case. The file name itself keeps
  // upper-case hex.
  const std::string name = OutboundFileName(dir / "out/", 2, {26, 240, 1, 7}, ".FLO", true);
  EXPECT_EQ(name, dir / "out.01a/00f00001.pnt/00000007.FLO");
  EXPECT_TRUE(platform::DirectoryExists(dir / "out.01a/00f00001.pnt"));
  ASSERT_EQ(platform::WriteWholeFile(name, "x"), 0);  // found through the lower-case directories
  EXPECT_TRUE(platform::PathExists(dir / "out.01a/00f00001.pnt/00000007.FLO"));
  OutboundFileName(dir / "out/", 2, {2, 240, 1, 0}, ".FLO", true);
  EXPECT_TRUE(platform::DirectoryExists(dir / "out"));
  // A main-zone name creates only "out", not a zone directory.
  EXPECT_FALSE(platform::DirectoryExists(dir / "out.002"));
}

// Directories another program made in its own spelling are used, and named
// as they are on disk: an outside program handed the name finds them.
TEST(OutboundNames, ExistingDirectoriesAreNamedAsOnDisk) {
  platform::ScratchDirForTests dir;
  // The upper-case directories were made first, as if by another program.
  ASSERT_EQ(platform::MakeDirectories(dir / "out.01A/00F00001.PNT"), 0);
  const std::string name = OutboundFileName(dir / "out/", 2, {26, 240, 1, 7}, ".FLO", true);
  EXPECT_EQ(name, dir / "out.01A/00F00001.PNT/00000007.FLO");
  ASSERT_EQ(platform::WriteWholeFile(name, "x"), 0);
  EXPECT_TRUE(std::filesystem::exists(name));
  // No lower-case twin directory is created next to the existing ones.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.01a"));
}

TEST(OutboundNames, BusyFileNamesAreLowerCase) {
  // 171 is hex AB and point 10 is hex A. The whole busy name, extension included, is in lower
  // case.
  EXPECT_EQ(BusyFileName("/o/out/", 2, {2, 240, 171, 0}), "/o/out/00f000ab.bsy");
  EXPECT_EQ(BusyFileName("/o/out/", 2, {26, 240, 1, 10}), "/o/out.01a/00f00001.pnt/0000000a.bsy");
}

TEST(OutboundNames, FlowFileLinesCountWholeAndUnsent) {
  platform::ScratchDirForTests dir;
  // The flow file mixes CRLF and LF endings and ends without a newline.
  ASSERT_EQ(platform::WriteWholeFile(dir / "a.flo",
                                     "#/out/6d05f002.mo0\r\n"
                                     "~/out/sent.mo0\n"
                                     "^/out/x.pkt\n"
                                     "/out/plain.tic"),
            0);
  struct Case {
    const char* name;
    bool listed;
  } cases[] = {
      {"/out/6d05f002.mo0", true}, {"/out/x.pkt", true},     {"/out/plain.tic", true},
      {"/out/sent.mo0", false},    {"/out/6d05f002.mo", false}, {"6d05f002.mo0", false},
      {"/OUT/X.PKT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FloListsFile(dir / "a.flo", c.name), c.listed) << c.name;
  EXPECT_FALSE(FloListsFile(dir / "missing.flo", "/out/x.pkt"));
}

TEST(NodeBusyLock, HeldWhileWritingAndRespectedWhenTheMailerHasIt) {
  platform::ScratchDirForTests dir;
  const std::string out = dir / "out/";
  const TNodeAddr node{2, 240, 1, 0};
  {
    TNodeBusyLock lock;
    // Acquiring creates the lower-case busy file in the outbound directory.
    ASSERT_EQ(lock.Acquire(out, 2, node), 0);
    EXPECT_TRUE(platform::PathExists(dir / "out/00f00001.bsy"));
    TNodeBusyLock nested;  // WriteFlo inside a caller that holds the node
    // The same node in the same process only deepens the nesting. Releasing the inner lock leaves
    // the file until the outer lock ends with its scope.
    EXPECT_EQ(nested.Acquire(out, 2, node), 0);
    nested.Release();
    EXPECT_TRUE(platform::PathExists(dir / "out/00f00001.bsy"));
  }
  EXPECT_FALSE(platform::PathExists(dir / "out/00f00001.bsy"));

  // The mailer's own busy file, in any spelling, keeps us out.
  ASSERT_EQ(platform::WriteWholeFile(dir / "out/00F00001.BSY", ""), 0);
  TNodeBusyLock refused;
  // An empty upper-case busy file without our mark is refused with 80 and left in place. Release
  // on the refused lock does nothing.
  EXPECT_EQ(refused.Acquire(out, 2, node), 80);
  EXPECT_FALSE(refused.IsHeld());
  refused.Release();
  EXPECT_TRUE(platform::PathExists(dir / "out/00F00001.BSY"));

  TNodeBusyLock point;
  // Zone 1 is not the main zone, and net 5 with node 6 gives the point directory 00050006.pnt.
  ASSERT_EQ(point.Acquire(out, 2, {1, 5, 6, 7}), 0);
  EXPECT_TRUE(platform::PathExists(dir / "out.001/00050006.pnt/00000007.bsy"));
}

TEST(NodeBusyLock, OneOfOursLeftByAKilledRunIsReplacedOneStillHeldIsNot) {
  platform::ScratchDirForTests dir;
  const std::string out = dir / "out/";
  const TNodeAddr node{2, 240, 1, 0};
  const std::string bsy = dir / "out/00f00001.bsy";
  // A run killed while it held the node: its busy file stays, nobody holds it.
  const pid_t child = fork();
  if (child == 0) {
    // _exit runs no destructors, so the child's busy file stays on disk while the lock on it ends
    // with the process.
    static TNodeBusyLock lock;
    _exit(lock.Acquire(out, 2, node) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(platform::PathExists(bsy));
  EXPECT_FALSE(platform::IsLockFileHeld(bsy));
  {
    TNodeBusyLock next;
    // An unheld busy file carrying our mark is replaced, and the new file holds our mark and this
    // process's pid.
    ASSERT_EQ(next.Acquire(out, 2, node), 0);
    std::string text;
    ASSERT_EQ(platform::ReadWholeFile(bsy, text), 0);
    EXPECT_EQ(text, "Tavrix " + std::to_string(getpid()) + "\n");
  }
  EXPECT_FALSE(platform::PathExists(bsy));

  // Ours but held by a live process, and the mailer's with its pid: kept.
  for (const char* content : {"Tavrix 1\n", "4711\n"}) {
    ASSERT_EQ(platform::WriteWholeFile(bsy, content), 0);
    platform::File holder;
    ASSERT_EQ(holder.Open(bsy, platform::OpenMode::kRead), 0);
    // Only the file carrying our mark is locked by a live holder. The pid-only file is kept just
    // because it lacks the mark.
    if (content[0] == 'T') {
      ASSERT_EQ(platform::FlockDescriptor(holder.Descriptor(), platform::LockKind::kExclusive,
                                          platform::LockWait::kTry), 0);
    }
    TNodeBusyLock refused;
    EXPECT_EQ(refused.Acquire(out, 2, node), 80) << content;
    EXPECT_FALSE(RemoveStaleBusyFile(bsy)) << content;
    std::string text;
    ASSERT_EQ(platform::ReadWholeFile(bsy, text), 0);
    EXPECT_EQ(text, content);
    holder.Close();
    // Closing the holder and removing the file gives the next round a clean start.
    platform::RemoveFile(bsy);
  }
}

// A run killed while it created a busy file leaves it under its temporary
// name; the next run that takes a busy file there removes such files of ours
// that no process holds, and nothing else.
TEST(NodeBusyLock, TemporaryBusyFilesLeftByAKilledRunAreRemoved) {
  platform::ScratchDirForTests dir;
  const std::string out = dir / "out/";
  ASSERT_EQ(platform::MakeDirectory(out), 0);
  auto put = [&](const std::string& name, const std::string& content) {
    EXPECT_EQ(platform::WriteWholeFile(out + name, content), 0);
    return out + name;
  };
  // These two carry our mark and no process holds them, so they must go. The second shows that an
  // upper-case spelling is cleared as well.
  put("00f00002.bsy.tmpab12cd", "Tavrix 999\n");
  put("00F00005.BSY.tmpxy34zz", "Tavrix 998\n");
  // An empty leftover aged five minutes is also removed, while the fresh empty one below is kept.
  const std::string oldEmpty = put("00f00006.bsy.tmpold000", "");
  std::filesystem::last_write_time(oldEmpty, std::filesystem::file_time_type::clock::now() -
                                                 std::chrono::minutes(5));
  const std::string held = put("00f00003.bsy.tmpzz99yy", "Tavrix 1\n");
  platform::File holder;
  ASSERT_EQ(holder.Open(held, platform::OpenMode::kRead), 0);
  ASSERT_EQ(platform::FlockDescriptor(holder.Descriptor(), platform::LockKind::kExclusive,
                                      platform::LockWait::kTry), 0);
  // The kept files are the one held by a live flock, the one without our mark, the fresh empty
  // one, a temp that is not a busy file, and 00f00008.bsy.tmpshort.
  const std::vector<std::string> kept = {
      held, put("00f00004.bsy.tmpqq11ww", "4711\n"), put("00f00007.bsy.tmpnew000", ""),
      put("notes.tmpabcdef", "Tavrix 997\n"), put("00f00008.bsy.tmpshort", "Tavrix 996\n")};

  TNodeBusyLock lock;
  // The clean-up runs on the first busy file this process takes in a directory, so this Acquire is
  // what clears the leftovers.
  ASSERT_EQ(lock.Acquire(out, 2, {2, 240, 1, 0}), 0);
  EXPECT_FALSE(platform::PathExists(out + "00f00002.bsy.tmpab12cd"));
  EXPECT_FALSE(platform::PathExists(out + "00F00005.BSY.tmpxy34zz"));
  EXPECT_FALSE(platform::PathExists(oldEmpty));
  for (const std::string& path : kept) EXPECT_TRUE(platform::PathExists(path)) << path;
}

}  // namespace
