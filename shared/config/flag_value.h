#pragma once
// The one reading of a switch's value in every configuration file: "1",
// "yes", "on" and "true" switch it on, "0", "no", "off" and "false" switch
// it off (any case); an empty value sets nothing. Any other value is
// neither: it is reported with its file and line and ends the start, since
// taken as on or off it could silently mean the opposite of what was meant
// ("Multiline=ja" leaving runs unlocked).
#include <string>
#include <string_view>

enum class FlagValue { Empty, On, Off, Invalid };

// The words (lower case) that switch on and off, in the order the texts name them.
inline constexpr const char* kSwitchOnWords[] = {"1", "yes", "on", "true"};
inline constexpr const char* kSwitchOffWords[] = {"0", "no", "off", "false"};

FlagValue ReadFlagValue(std::string_view value);

// The report of an invalid value, behind its file and line.
std::string FlagValueSlip(const std::string& key, const std::string& value);
