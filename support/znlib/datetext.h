#pragma once
#include <cstdint>
#include <string>

#include "support/znlib/datetime16.h"

// Date texts: the fixed "dd.mm.yy" form and free masks.
namespace zndate {

// "dd.mm.yy" of a DayNumber; no date gives "  .  .  ".
std::string DATETOSTRING(int32_t Date);

// DayNumber of a date text (day, month, year in that order, any non-digit
// separating them, or packed as "ddmmyy[yy]"); -1 when not a valid date.
// Two-digit years 80..99 are 1980..1999, 00..79 are 2000..2079; a missing
// year is the current year.
int32_t DATESTRINGTODATE(const std::string& S);

// Mask with its first "DD", "YY"/"YYYY", "MM", "HH", "SS", "II" (minute)
// and "NNN" (month name) filled in, in any case; at most 20 characters.
std::string FORMATTEDDATE(const TDateTime16& DT, const std::string& Mask);

}  // namespace zndate
