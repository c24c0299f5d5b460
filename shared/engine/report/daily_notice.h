#pragma once
// Which notices were already given today. A fault that stays (a link
// without a packer whose packets wait in the outbound) is logged as an
// error on every run, but put into the sysop report only once a day, or the
// report would repeat it on every run from cron.
//
// The state file holds one line per notice key: the key, a blank and the
// day it was last given as "dd.mm.yy". Lines of other keys are kept; a
// missing or unreadable file means no notice was given. The file is
// replaced whole but not flushed to the disk: a crash may lose what it
// recorded, and the notice is then given once more.
#include <cstdint>
#include <string>

// True when the notice Key was not given on day Today yet; the file then
// records it as given. False when it was, or when the file cannot be written
// (the notice is then left for a later run rather than repeated).
bool FirstNoticeOfDay(const std::string& StateFile, const std::string& Key, int32_t Today);
