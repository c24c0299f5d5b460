#include "shared/config/outbound_names.h"

#include <unistd.h>

#include <map>
#include <memory>
#include <set>

#include "platform/case_lookup.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/locks.h"
#include "platform/os_error.h"
#include "shared/config/text_lines.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/file_transfer.h"
#include "support/znlib/znstring.h"

namespace {

std::string Hex4(uint16_t value, bool lower) {
  const std::string hex = znstring::HEXW(value);
  return lower ? znstring::STLOCASE(hex) : hex;
}

// The name with its directories spelled as they exist on disk, else in the
// mailer's spelling (lower case), which is how they are created: what the
// archiver, the flow file and the mailer are handed is what is on disk.
// lowerFile spells the file name in lower case too.
std::string Name(const std::string& outBound, uint16_t mainZone, const TNodeAddr& addr,
                 std::string ext, bool lowerFile) {
  if (ext.empty() || ext[0] != '.') ext = "." + ext;
  std::string dir = outBound;
  if (!outBound.empty()) {
    std::string base = outBound;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string zoneDir = base + "." + Hex4(addr.Zone, true).substr(1) + "/";
    // A zone directory that exists takes the main zone's files too.
    if (platform::DirectoryExists(zoneDir) || mainZone == 0 || addr.Zone != mainZone)
      dir = zoneDir;
  }
  const std::string node = Hex4(addr.Net, lowerFile) + Hex4(addr.Node, lowerFile);
  if (addr.Point == 0) return platform::ResolveDirectoryPart(dir + node + ext);
  const std::string pointDir = Hex4(addr.Net, true) + Hex4(addr.Node, true) + ".pnt/";
  return platform::ResolveDirectoryPart(dir + pointDir + "0000" + Hex4(addr.Point, lowerFile) + ext);
}

// What our busy files start with: a file with it that no process holds was
// left by a killed run. The mailer's own busy files never carry it.
const std::string kBusyMark = "Tavrix ";

// Busy files held by this process, with their nesting depth.
struct HeldBusyFile {
  int depth = 0;
  std::unique_ptr<platform::LockFile> lock;
};

std::map<std::string, HeldBusyFile>& HeldBusyFiles() {
  static std::map<std::string, HeldBusyFile> held;
  return held;
}

// A run killed while it created a busy file leaves the file's temporary
// name behind; the first busy file this process takes in a directory clears
// such leftovers there.
void RemoveLeftBusyTemps(const std::string& busyPath) {
  static std::set<std::string> cleared;
  const std::string dir = znstring::JUSTPATHNAME(busyPath);
  if (cleared.insert(dir).second) platform::RemoveStaleLockTemps(dir, ".bsy", kBusyMark);
}

}  // namespace

std::string OutboundFileName(const std::string& outBound, uint16_t mainZone,
                             const TNodeAddr& addr, std::string ext, bool makeDirs) {
  if (makeDirs) {
    const std::string dir = znstring::JUSTPATHNAME(Name(outBound, mainZone, addr, ext, false));
    if (!dir.empty() && !platform::DirectoryExists(dir)) fileutil::MakePath(dir);
  }
  return Name(outBound, mainZone, addr, std::move(ext), false);
}

std::string BusyFileName(const std::string& outBound, uint16_t mainZone, const TNodeAddr& addr) {
  return Name(outBound, mainZone, addr, ".bsy", true);
}

std::string FloExtension(uint8_t flavour) {
  switch (flavour) {
    case Flavour::Hold:
      return ".HLO";
    case Flavour::Direct:
      return ".DLO";
    case Flavour::Crash:
      return ".CLO";
    default:
      return ".FLO";
  }
}

bool FloListsFile(const std::string& floName, const std::string& fileName) {
  std::string text;
  if (platform::ReadWholeFile(floName, text) != 0) return false;
  for (std::string& line : TextLines(text)) {
    if (line.empty() || line[0] == '~') continue;
    if (line[0] == '#' || line[0] == '^' || line[0] == '-' || line[0] == '@') line.erase(0, 1);
    if (line == fileName) return true;
  }
  return false;
}

int TNodeBusyLock::Acquire(const std::string& outBound, uint16_t mainZone,
                           const TNodeAddr& addr) {
  Release();
  const std::string path = BusyFileName(outBound, mainZone, addr);
  auto& held = HeldBusyFiles();
  auto found = held.find(path);
  if (found != held.end()) {
    ++found->second.depth;
    path_ = path;
    return 0;
  }
  // The directories must exist before the busy file can.
  OutboundFileName(outBound, mainZone, addr, ".bsy", true);
  RemoveLeftBusyTemps(path);
  // Held with a lock for as long as this process has it, so that a file
  // left by a killed run is known to be stale.
  auto lock = std::make_unique<platform::LockFile>();
  const std::string content = kBusyMark + std::to_string(getpid()) + "\n";
  int rc = lock->Create(path, content);
  if (rc == platform::kOsFileExists && RemoveStaleBusyFile(path)) rc = lock->Create(path, content);
  if (rc != 0) return rc;
  held[path] = HeldBusyFile{1, std::move(lock)};
  path_ = path;
  return 0;
}

bool RemoveStaleBusyFile(const std::string& path) {
  return platform::RemoveLockFileIfUnheld(path, kBusyMark) == platform::kOsOk;
}

void TNodeBusyLock::Release() {
  if (path_.empty()) return;
  auto& held = HeldBusyFiles();
  auto found = held.find(path_);
  if (found != held.end() && --found->second.depth == 0) held.erase(found);
  path_.clear();
}
