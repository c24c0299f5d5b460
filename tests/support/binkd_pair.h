#pragma once
// Two binkd instances carry one node's outbound to another over loopback:
// the receiving side listens, the sending side polls it once and ends when
// its queue is empty. Each side keeps its configuration, log and temporary
// inbound in a directory of its own; the ports are taken free at the call.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/free_port.h"
#include "tests/support/program_home.h"

namespace binkd_pair {

struct Side {
  std::filesystem::path dir;  // binkd.cfg, binkd.log, binktmp/
  std::string address;        // zone:net/node
  std::string outbound;       // the Binkley-style outbound of zone 2
  std::string inbound;
};

inline std::string Config(const Side& self, int selfPort, const Side& other, int otherPort) {
  return "address " + self.address + "@fidonet\nsysname test\nsysop test\nlocation test\n"
         "nodeinfo 115200,TCP,BINKP\ndomain fidonet " + self.outbound + " 2\n"
         "inbound " + self.inbound + "\ninbound-nonsecure " + self.inbound + "\n"
         "temp-inbound " + (self.dir / "binktmp").string() + "\n"
         "pid-file " + (self.dir / "binkd.pid").string() + "\nlog " + (self.dir / "binkd.log").string() +
         "\nloglevel 4\nconlog 0\nlisten 127.0.0.1:" + std::to_string(selfPort) + "\n"
         "iport " + std::to_string(selfPort) + "\noport " + std::to_string(otherPort) + "\n"
         "try 1\nhold 0\ncall-delay 1\nrescan-delay 1\n"
         "node " + other.address + "@fidonet 127.0.0.1:" + std::to_string(otherPort) + " -\n";
}

inline std::string Log(const Side& side) { return program_home::ReadText(side.dir / "binkd.log"); }

// Sends what `from`'s outbound holds for `to` into `to`'s inbound; the exit
// code of the poll, 0 when the session ran to its end.
inline int Carry(const Side& from, const Side& to) {
  using program_home::ReadText;
  using program_home::Shell;
  using program_home::WriteText;
  const int fromPort = FreePort(), toPort = FreePort();
  for (const Side* side : {&from, &to})
    for (const std::filesystem::path& dir : {side->dir / "binktmp", std::filesystem::path(side->inbound),
                                             std::filesystem::path(side->outbound)})
      std::filesystem::create_directories(dir);
  WriteText(from.dir / "binkd.cfg", Config(from, fromPort, to, toPort));
  WriteText(to.dir / "binkd.cfg", Config(to, toPort, from, fromPort));
  if (Shell("cd '" + to.dir.string() + "' && (setsid binkd -s '" + (to.dir / "binkd.cfg").string() +
            "' >/dev/null 2>&1 & echo $! > server.pid)") != 0)
    return -1;
  for (int i = 0; i < 50 && Log(to).find("BEGIN") == std::string::npos; ++i) usleep(100000);
  const int polled = Shell("cd '" + from.dir.string() + "' && timeout 60 binkd -p -P " + to.address +
                           " '" + (from.dir / "binkd.cfg").string() + "' >/dev/null 2>&1");
  const std::string pid = ReadText(to.dir / "server.pid");
  if (!pid.empty()) Shell("kill " + std::to_string(std::stoi(pid)));
  return polled;
}

}  // namespace binkd_pair
