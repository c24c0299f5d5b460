// Tosses 100,000 echomails of about 1 KB over 50 areas, 5% of them
// duplicates, from a link's packets into JAM areas with the checksum dupe
// check, by running the built txr2; prints messages per second and the
// toss's peak memory. When crashmail is installed it tosses the same packets
// into JAM areas of its own in the same run, and the ratio is printed.
//
// Usage: bench_toss [path of txr2] [number of messages]
// Without a path, txr2 is taken from the directory of this program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/dir_listing.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/resource_usage.h"
#include "platform/scratch_dir_for_tests.h"
#include "tests/support/packet_maker.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAreas = 50;
// Small batches keep this program small: the peak memory Linux reports for
// a child it started includes this program's own size at the start.
constexpr int kPerPacket = 1000;
constexpr int kDupeEvery = 20;  // 5%

// Debian's crashmail by its full path: PATH may hold other programs of that name.
const char* const kCrashmail = "/usr/bin/crashmail";

const TNodeAddr kUs{2, 240, 100, 0};
const TNodeAddr kHub{2, 240, 5, 0};

std::string Tag(int area) { return "BENCH.AREA" + std::to_string(area); }

// The n-th message of the stream; every 20th repeats an earlier one of its area.
packet_maker::Message BenchMessage(int n) {
  const int source = n % kDupeEvery == kDupeEvery - 1 && n >= kAreas * 3 ? n - kAreas * 3 : n;
  packet_maker::Message m;
  m.area = Tag(source % kAreas);
  m.orig = kHub;
  m.dest = kUs;
  m.from = "Sender " + std::to_string(source % 500);
  m.to = "All";
  m.subject = "Benchmark message " + std::to_string(source);
  m.msgid = "2:240/5 " + std::to_string(10000000 + source);
  for (int line = 0; line < 14; ++line)
    m.body += "Line " + std::to_string(line) + " of a benchmark message, some text to fill it up.\r";
  m.body += "---";
  m.seenby = {"240/1 5 7 250/1"};
  m.path = {"240/5"};
  return m;
}

// Packets named as crashmail wants them: 8 hex digits and ".pkt".
void WritePackets(const std::string& dir, int messages) {
  std::vector<packet_maker::Message> batch;
  int packet = 0;
  for (int n = 0; n < messages; ++n) {
    batch.push_back(BenchMessage(n));
    if (static_cast<int>(batch.size()) == kPerPacket || n + 1 == messages) {
      char name[16];
      std::snprintf(name, sizeof name, "%08x.pkt", 0xbe000 + packet++);
      packet_maker::WritePacket(dir + "/" + name, packet_maker::MakePacket(kHub, kUs, "GEHEIM", batch));
      batch.clear();
    }
  }
}

void CopyPackets(const std::string& from, const std::string& to) {
  for (const platform::FileInfo& f : platform::ListDirectory(from + "/*.pkt"))
    fs::copy_file(from + "/" + f.name, to + "/" + f.name);
}

int CountFiles(const std::string& pattern) { return static_cast<int>(platform::ListDirectory(pattern).size()); }

void ShowFailure(const char* who, const std::string& console) {
  std::string text;
  platform::ReadWholeFile(console, text);
  if (text.size() > 2000) text.erase(0, text.size() - 2000);
  std::fprintf(stderr, "%s did not toss everything; the end of its output:\n%s\n", who, text.c_str());
}

struct TossRun {
  double seconds = 0;
  int64_t peakKilobytes = -1;
  bool ok = false;
};

TossRun Timed(const std::vector<std::string>& words, const std::string& dir, const std::string& output) {
  TossRun run;
  platform::RunOptions options;
  options.workingDirectory = dir;
  options.outputFile = output;
  const auto start = std::chrono::steady_clock::now();
  const platform::RunResult result = platform::RunProgram(words, options);
  run.seconds = SecondsSince(start);
  run.peakKilobytes = result.peakResidentKilobytes;
  run.ok = result.startError == 0 && result.signal == 0 && result.exitCode < 8;
  return run;
}

