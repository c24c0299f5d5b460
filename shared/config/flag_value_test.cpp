/*
 * Checks that only the eight listed words switch on or off, in any case and with surrounding
 * blanks, and that the report names the key, the value and every allowed word.
 */
#include "shared/config/flag_value.h"

#include <gtest/gtest.h>

TEST(FlagValue, WordsMeanWhatTheySay) {
  struct Case {
    const char* value;
    FlagValue read;
  };
  // Near misses such as "y", "2", "10", "ja" or a value with a trailing comment are Invalid, not
  // Empty and not a switch.
  const Case cases[] = {
      {"", FlagValue::Empty},     {"1", FlagValue::On},        {"yes", FlagValue::On},
      {"ON", FlagValue::On},      {" True ", FlagValue::On},   {"0", FlagValue::Off},
      {"no", FlagValue::Off},     {"Off", FlagValue::Off},     {"FALSE", FlagValue::Off},
      {"ja", FlagValue::Invalid}, {"2", FlagValue::Invalid},   {"10", FlagValue::Invalid},
      {"y", FlagValue::Invalid},  {"1 ; an", FlagValue::Invalid},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFlagValue(c.value), c.read) << c.value;
}

TEST(FlagValue, TheSlipNamesKeyValueAndTheWordsAllowed) {
  EXPECT_EQ(FlagValueSlip("Multiline", "ja"),
            "Multiline=ja ist kein Schalterwert (erlaubt: 1 yes on true fuer ein, 0 no off false fuer aus)");
}
