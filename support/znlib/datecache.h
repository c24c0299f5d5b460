#pragma once
#include <cstdint>

#include "support/znlib/datetime16.h"

// The current date and time as last read from the clock. Only TODAY,
// GETACTDATETIME16 and SECOFDAY read the clock; everything else sees the
// last refresh. The cache is refreshed once when the library is loaded.
namespace zndate {

// Refreshes the cache; today's DayNumber.
int32_t TODAY();

// Refreshes the cache and copies the date and time into DT.
void GETACTDATETIME16(TDateTime16& DT);

// Refreshes the cache; seconds since midnight.
int32_t SECOFDAY();

// The weekday of the last refresh (0 = Sunday .. 6 = Saturday); does not
// refresh.
uint16_t GETACTWEEKDAY();

// The year when the library was loaded: the default year of date texts.
uint16_t CurrentYear();

}  // namespace zndate
