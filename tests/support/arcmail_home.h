#pragma once
// A node for runs of `txr2` around ARCmail: its own home under a scratch
// root with inbound, temporary inbound, local inbound, outbound and
// temporary outbound, a netmail folder and one link, the packer table taken
// from the Debian archivers.
#include <string>

#include "tests/support/program_home.h"

namespace arcmail_home {

using program_home::Files;
using program_home::ReadText;
using program_home::Shell;
using program_home::WriteText;
namespace fs = std::filesystem;

class ArcmailHome : public program_home::ProgramHome {
 protected:
  ArcmailHome() : ProgramHome("txrarc") {}

  void SetUp() override {
    ProgramHome::SetUp();
    for (const char* d : {"work", "netmail", "in", "tmpin", "local", "out", "tmpout"})
      fs::create_directories(home_ / d);
    Configure("", "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npacker=Z\n");
  }

  std::string Dir(const char* name) const { return (home_ / name).string() + "/"; }

  // tavrix.ini with the directories, more sections behind; the link store.
  void Configure(const std::string& more, const std::string& links) {
    WriteText(home_ / "txrlink.ini", links);
    WriteText(home_ / "tavrix.ini",
              "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + Dir("work") + "\nInBound=" +
                  Dir("in") + "\nTmpInbound=" + Dir("tmpin") + "\nLocalInbound=" + Dir("local") +
                  "\nOutBound=" + Dir("out") + "\nTmpOutBound=" + Dir("tmpout") +
                  "\n[TXRLIMITS]\nMinDiskSpace=0\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" +
                  Dir("netmail") + "\n" + more);
  }
};

}  // namespace arcmail_home
