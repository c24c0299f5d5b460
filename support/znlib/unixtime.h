#pragma once
#include <cstdint>

#include "support/znlib/datetime16.h"

// Unix times here are signed 32-bit seconds since 1970-01-01 00:00:00 local
// time; no zone is involved.
namespace zndate {

// The UnixTime of a date-time, which is not checked. The day count wraps
// every 24855 days to stay within 32 bits: from 2038-01-19 on the values
// start again at 1970-01-01.
int32_t DTTOUNIXDATE(const TDateTime16& DT);

// The date-time of a UnixTime. The time of day of a negative value is taken
// from the magnitude of its remainder, so -1 is 1970-01-01 00:00:01.
void UNIXTODT(int32_t Unix, TDateTime16& DT);

}  // namespace zndate
