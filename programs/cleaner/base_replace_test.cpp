#include "programs/cleaner/base_replace.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

// The names the directory's change events took away (moved off or deleted).
std::vector<std::string> NamesTakenAway(int events) {
  std::vector<std::string> names;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(events, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0) names.emplace_back(event->name);
      at += sizeof(inotify_event) + event->len;
    }
  }
  return names;
}

// A program opening the base while its files are replaced must find each of
// them, the old one or the new one: a name missing for a moment makes the
// base look absent, and a base that looks absent gets created anew.
TEST(BaseReplace, TheBaseFilesNeverGoMissing) {
  platform::ScratchDirForTests dir;
  for (const char* name : {"msgtxt", "msghdr"}) {
    ASSERT_EQ(platform::WriteWholeFile(dir / name + ".bbs", "alt"), 0);
    ASSERT_EQ(platform::WriteWholeFile(dir / name + ".bb$", "neu"), 0);
  }
  ASSERT_EQ(platform::WriteWholeFile(dir / "msghdr.bak", "älter"), 0);
  const int events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(events, 0);
  ASSERT_GE(inotify_add_watch(events, dir.Path().c_str(), IN_MOVED_FROM | IN_DELETE), 0);

  ASSERT_TRUE(ReplaceFiles({{dir / "msgtxt.bb$", dir / "msgtxt.bbs", dir / "msgtxt.bak"},
                            {dir / "msghdr.bb$", dir / "msghdr.bbs", dir / "msghdr.bak"}},
                           ReplaceJournalFor(dir / "msgtxt.bbs")));

  const std::vector<std::string> gone = NamesTakenAway(events);
  close(events);
  for (const char* name : {"msgtxt.bbs", "msghdr.bbs"})
    EXPECT_EQ(std::count(gone.begin(), gone.end(), name), 0) << name << " went missing";
  for (const char* name : {"msgtxt", "msghdr"}) {
    std::string text;
    EXPECT_EQ(platform::ReadWholeFile(dir / name + ".bbs", text), 0);
    EXPECT_EQ(text, "neu") << name;
    EXPECT_EQ(platform::ReadWholeFile(dir / name + ".bak", text), 0);
    EXPECT_EQ(text, "alt") << name;
    EXPECT_FALSE(platform::PathExists(dir / name + ".bb$")) << name;
  }
}

}  // namespace
