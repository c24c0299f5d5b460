#pragma once
// The text lists of the configuration program: lines ended by CR LF, the
// whole file replaced at once so a reader never sees half a list. Names
// from outside (area tags, descriptions, sysop names) go through ListText,
// so a control byte in them can never split or end a line.
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "shared/config/text_lines.h"

using TListLines = std::vector<std::string>;

// Writes the lines to fileName; false when the file could not be written
// (the old file then stays as it was).
bool WriteListFile(const std::string& fileName, const TListLines& lines,
                   unsigned permissions = platform::kDefaultFileMode);

// Whether an area of that group letter is among the group letters; "*"
// selects every group.
bool GroupSelected(const std::string& groups, char group);

// Number text right-aligned in width characters (never cut).
std::string Number(int64_t value, uint8_t width = 0);
