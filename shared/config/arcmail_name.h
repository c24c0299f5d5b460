#pragma once
// ARCmail bundle names. A link's bundle of the day is named from the two
// addresses and the date, with the weekday code and a digit as extension
// ("6D05F002.MO0"); when that bundle cannot be used, the name is stepped to
// the next candidate. Any file whose extension is a weekday code and one
// digit or letter counts as a bundle, whoever wrote it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/znlib/nodeaddr.h"

// Index = weekday, 0 = Sunday.
inline constexpr std::array<const char*, 7> ArcmailWeekdayCodes = {"SU", "MO", "TU", "WE",
                                                                   "TH", "FR", "SA"};

struct ArcmailNameInput {
  TNodeAddr UseAka{};   // own address towards the link
  TNodeAddr Address{};  // the link
  bool Arcmail060 = false;
  bool FillArcmail = false;
  uint16_t Day = 1;      // day of the month
  uint16_t Month = 1;    // 1..12
  uint16_t Weekday = 0;  // 0 = Sunday
};

// "NNNNNNNN.WW0": 8 upper-case characters, a dot, the weekday code and '0'.
std::string MakeArcmailName(const ArcmailNameInput& in);

// The next candidate after `name` ("BBBBBBBB.WWd"): the digit counts up to
// '9'; then a base-name character is stepped ('0'..'9', 'A'..'Z', back to
// '0'), the last one first and one place further left each further time,
// and the digit starts again at '0'. `stepped` counts the base-name
// characters stepped so far (0 for a fresh name). False when every
// candidate is used up.
bool StepArcmailName(std::string& name, int& stepped);

// Whether the file name (a path may stand in front) has a bundle extension:
// at least three characters after the dot, of which the first two are a
// weekday code and the third a digit or a letter, any case.
bool IsArcmailName(std::string_view name);
