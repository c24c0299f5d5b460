/*
 * Limits under 20 give 14; larger ones are capped at 65535, then reduced by five.
 */
#include "shared/config/file_budget.h"

uint16_t MaxFilesForLimit(int64_t limit) {
  if (limit < 20) return 14;
  if (limit > 0xFFFF) limit = 0xFFFF;
  return static_cast<uint16_t>(limit - 5);
}
