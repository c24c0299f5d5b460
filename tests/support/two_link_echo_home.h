#pragma once
// TwoLinkEchoHome: a program home of a system at 2:240/100 (kUs) with no
// packers and two links, the hub 2:240/5 (kHub) and 2:240/6, which both get
// one JAM echo area; a bad area lies beside it. The home has the folders
// in, work, netmail and the one of the area bases; Configure writes
// tavrix.ini.
#include <string>
#include <utility>

#include "tests/support/program_home.h"

class TwoLinkEchoHome : public program_home::ProgramHome {
 protected:
  static constexpr TNodeAddr kUs{2, 240, 100, 0};
  static constexpr TNodeAddr kHub{2, 240, 5, 0};

  // prefix: as ProgramHome takes it; the area `tag` has its base `base` in
  // the folder `baseDir` of the home, the bad area its base "bad" there.
  TwoLinkEchoHome(std::string prefix, std::string tag, std::string baseDir, std::string base)
      : ProgramHome(std::move(prefix)), tag_(std::move(tag)), baseDir_(std::move(baseDir)), base_(std::move(base)) {}

  void SetUp() override {
    ProgramHome::SetUp();
    for (const std::string& d : {std::string("in"), std::string("work"), std::string("netmail"), baseDir_})
      program_home::fs::create_directories(home_ / d);
    program_home::WriteText(home_ / "txrzip.ini", "; no packers\n");
    program_home::WriteText(home_ / "txrlink.ini",
                            "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\n"
                            "[2:240/6]\nsysop=Eva Empfang\nuseaka=2:240/100\n");
    program_home::WriteText(home_ / "txrarea.ini",
                            "[" + tag_ + "]\nPath=" + Dir(baseDir_) + base_ + "\nBasetyp=J\nGroup=A\nTyp=E\n"
                            "Mainaka=2:240/100\nLinkcount=2\nLink=2:240/5\nLink=2:240/6\n\n"
                            "[BAD]\nPath=" + Dir(baseDir_) + "bad\nBasetyp=J\nGroup=A\nTyp=B\n");
  }

  // tavrix.ini with the outbound given, none when it is empty.
  void Configure(const std::string& outbound) {
    program_home::WriteText(home_ / "tavrix.ini",
                            "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" +
                                Dir("in") + (outbound.empty() ? "" : "\nOutBound=" + outbound) +
                                "\n[TXRLIMITS]\nMinDiskSpace=0\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" +
                                Dir("netmail") + "\n");
  }

  // The folder of the home, ending in '/'.
  std::string Dir(const std::string& name) const { return (home_ / name).string() + "/"; }

 private:
  std::string tag_, baseDir_, base_;
};