TossRun TossWithTxr2(const platform::ScratchDirForTests& dir, const std::string& txr2) {
  const std::string home = dir / "txr";
  for (const char* d : {"", "/bin", "/in", "/work", "/out", "/netmail", "/jam"})
    platform::MakeDirectory(home + d);
  // The program finds its language file and libraries beside it.
  const fs::path binDir = fs::path(txr2).parent_path();
  for (const platform::FileInfo& f : platform::ListDirectory(binDir.string() + "/*.so*"))
    fs::copy_file(binDir / f.name, home + "/bin/" + f.name);
  fs::copy_file(txr2, home + "/bin/txr2");
  fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg", home + "/bin/txrlng.cfg");

  platform::WriteWholeFile(home + "/txrzip.ini", "; no packers\n");
  platform::WriteWholeFile(home + "/txrlink.ini",
                           "[2:240/5]\nsysop=Hans Muster\nuseaka=2:240/100\npktpwd=GEHEIM\nCheckPktPWD=1\n");
  std::string areas;
  for (int a = 0; a < kAreas; ++a)
    areas.append("[").append(Tag(a)).append("]\nPath=").append(home + "/jam/area" + std::to_string(a))
        .append("\nBasetyp=J\nGroup=A\nTyp=E\nMainaka=2:240/100\nLinkcount=1\nLink=2:240/5\n\n");
  areas += "[DUPES]\nPath=" + home + "/jam/dupes\nBasetyp=J\nGroup=A\nTyp=D\n\n";
  platform::WriteWholeFile(home + "/txrarea.ini", areas);
  platform::WriteWholeFile(home + "/tavrix.ini",
                           "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + home + "/work/\nInBound=" +
                               home + "/in/\nOutBound=" + home + "/out/\n[TXRLIMITS]\nMinDiskSpace=0\n"
                               "DupeMaxSaveMsgs=200000\n[TXRFLAGS]\nCRCDupeCheck=1\n"
                               "[NETMAILFOLDER]\nBaseTyp=N\nPath=" + home + "/netmail/\n");
  CopyPackets(dir / "packets", home + "/in");
  platform::SetEnvironmentVariable("TAVRIX", home);
  platform::SetEnvironmentVariable("LD_LIBRARY_PATH", home + "/bin");
  TossRun run = Timed({home + "/bin/txr2", "TOSS"}, home, home + "/console.txt");
  run.ok = run.ok && CountFiles(home + "/in/*") == 0;
  if (!run.ok) ShowFailure("txr2", home + "/console.txt");
  return run;
}

TossRun TossWithCrashmail(const platform::ScratchDirForTests& dir) {
  const std::string top = dir / "crashmail";
  for (const char* d : {"", "/in", "/out", "/pkt", "/tmp", "/jam", "/netmail"}) platform::MakeDirectory(top + d);
  std::string prefs = "SYSOP \"Sysop\"\nAKA 2:240/100\nINBOUND \"" + top + "/in\"\nOUTBOUND \"" + top +
                      "/out\"\nPACKETDIR \"" + top + "/pkt\"\nTEMPDIR \"" + top + "/tmp\"\nLOGFILE \"" + top +
                      "/crashmail.log\"\nDUPEFILE \"" + top + "/dupes\" 200000\nDUPEMODE BAD\n"
                      "NODE 2:240/5 \"\" \"GEHEIM\"\n"
                      "NETMAIL \"NETMAIL\" 2:240/100 MSG \"" + top + "/netmail\"\n"
                      "AREA \"BAD\" 2:240/100 JAM \"" + top + "/jam/bad\"\n";
  for (int a = 0; a < kAreas; ++a)
    prefs.append("AREA \"").append(Tag(a)).append("\" 2:240/100 JAM \"")
        .append(top + "/jam/area" + std::to_string(a)).append("\"\nEXPORT 2:240/5\n");
  platform::WriteWholeFile(top + "/prefs", prefs);
  CopyPackets(dir / "packets", top + "/in");
  TossRun run = Timed({kCrashmail, "SETTINGS", top + "/prefs", "TOSS"}, top, top + "/console.txt");
  run.ok = run.ok && CountFiles(top + "/in/*") == 0;
  if (!run.ok) ShowFailure("crashmail", top + "/console.txt");
  return run;
}

// A peak no higher than this program's own says only "at most that much".
void Print(const char* who, int messages, const TossRun& run) {
  const bool bounded = run.peakKilobytes <= platform::PeakResidentKilobytes();
  std::printf("%-10s %.2f s, %.0f messages/s, peak memory %s%lld KB%s\n", who, run.seconds,
              messages / run.seconds, bounded ? "at most " : "", static_cast<long long>(run.peakKilobytes),
              run.ok ? "" : " (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string txr2 =
      argc > 1 ? argv[1] : (fs::path(platform::ExecutablePath()).parent_path() / "txr2").string();
  const int messages = argc > 2 ? std::atoi(argv[2]) : 100000;
  if (!platform::PathExists(txr2)) {
    std::fprintf(stderr, "no txr2 at %s (give its path as the first argument)\n", txr2.c_str());
    return 1;
  }
  platform::ScratchDirForTests dir;
  platform::MakeDirectory(dir / "packets");
  WritePackets(dir / "packets", messages);
  std::printf("toss of %d echomails (about 1 KB each, %d areas, %d%% duplicates) into JAM\n", messages,
              kAreas, 100 / kDupeEvery);

  const TossRun ours = TossWithTxr2(dir, txr2);
  Print("txr2", messages, ours);
  if (!platform::PathExists(kCrashmail)) {
    std::printf("crashmail not installed: no comparison\n");
    return ours.ok ? 0 : 1;
  }
  const TossRun theirs = TossWithCrashmail(dir);
  Print("crashmail", messages, theirs);
  std::printf("txr2 tosses %.2f times as fast as crashmail\n", theirs.seconds / ours.seconds);
  return ours.ok && theirs.ok ? 0 : 1;
}
