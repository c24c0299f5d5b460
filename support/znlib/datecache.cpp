#include "support/znlib/datecache.h"

#include "platform/clock.h"
#include "support/znlib/daynumber.h"

namespace zndate {
namespace {

struct DateCache {
  TDateTime16 Now;
  uint16_t WeekDay = 0;
  uint16_t CurrentYear = 0;
  // The clock's second Now was converted from; -1 before the first.
  int64_t ReadAt = -1;
};

void Refresh(DateCache& cache) {
  // One reading of the clock for date and time, so a refresh at midnight
  // cannot pair yesterday's date with today's time. Within the same second
  // the conversion to local time (the time zone rules) is not done again:
  // a toss asks several times per message.
  const int64_t now = platform::SystemTime();
  if (now == cache.ReadAt) return;
  platform::LocalTime local;
  platform::ToLocalTime(now, local);
  cache.ReadAt = now;
  cache.Now.Year = static_cast<uint16_t>(local.Year);
  cache.Now.Month = static_cast<uint16_t>(local.Month);
  cache.Now.Day = static_cast<uint16_t>(local.Day);
  cache.WeekDay = static_cast<uint16_t>(local.WeekDay);
  cache.Now.Hour = static_cast<uint16_t>(local.Hour);
  cache.Now.Min = static_cast<uint16_t>(local.Min);
  cache.Now.Sec = static_cast<uint16_t>(local.Sec);
}

DateCache& Cache() {
  static DateCache cache = [] {
    DateCache loaded;
    Refresh(loaded);
    loaded.CurrentYear = loaded.Now.Year;
    return loaded;
  }();
  return cache;
}

// Fills the cache when the library is loaded, as callers of GETACTWEEKDAY
// and of the date texts expect.
[[maybe_unused]] const bool kFilledOnLoad = (Cache(), true);

}  // namespace

int32_t TODAY() {
  DateCache& cache = Cache();
  Refresh(cache);
  return DMYTODATE(static_cast<int16_t>(cache.Now.Day), static_cast<int16_t>(cache.Now.Month),
                   static_cast<int16_t>(cache.Now.Year));
}

void GETACTDATETIME16(TDateTime16& DT) {
  DateCache& cache = Cache();
  Refresh(cache);
  DT = cache.Now;
}

int32_t SECOFDAY() {
  DateCache& cache = Cache();
  Refresh(cache);
  return cache.Now.Hour * 3600 + cache.Now.Min * 60 + cache.Now.Sec;
}

uint16_t GETACTWEEKDAY() { return Cache().WeekDay; }

uint16_t CurrentYear() { return Cache().CurrentYear; }

}  // namespace zndate
