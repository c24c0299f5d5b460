// Fuzz target: the compiled stores "txrlink.txr" and "txrarea.txr" of
// arbitrary bytes are loaded as at the start of every run, the area store
// against the links just loaded. Loading must stay within the files and
// end on any counts and lengths they claim.
//
// Input: a 16-bit little-endian length, that many bytes of the link store,
// then the area store's bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/config/link_collection.h"
#include "shared/config/program_base.h"

namespace {

// A program base on the scratch directory, started once as the installer
// starts (no run lock, no configuration needed).
TProgramBase& Base(const std::string& home) {
  static std::unique_ptr<TProgramBase> base = [&home] {
    setenv("TAVRIX", home.c_str(), 1);
    auto made = std::make_unique<TProgramBase>(InstallerMode);
    made->HomeDir = home + "/";
    return made;
  }();
  return *base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  TProgramBase& base = Base(dir.Path());
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const size_t linkLength = fuzzinput::TakeLength(rest);
  platform::WriteWholeFile(dir / "txrlink.txr", fuzzinput::Take(rest, linkLength));
  platform::WriteWholeFile(dir / "txrarea.txr", rest);

  base.LinkList = std::make_unique<TLinkCollection>();
  base.LinkList->LoadTxr(dir / "txrlink.txr");
  base.LoadAreaTxr(base.LinkList.get());
  base.InitStatus = InitState::Ok;
  base.AreaList.reset();
  base.LinkList.reset();
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
