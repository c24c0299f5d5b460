// Tossing with forwarding: 5,000 echomails of one area arrive from one link
// and go on to two more links, packed as ZIP ARCmail. `txr2 TOSS` and
// crashmail do the same work on the same packets in this run; the figures
// are messages per second of the whole run (unpack, toss, forward, pack).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/environment.h"
#include "platform/scratch_dir_for_tests.h"
#include "shared/config/arcmail_name.h"
#include "tests/support/packet_maker.h"

namespace fs = std::filesystem;

namespace {

// Ten packets of 500 give the 5,000 messages that main divides both times by.
constexpr int kPackets = 10;
constexpr int kPerPacket = 500;
// Our address 2:240/100 and the sender 2:240/1 match the AKA and the first of the three links
// written into both the txr2 and the crashmail configuration.
const TNodeAddr kOurs{2, 240, 100, 0};
const TNodeAddr kSender{2, 240, 1, 0};

// Creates the parent folders first, so callers can write into folders that do not exist yet;
// binary mode writes the text unchanged.
void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The inbound packets from 2:240/1, written into dir.
void WritePackets(const fs::path& dir) {
  // Messages are numbered across packets so every MSGID differs: packet 3, message 7 is n = 1,507
  // with MSGID 2:240/1 10001507, while the sender name repeats every 500.
  for (int p = 0; p < kPackets; ++p) {
    std::vector<packet_maker::Message> msgs;
    for (int i = 0; i < kPerPacket; ++i) {
      int n = p * kPerPacket + i;
      packet_maker::Message m;
      m.area = "BENCH";
      m.orig = kSender;
      m.dest = kOurs;
      m.from = "Sender " + std::to_string(n % 500);
      m.subject = "Benchmark message " + std::to_string(n);
      m.msgid = "2:240/1 " + std::to_string(10000000 + n);
      m.seenby = {"240/1"};
      m.path = {"240/1"};
      m.body.clear();
      for (int line = 0; line < 14; ++line)
        m.body += "Line " + std::to_string(line) + " of a benchmark message, some text to fill it up.\r";
      msgs.push_back(m);
    }
    char name[16];
    // Names run from 000B0000.pkt to 000B0009.pkt, 12 characters plus the terminator within the
    // 16-byte buffer.
    std::snprintf(name, sizeof name, "%08X.pkt", 0xB0000 + p);
    packet_maker::WritePacket((dir / name).string(), packet_maker::MakePacket(kSender, kOurs, "", msgs));
  }
}

// Returns the command's exit status, or 128 when the shell did not exit normally, such as when a
// signal ended it.
int Run(const std::string& cmd) {
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128;
}

// Counts regular files at any depth below dir whose file name passes match; the iterator throws if
// dir does not exist.
size_t CountFiles(const fs::path& dir, bool (*match)(const std::string&)) {
  size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && match(e.path().filename().string())) ++n;
  return n;
}

bool IsBundle(const std::string& name) { return IsArcmailName(name); }
// Only the suffixes .pkt and .PKT count, and the name must be longer than those four characters.
bool IsPacket(const std::string& name) { return name.size() > 4 && (name.substr(name.size() - 4) == ".pkt" || name.substr(name.size() - 4) == ".PKT"); }

// Sets up a txr2 home under root/txr with one JAM echo area linked to three nodes, puts the
// packets into its inbound and returns the seconds of one TOSS, with its console output discarded.
double TimeTxr2(const fs::path& root, const fs::path& built) {
  // txr2 finds its language file beside itself.
  fs::path bin = root / "bin";
  fs::create_directories(bin);
  fs::copy_file(built / "txr2", bin / "txr2");
  fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg", bin / "txrlng.cfg");
  // Each command changes into root, finds the shared libraries in the build folder and turns off
  // AddressSanitizer's leak check; the caller appends the command word.
  const std::string run = "cd '" + root.string() + "' && LD_LIBRARY_PATH='" + built.string() +
                          "' ASAN_OPTIONS=detect_leaks=0 '" + (bin / "txr2").string() + "' ";
  fs::path home = root / "txr";
  for (const char* d : {"work", "netmail", "in", "tmpin", "out", "tmpout", "msg"})
    fs::create_directories(home / d);
  // Each path ends with a slash and a newline, which ends its ini line, the last line of the file
  // included.
  auto dir = [&](const char* d) { return (home / d).string() + "/\n"; };
  WriteText(home / "tavrix.ini",
            "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + dir("work") + "InBound=" +
                dir("in") + "TmpInbound=" + dir("tmpin") + "OutBound=" + dir("out") +
                "TmpOutBound=" + dir("tmpout") + "[MAILER]\nMailer=BINKLEY\n"
                "[TXRLIMITS]\nMinDiskSpace=0\nMaxFilesOpen=40\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" + dir("netmail"));
  std::string links, connected;
  // Every link packs with Z, and all three are listed for BENCH, matching Linkcount=3.
  for (int node : {1, 2, 3}) {
    links += "[2:240/" + std::to_string(node) + "]\nsysop=Link\nuseaka=2:240/100\npacker=Z\n";
    connected += "Link=2:240/" + std::to_string(node) + "\n";
  }
  WriteText(home / "txrlink.ini", links);
  WriteText(home / "txrarea.ini", "[BENCH]\nNr=1\nPath=" + (home / "msg" / "bench").string() +
                                      "\nBasetyp=J\nTyp=E\nMainaka=2:240/100\nLinkcount=3\n" + connected);
  WritePackets(home / "in");
  // The first run compiles the stores and the language file; it is not timed.
  setenv("TAVRIX", home.c_str(), 1);
  Run(run + "HELP >/dev/null 2>&1");
  auto start = std::chrono::steady_clock::now();
  // Only this TOSS is inside the timing; the file counts printed after it are not.
  int rc = Run(run + "TOSS >/dev/null 2>&1");
  double seconds = SecondsSince(start);
  std::printf("  txr2: exit %d, %zu bundles, %zu packets left in the inbound\n", rc,
              CountFiles(home / "out", IsBundle), CountFiles(home / "in", IsPacket));
  return seconds;
}

