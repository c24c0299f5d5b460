#pragma once
// The packed file time of the system (the DOS form kept in directory entries
// and stored records):
//   bits 31..25 year - 1980, 24..21 month, 20..16 day,
//   bits 15..11 hour, 10..5 minute, 4..0 second / 2.
#include <cstdint>

#include "support/znlib/datetime16.h"

namespace fileutil {

int32_t PackFileTime(const zndate::TDateTime16& DT);
void UnpackFileTime(int32_t Packed, zndate::TDateTime16& DT);

}  // namespace fileutil
