#include "shared/engine/area_base_name.h"

#include <cstdio>

namespace {

constexpr size_t kStemLength = 8;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Hex4(uint32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

}  // namespace

std::string NewAreaStem(const std::string& tag, uint32_t secondsOfDay, uint32_t areaCount) {
  std::string stem;
  for (char c : tag) {
    const char u = Upper(c);
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) stem += u;
    if (stem.size() == kStemLength) break;
  }
  if (stem.empty()) stem = Hex4(secondsOfDay) + Hex4(areaCount);
  return stem;
}

std::string AreaBaseNameTry(const std::string& stem, int attempt, uint32_t secondsOfDay,
                            uint32_t boardNr) {
  if (attempt >= 16) return Hex4(secondsOfDay) + Hex4(boardNr + attempt);
  if (attempt >= 1) return stem.substr(0, 4) + Hex4(attempt);
  return stem;
}
