#pragma once
// One topic of the help source laid out for the help window: its title,
// its lines of coloured cells wrapped at 77 columns, and the references in
// it. The text runs from the end of the topic's brace command to the next
// {T or {D. A line ends at a carriage return or a line feed (a CR LF pair
// ends one line); vertical tab, form feed and character 14 are ignored.
#include <cstdint>
#include <string>
#include <vector>

#include "programs/configurator/help_index.h"

struct THelpCell {
  uint8_t ch = ' ';
  uint8_t attr = 0;
};

struct THelpReference {
  uint16_t topic = 0;
  int line = 0, col = 0;        // first cell
  int endLine = 0, endCol = 0;  // last cell
};

struct THelpPage {
  std::string title;
  std::vector<std::vector<THelpCell>> lines;
  std::vector<THelpReference> refs;
};

inline constexpr int kHelpWidth = 77;
inline constexpr size_t kMaxHelpLines = 4000;

// The title of the topic at position (up to '}' or the separator).
std::string HelpTopicTitle(const std::string& source, uint32_t position);
// The topic at position; an empty page for a position outside the source.
THelpPage LayoutHelpTopic(const std::string& source, uint32_t position, const THelpIndex& index);
