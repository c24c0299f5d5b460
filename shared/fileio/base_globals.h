#pragma once
// Process-wide state of the file utilities and the message bases.
#include <cstdint>
#include <string>

// 1 while debug lines are wanted (switch "Debug", configuration key, task bit).
extern uint8_t DebugMode;

// "Tavrix"; a program that names itself in its log and its messages sets it
// before it builds its program base.
extern std::string ProgName;
extern const std::string ProgVersion;  // "2.40B01"
