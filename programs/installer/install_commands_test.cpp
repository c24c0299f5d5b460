/*
 * Checks the command table lookup and the default each row offers, setting and unsetting the rows'
 * environment variables case by case.
 */
#include "programs/installer/install_commands.h"

#include <gtest/gtest.h>

#include "platform/environment.h"

namespace {

TEST(DefaultInput, DirectoryRowsOfferTheVariableFileRowsAFileInIt) {
  const struct {
    uint16_t command;
    const char* variable;
    const char* value;  // nullptr: unset
    std::string expected;
  } cases[] = {
      {InstallCommand::RemoteAccess200, "RA", "/bbs/ra", "/bbs/ra"},
      {InstallCommand::RemoteAccess250, "RA", nullptr, ""},
      {InstallCommand::Ezycom148, "EZY", "/bbs/ezy/", "/bbs/ezy/"},
      {InstallCommand::GEcho, "GECHO", "", ""},
      {InstallCommand::Binkley, "BINKLEY", "/etc/bink", "/etc/bink/binkley.cfg"},
      {InstallCommand::Binkley, "BINKLEY", nullptr, "./binkley.cfg"},
      {InstallCommand::Xenia, "XENIA", "/x/", "/x/xenia.cfg"},
      {InstallCommand::TMail, "T-MAIL", "", "./T-MAIL.CTL"},
      {InstallCommand::Install, "TAVRIX", "/srv/fido", "/srv/fido"},
      {InstallCommand::Install, "TAVRIX", nullptr, kDefaultInstallDir},
      {InstallCommand::Install, "TAVRIX", "", kDefaultInstallDir},
  };
  // TAVRIX is saved because the install cases unset it; it is restored only when it was set to a
  // non-empty value.
  const std::string savedTavrix = platform::GetEnvironmentVariable("TAVRIX");
  for (const auto& c : cases) {
    if (c.value)
      platform::SetEnvironmentVariable(c.variable, c.value);
    else
      platform::UnsetEnvironmentVariable(c.variable);
    const InstallCommandRow* row = FindInstallCommand(c.command);
    ASSERT_NE(row, nullptr) << c.command;
    EXPECT_EQ(DefaultInput(*row), c.expected) << c.command << " " << (c.value ? c.value : "unset");
    // Unsetting after each case keeps a value from leaking into the next case that uses the same
    // variable.
    platform::UnsetEnvironmentVariable(c.variable);
  }
  if (!savedTavrix.empty()) platform::SetEnvironmentVariable("TAVRIX", savedTavrix);
}

TEST(FindInstallCommand, EveryMenuCommandHasItsRowAndOthersNone) {
  const uint16_t menu[] = {10001, 10002, 10003, 10004, 10005, 10006, 10007, 10011, 10012,
                           10013, 10014, 10015, 10016, 10021, 10031, 10032, 10033, 10034};
  for (uint16_t command : menu) {
    const InstallCommandRow* row = FindInstallCommand(command);
    ASSERT_NE(row, nullptr) << command;
    EXPECT_EQ(row->Command, command);
  }
  // 10008 is a gap inside the range, 10045 is Last but has no row, and 10000 and 10046 lie outside
  // the range.
  for (uint16_t command : {10000, 10008, 10045, 10046}) EXPECT_EQ(FindInstallCommand(command), nullptr);
  // Install, file rows and directory rows each carry a different Limit: 255, 250 and 128.
  EXPECT_EQ(FindInstallCommand(InstallCommand::Install)->Limit, 255);
  EXPECT_EQ(FindInstallCommand(InstallCommand::TMail)->Limit, 250);
  EXPECT_EQ(FindInstallCommand(InstallCommand::Frontdoor)->Limit, 128);
}

}  // namespace
