#pragma once
// Two binkd instances carry one node's outbound to another over loopback:
// the receiving side listens, the sending side polls it once and ends when
// its queue is empty. Each side keeps its configuration, log and temporary
// inbound in a directory of its own; the ports are taken free at the call.
#include <signal.h>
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

// Starts a listening binkd on `dir`/binkd.cfg (its log in `dir`/binkd.log)
// and waits until it listens; false when it could not be started.
inline bool StartServer(const std::filesystem::path& dir) {
  if (program_home::Shell("cd '" + dir.string() + "' && (setsid binkd -s '" + (dir / "binkd.cfg").string() +
                          "' >/dev/null 2>&1 & echo $! > server.pid)") != 0)
    return false;
  for (int i = 0; i < 50 && program_home::ReadText(dir / "binkd.log").find("BEGIN") == std::string::npos; ++i)
    usleep(100000);
  return true;
}

// Ends the server StartServer began and waits until it is gone: it removes
// its pid file as it ends, so the caller may remove the directory only then.
inline void StopServer(const std::filesystem::path& dir) {
  const std::string pid = program_home::ReadText(dir / "server.pid");
  if (pid.empty()) return;
  const pid_t server = std::stoi(pid);
  kill(server, SIGTERM);
  // Gone once its process entry is gone or only a zombie waits for a reaper.
  const std::filesystem::path stat = "/proc/" + std::to_string(server) + "/stat";
  for (int i = 0; i < 100; ++i) {
    const std::string state = program_home::ReadText(stat);
    const size_t close = state.rfind(')');
    if (close == std::string::npos || state.compare(close + 1, 2, " Z") == 0) return;
    usleep(100000);
  }
}

// Sends what `from`'s outbound holds for `to` into `to`'s inbound; the exit
// code of the poll, 0 when the session ran to its end.
inline int Carry(const Side& from, const Side& to) {
  using program_home::Shell;
  using program_home::WriteText;
  const int fromPort = FreePort(), toPort = FreePort();
  for (const Side* side : {&from, &to})
    for (const std::filesystem::path& dir : {side->dir / "binktmp", std::filesystem::path(side->inbound),
                                             std::filesystem::path(side->outbound)})
      std::filesystem::create_directories(dir);
  WriteText(from.dir / "binkd.cfg", Config(from, fromPort, to, toPort));
  WriteText(to.dir / "binkd.cfg", Config(to, toPort, from, fromPort));
  if (!StartServer(to.dir)) return -1;
  const int polled = Shell("cd '" + from.dir.string() + "' && timeout 60 binkd -p -P " + to.address +
                           " '" + (from.dir / "binkd.cfg").string() + "' >/dev/null 2>&1");
  StopServer(to.dir);
  return polled;
}

}  // namespace binkd_pair
