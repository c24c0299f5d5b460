#pragma once
// The 20-byte date field of packed and stored messages:
// "DD NNN YY  HH:II:SS" (day, English month abbreviation, two-digit year,
// two blanks, hours, minutes, seconds) and a NUL byte.
#include <array>
#include <cstdint>

#include "support/znlib/zndate.h"

using TFidoDateField = std::array<uint8_t, 20>;

// Writes the date-time into the field, NUL-terminated.
void FormatFidoDate(const zndate::TDateTime16& dt, TFidoDateField& field);

// Reads the field into `dt`. A part that does not convert keeps the value
// `dt` had, so callers preset it with the current date and time. Two-digit
// years below 80 belong to the 21st century.
void ParseFidoDate(const TFidoDateField& field, zndate::TDateTime16& dt);
