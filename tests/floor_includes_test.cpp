// Every source includes only its own floor and the floors below it. The
// per-floor libraries catch calls against the order at link time; this
// catches what the linker cannot see (types, inline code, templates).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A source folder under the project root and the include prefixes its files may use; an include
// passes when its path starts with any one of them.
struct Floor {
  const char* dir;
  std::vector<std::string> mayInclude;  // folder prefixes of the project
};

const std::vector<Floor>& Floors() {
  // Built once and kept as a function-local static. A prefix such as "support/" admits both
  // support libraries, while shared/fileio lists only znlib, so a txrlib include from there is
  // reported.
  static const std::vector<Floor> floors = {
      {"platform", {"platform/"}},
      {"support/znlib", {"platform/", "support/znlib/"}},
      {"support/txrlib", {"platform/", "support/znlib/", "support/txrlib/"}},
      {"shared/fileio", {"platform/", "support/znlib/", "shared/fileio/"}},
      {"shared/msgbase", {"platform/", "support/", "shared/fileio/", "shared/msgbase/"}},
      {"shared/config",
       {"platform/", "support/", "shared/fileio/", "shared/msgbase/", "shared/config/"}},
      {"shared/engine", {"platform/", "support/", "shared/"}},
      {"ui", {"platform/", "support/", "ui/"}},
  };
  return floors;
}

// The project includes of a source that its floor does not allow; a test may
// also take the shared test helpers.
std::vector<std::string> IncludesAgainst(const fs::path& file, const Floor& floor) {
  // Captures the path of a quoted include only, so angle-bracket includes such as system headers
  // are never checked.
  static const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  const bool isTest = file.filename().string().find("_test") != std::string::npos;
  std::vector<std::string> against;
  std::ifstream in(file);
  std::string line;
  // Counted from 1 so that each report reads file:line like a compiler message.
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    const std::string target = m[1];
    if (target.find('/') == std::string::npos) continue;  // a neighbour
    if (isTest && target.rfind("tests/support/", 0) == 0) continue;
    bool allowed = false;
    // rfind(prefix, 0) == 0 tests whether the target starts with the prefix.
    for (const std::string& prefix : floor.mayInclude) allowed |= target.rfind(prefix, 0) == 0;
    if (!allowed) against.push_back(file.string() + ":" + std::to_string(number) + ": " + target);
  }
  return against;
}

TEST(FloorIncludes, EachFloorIncludesOnlyItselfAndTheFloorsBelow) {
  const fs::path root = TAVRIX_SOURCE_DIR;
  for (const Floor& floor : Floors()) {
    SCOPED_TRACE(floor.dir);
    size_t sources = 0;
    // Throws if the floor's folder is missing, so a misspelled dir fails the test instead of
    // passing silently.
    for (const auto& entry : fs::recursive_directory_iterator(root / floor.dir)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      ++sources;
      for (const std::string& wrong : IncludesAgainst(entry.path(), floor))
        ADD_FAILURE() << wrong << " runs against the floors (see Layout in README.md)";
    }
    // Guards against a floor whose folder exists but holds no sources, which would otherwise pass
    // with nothing checked.
    EXPECT_GT(sources, 0u);
  }
}

TEST(FloorIncludes, AnIncludeFromAFloorAboveIsFound) {
  // The process id in the folder name keeps test processes running at the same time from sharing a
  // probe.
  const fs::path dir = fs::temp_directory_path() / ("floor_includes_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "probe.cpp";
  std::ofstream(file) << "#include \"shared/msgbase/jam_base.h\"\n"
                         "#include \"shared/config/program_base.h\"\n"
                         "#include \"tests/support/program_home.h\"\n"
                         "#include \"local.h\"\n";
  const Floor& msgbase = *std::find_if(Floors().begin(), Floors().end(), [](const Floor& f) {
    return std::string(f.dir) == "shared/msgbase";
  });
  EXPECT_EQ(IncludesAgainst(file, msgbase),
            (std::vector<std::string>{file.string() + ":2: shared/config/program_base.h",
                                      file.string() + ":3: tests/support/program_home.h"}));
  fs::remove_all(dir);
}

}  // namespace
