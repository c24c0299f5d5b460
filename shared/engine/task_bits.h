#pragma once
// The task bits of a mail-processor run, queued in the program base's
// TaskMask and run lowest bit first.
#include <cstdint>

namespace TaskBit {
inline constexpr uint32_t Unzip = 0x1;
inline constexpr uint32_t Toss = 0x2;
inline constexpr uint32_t SayErr = 0x4;
inline constexpr uint32_t Scan = 0x8;
inline constexpr uint32_t Mgr = 0x10;
inline constexpr uint32_t Notify = 0x20;
inline constexpr uint32_t Relink = 0x40;
inline constexpr uint32_t Pack = 0x80;
inline constexpr uint32_t Bad = 0x100;
inline constexpr uint32_t Zip = 0x200;
inline constexpr uint32_t Import = 0x400;
inline constexpr uint32_t TossII = 0x800;
inline constexpr uint32_t Clean = 0x1000;
// DailyStatistics (0x8000) and DebugSwitch come with the program base.
}  // namespace TaskBit
