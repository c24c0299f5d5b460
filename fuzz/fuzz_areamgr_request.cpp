// Fuzz target: an area-manager request of arbitrary bytes is taken apart
// line by line as the area manager reads a netmail to it: the kind of each
// line, its %-command, the options behind a tag and the wildcards of a tag
// against a few area tags.
//
// Input: the request text, lines ending in CR or LF.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/engine/areamgr/areamgr_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  IsAreaMgrNameOf(std::string(rest.substr(0, 36)), "Bereichsverwalter");
  while (!rest.empty()) {
    const size_t end = rest.find_first_of("\r\n");
    const std::string raw(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    SubjectSwitchCommand(raw);
    const TMgrLine line = ParseMgrLine(raw);
    IsStorableMgrValue(line.text);
    switch (line.kind) {
      case TMgrLine::Kind::Command:
        ParseMgrCommand(line.text);
        break;
      case TMgrLine::Kind::Connect:
      case TMgrLine::Kind::Disconnect: {
        int32_t count = 0, days = 0;
        const TConnectLine connect = ParseConnectLine(line.text, count, days);
        WildcardMatchesAll(connect.tag);
        for (const char* tag : {"FIDO.GER", "A", "", "N.ECHO.ECHO"}) {
          ConnectWildcardMatch(connect.tag, tag);
          DisconnectWildcardMatch(connect.tag, tag);
        }
        break;
      }
      default:
        break;
    }
  }
  return 0;
}
