#pragma once
// The file names of the base a new JAM, Squish or *.MSG area gets in its
// group's directory: built from the tag, with other names to try when one is
// taken.
#include <cstdint>
#include <string>

// The file stem of a new base: the tag's letters and digits in upper case,
// at most eight. A tag without any gets a hexadecimal name of the time
// (seconds since midnight) and the number of areas instead of an empty one.
std::string NewAreaStem(const std::string& tag, uint32_t secondsOfDay, uint32_t areaCount);

// The name of try number `attempt` (from 0): the stem itself, then (1 to 15)
// its first four characters and the attempt in hexadecimal, then the time
// and the board number plus the attempt in hexadecimal.
std::string AreaBaseNameTry(const std::string& stem, int attempt, uint32_t secondsOfDay,
                            uint32_t boardNr);
