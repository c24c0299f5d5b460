#pragma once
// The one check of an area tag that comes from outside: auto-creation from
// echomail, area-manager requests, imported area lists. A tag may name
// files, list lines and INI sections, so it must be 1 to 60 printable ASCII
// characters (0x21..0x7E) without any of  [ ] " ; = , / \ * ? %
// Tags the sysop configured are taken as they are.
#include <string_view>

bool IsAcceptableAreaTag(std::string_view tag);
