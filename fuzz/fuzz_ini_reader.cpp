// Fuzz target: an INI file of arbitrary bytes (tavrix.ini, txrarea.ini,
// txrlink.ini and the other text stores are read by this reader) is read
// and every section and entry looked up again by its name.
//
// Input: the file's bytes.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/file_system.h"
#include "shared/config/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ScratchDirForTests& dir = fuzzinput::ScratchDir();
  const std::string path = dir / "txrarea.ini";
  platform::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  {
    TIniFile ini(path);
    ini.Status();
    ini.ErrorText();
    for (int i = 1; i <= ini.SectionCount(); ++i) {
      const TIniSection* section = ini.SectionAt(i);
      for (const TIniEntry& entry : section->Entries) {
        ini.GetString(section->Name, entry.Key, "");
        ini.GetLong(section->Name, entry.Key, 0);
        ini.Location(section->Name, entry.Key);
      }
    }
  }
  fuzzinput::RemoveFiles(dir.Path());
  return 0;
}
