#pragma once

// Dates and times of the system: day numbers, Unix times, date texts and
// the cache of the current date.
#include "support/znlib/datecache.h"
#include "support/znlib/datetext.h"
#include "support/znlib/datetime16.h"
#include "support/znlib/daynumber.h"
#include "support/znlib/unixtime.h"
