#pragma once
// A home for tests of the configuration program's windows: tavrix.ini with
// one own address and a *.MSG netmail folder, one link and one JAM area,
// and the program on the in-memory screen driven by scripted events.
#include <filesystem>
#include <string>

#include "programs/configurator/config_app.h"
#include "shared/config/scratch_home_for_tests.h"
#include "ui/app_for_tests.h"

class ConfigAppTestHome : public ScratchHomeTest {
 protected:
  void SetUp() override {
    ScratchHomeTest::SetUp();
    std::filesystem::create_directories(root_ / "netmail");
    Write("tavrix.ini", MainIni(""));
    Write("txrlink.ini", "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\n");
    Write("txrarea.ini", "[FIDO.GER]\nNr=3\nPath=" + home_ + "fidoger\nBasetyp=J\nTyp=E\nMainaka=2:240/100\n");
  }
  // tavrix.ini with more sections in front of the netmail folder.
  std::string MainIni(const std::string& more) const {
    return "[TXRAKA]\nMainAka=2:240/100\n" + more + "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + home_ + "netmail/\n";
  }
};

using App = ui::TOnScreen<TConfigApp>;