// Gives crashmail the same packets, three ZIP nodes and a JAM area BENCH exported to all of them,
// and times one TOSS started from its tmp folder; unlike txr2 there is no untimed first run, and
// bundles are counted in pkt.
double TimeCrashmail(const fs::path& root) {
  fs::path c = root / "crash";
  for (const char* d : {"in", "out", "tmp", "pkt", "msg", "netmail", "bad"}) fs::create_directories(c / d);
  auto p = [&](const char* d) { return "\"" + (c / d).string() + "\""; };
  WriteText(c / "crashmail.prefs",
            "SYSOP \"Bench\"\nLOGFILE " + p("cm.log") + "\nLOGLEVEL 1\nDUPEFILE " + p("dupes") +
                " 10000\nDUPEMODE BAD\nINBOUND " + p("in") + "\nOUTBOUND " + p("out") +
                "\nTEMPDIR " + p("tmp") + "\nCREATEPKTDIR " + p("tmp") + "\nPACKETDIR " + p("pkt") +
                "\nPACKER \"ZIP\" \"/usr/bin/zip -j -q %a %f\" \"/usr/bin/unzip -j -qq %a\" \"PK\"\n"
                "AKA 2:240/100\nDOMAIN \"FidoNet\"\n"
                "NODE 2:240/1 \"ZIP\" \"\"\nNODE 2:240/2 \"ZIP\" \"\"\nNODE 2:240/3 \"ZIP\" \"\"\n"
                "NETMAIL \"NETMAIL\" 2:240/100 MSG " + p("netmail") + "\n"
                "AREA \"BAD\" 2:240/100 MSG " + p("bad") + "\n"
                "AREA \"BENCH\" 2:240/100 JAM \"" + (c / "msg" / "bench").string() +
                "\"\nEXPORT 2:240/1 2:240/2 2:240/3\n");
  WritePackets(c / "in");
  auto start = std::chrono::steady_clock::now();
  int rc = Run("cd '" + (c / "tmp").string() + "' && crashmail SETTINGS '" +
               (c / "crashmail.prefs").string() + "' TOSS >/dev/null 2>&1");
  double seconds = SecondsSince(start);
  std::printf("  crashmail: exit %d, %zu bundles, %zu packets left in the inbound\n", rc,
              CountFiles(c / "pkt", IsBundle), CountFiles(c / "in", IsPacket));
  return seconds;
}

}  // namespace

int main() {
  const fs::path bin = fs::path(platform::ExecutablePath()).parent_path();
  if (!fs::exists(bin / "txr2")) {
    std::fprintf(stderr, "txr2 not found beside %s\n", bin.c_str());
    return 1;
  }
  platform::ScratchDirForTests dir;
  const fs::path root = dir.Path();
  const int messages = kPackets * kPerPacket;
  std::printf("toss with forwarding to two links and ZIP ARCmail, %d messages of about 1 KB\n",
              messages);
  double ours = TimeTxr2(root, bin);
  // crashmail runs only when the shell finds it; otherwise theirs stays 0 and is never divided by.
  bool haveCrashmail = Run("command -v crashmail >/dev/null 2>&1") == 0;
  double theirs = haveCrashmail ? TimeCrashmail(root) : 0;
  // Rates are messages over seconds: 5,000 in 2.50 s prints 2000 messages/s.
  std::printf("  txr2 TOSS:      %8.0f messages/s (%.2f s)\n", messages / ours, ours);
  if (haveCrashmail)
    std::printf("  crashmail TOSS: %8.0f messages/s (%.2f s)\n", messages / theirs, theirs);
  else
    std::printf("  crashmail not installed\n");
  return 0;
}
