#pragma once
// The home of the configuration program's tests: tavrix.ini with the own
// addresses given and a *.MSG netmail folder, in a directory of its own.
#include <filesystem>
#include <string>

#include "shared/config/scratch_home_for_tests.h"
#include "shared/msgbase/msgbase_factory.h"

class CfgTestHome : public ScratchHomeTest {
 protected:
  // akaLines: the keys of section TXRAKA; more: further sections.
  void WriteConfig(const std::string& akaLines = "MainAka=2:240/100\n", const std::string& more = "") {
    std::filesystem::create_directories(root_ / "netmail");
    Write("tavrix.ini", "[TXRAKA]\n" + akaLines + "\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" + home_ +
                            "netmail/\n" + more);
  }
  void SetUp() override {
    ScratchHomeTest::SetUp();
    WriteConfig();
  }
  // Messages in the netmail folder; -1 when it cannot be opened.
  int NetmailCount() {
    auto base = OpenMsgBase(MsgBaseType::FidoMsg, home_ + "netmail/", 0);
    const int n = base ? base->MsgCount() : -1;
    if (base) CloseMsgBase(base);
    return n;
  }
};
