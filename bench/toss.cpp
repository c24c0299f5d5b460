// The toss, forwarding and scan of the built txr2 against crashmail on the
// same generated data, in alternating runs (best of 3): messages per second,
// the ratio, user and system time and peak memory of each. Then txr2 alone:
// a toss of 10,000 echomails onto the dupe store, journal and index a toss
// of 1,000,000 echomails left against the same toss onto an empty store
// (cost and memory should not depend on the history), tosses of 100,000
// and 500,000 echomails into Squish and JAM (their rates' ratio shows
// whether the cost per message stays flat), 4,000 and 8,000 netmails into
// the *.MSG folder, valgrind's instruction count per message of a
// 10,000-message toss, and those of the toss, of the toss with forwarding
// and of the SCAN of txr2 and of crashmail, the SCAN in one area and in 50,
// and how often those scans flush to the disk.
//
// Usage: bench_toss [row ...]
//   rows: dupes nodupes forward forward10 scan scan50 history squish jam msg
//         callgrind forwardcallgrind scancallgrind scanflushes
// txr2 is taken from the directory of this program.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/toss_homes.h"
#include "platform/scratch_dir_for_tests.h"

namespace {

using namespace toss_bench;

constexpr int kRepeats = 3;
constexpr int kLocalMessages = 10000;
constexpr int kCallgrindMessages = 10000;
constexpr int kForwardMessages = 10000;
constexpr int kHistoryMessages = 10000;
constexpr int kHistoryTossed = 1000000;
// SCAN of kLocalMessages in one *.MSG area, and spread over kAreas of them.
const Work kScanWork{'N', true, false, true};
const Work kScanAreasWork{'N', true, false, true, 0, kAreas};
// A toss forwarding to kDownlinks.
const Work kForwardWork{'J', true, true};

struct Bench {
  fs::path built;    // where txr2 and its libraries are
  fs::path scratch;  // generated data and run homes
  int runs = 0;      // numbers the run homes

  fs::path NextHome(const char* who) { return scratch / (who + std::to_string(++runs)); }
};

// What a run starts from: inbound packets, or a *.MSG folder of local
// messages; for txr2 maybe a dupe store.
struct Input {
  fs::path packets{};    // copied into the inbound
  fs::path scanArea{};   // holds area0, the folder SCAN reads
  std::vector<fs::path> dupeFiles{};  // the dupe store and its journal, copied into the home
};

void Place(const Input& in, const fs::path& home, const char* areaDir) {
  if (!in.packets.empty()) CopyFiles(in.packets, home / "in");
  if (!in.scanArea.empty()) CopyFiles(in.scanArea, home / areaDir);
}

// The links of a forwarding or scanning row without packer get plain
// packets, as crashmail's do; txr2 reports those as waiting for a packer and
// ends with the exit bit of mail left waiting (8), which is no failure here.
bool OnlyPacketsWaiting(const Work& w, const Timing& t, const fs::path& home) {
  constexpr int kLeftWaiting = 8;
  if ((!w.forward && !w.scan) || t.exitCode < 0 || (t.exitCode & ~kLeftWaiting) >= kLeftWaiting) return false;
  std::string console;
  platform::ReadWholeFile((home / "console.txt").string(), console);
  return console.find(" ohne Packer: ") != std::string::npos;
}

Timing RunTxr2(Bench& b, const Work& w, const Input& in, std::string* keep = nullptr,
               const std::vector<std::string>& prefix = {}) {
  const fs::path home = b.NextHome("txr2-");
  MakeTxr2Home(home, b.built, w);
  const std::string txr2 = (home / "bin" / "txr2").string();
  // The first run of a home compiles its stores: not timed.
  Timed({txr2, "HELP"}, home);
  Place(in, home, "areas");
  for (const fs::path& f : in.dupeFiles) fs::copy_file(f, home / f.filename());
  // The setup's own writes reach the disk before the clock starts: else the
  // first sync of the run pays for flushing them.
  ::sync();
  std::vector<std::string> words = prefix;
  words.push_back(txr2);
  words.push_back(w.scan ? "SCAN" : "TOSS");
  // A toss packs its bundles itself; a scan is followed by ZIP for that.
  if (w.scan) words.push_back("ZIP");
  Timing t = Timed(words, home);
  const bool done = w.scan ? CountFiles(home / "out") > 0 : CountFiles(home / "in") == 0;
  t.ok = Reported((t.ok || OnlyPacketsWaiting(w, t, home)) && done, "txr2", home);
  if (keep) *keep = home.string();
  else fs::remove_all(home);
  return t;
}

Timing RunCrashmail(Bench& b, const Work& w, const Input& in, const std::vector<std::string>& prefix = {}) {
  const fs::path home = b.NextHome("crashmail-");
  MakeCrashmailHome(home, w);
  Place(in, home, "areas");
  ::sync();
  std::vector<std::string> words = prefix;
  words.insert(words.end(), {kCrashmail, "SETTINGS", (home / "prefs").string(), w.scan ? "SCAN" : "TOSS"});
  Timing t = Timed(words, home);
  const bool done = w.scan ? CountFiles(home / "out") + CountFiles(home / "pkt") > 0
                           : CountFiles(home / "in") == 0;
  t.ok = Reported(t.ok && done, "crashmail", home);
  fs::remove_all(home);
  return t;
}

std::string Figures(int messages, const Timing& t) {
  char line[160];
  std::snprintf(line, sizeof line, "%7.0f msg/s (%6.2f s, user %5.2f s, sys %5.2f s, peak %6lld KB)%s",
                messages / t.seconds, t.seconds, t.user, t.system, static_cast<long long>(t.peakKilobytes),
                t.ok ? "" : " FAILED");
  return line;
}

const Timing& Best(const Timing& a, const Timing& b) { return b.ok && (!a.ok || b.seconds < a.seconds) ? b : a; }

// One row of txr2 against crashmail.
void Compare(Bench& b, const char* title, int messages, const Work& w, const Input& in) {
  const bool peer = platform::PathExists(kCrashmail);
  Timing ours, theirs;
  for (int i = 0; i < kRepeats; ++i) {
    const Timing t = RunTxr2(b, w, in);
    ours = i == 0 ? t : Best(ours, t);
    if (!peer) continue;
    const Timing c = RunCrashmail(b, w, in);
    theirs = i == 0 ? c : Best(theirs, c);
  }
  std::printf("%s\n  txr2      %s\n", title, Figures(messages, ours).c_str());
  if (!peer) {
    std::printf("  crashmail not installed: no comparison\n");
    return;
  }
  std::printf("  crashmail %s\n  ratio %.2f, of user + sys %.2f\n", Figures(messages, theirs).c_str(),
              theirs.seconds / ours.seconds, (theirs.user + theirs.system) / (ours.user + ours.system));
}

// Packets of `count` echomails or netmails, written on first use.
fs::path Packets(Bench& b, const std::string& kind, int count) {
  const fs::path dir = b.scratch / (kind + "-" + std::to_string(count));
  WritePackets(dir, count, kind == "netmail" ? Netmail : Echomail);
  return dir;
}

// txr2 alone at two sizes; the ratio of the rates shows how the cost per
// message changes with the size of the bases.
void Sizes(Bench& b, const char* title, const Work& w, const std::string& kind, int small, int large) {
  // Alternating runs, best of each: one run of the large toss alone writes
  // enough that whatever else the disk does meanwhile swings its rate.
  const Input smallInput{Packets(b, kind, small), {}}, largeInput{Packets(b, kind, large), {}};
  Timing s, l;
  for (int i = 0; i < kRepeats; ++i) {
    const Timing ts = RunTxr2(b, w, smallInput);
    s = i == 0 ? ts : Best(s, ts);
    const Timing tl = RunTxr2(b, w, largeInput);
    l = i == 0 ? tl : Best(l, tl);
  }
  std::printf("%s\n  %7d   %s\n  %7d   %s\n  rate at %d / rate at %d: %.2f\n", title, small,
              Figures(small, s).c_str(), large, Figures(large, l).c_str(), large, small,
              (large / l.seconds) / (small / s.seconds));
}

// The n-th message of the history: a short echomail whose key no bench
// message has, spread over the bench areas.
packet_maker::Message HistoryEchomail(int n) {
  packet_maker::Message m;
  m.area = Tag(n % kAreas);
  m.orig = kHub;
  m.dest = kUs;
  m.from = "Sender " + std::to_string(n % 500);
  m.subject = "History " + std::to_string(n);
  m.msgid = "2:240/5 " + std::to_string(40000000 + n);
  m.body = "History message " + std::to_string(n) + ".\r---";
  m.seenby = {"240/1 5 7 250/1"};
  m.path = {"240/5"};
  return m;
}

// The dupe store, its journal and its index as a real toss of `count`
// echomails leaves them, tossed once and kept beside the bench for its
// later runs (the toss takes a while); dated the day it was tossed, so
// none ages out within the default limit.
std::vector<fs::path> DupeHistory(Bench& b, int count) {
  const fs::path cache = b.built.parent_path() / "bench-cache" / ("history-" + std::to_string(count));
  const std::vector<fs::path> files{cache / "txrdupe.txr", cache / "txrdupe.txj", cache / "txrdupe.txi"};
  if (!fs::exists(cache / "done")) {
    std::printf("(tossing %d echomails once for the history, kept in %s)\n", count, cache.c_str());
    const fs::path packets = b.scratch / "history-packets";
    WritePackets(packets, count, HistoryEchomail);
    std::string home;
    const Timing t = RunTxr2(b, Work{}, {packets, {}, {}}, &home);
    fs::remove_all(packets);
    if (!t.ok) return {};
    fs::remove_all(cache);
    fs::create_directories(cache);
    for (const fs::path& f : files)
      if (fs::exists(fs::path(home) / f.filename())) fs::copy_file(fs::path(home) / f.filename(), f);
    fs::remove_all(home);
    platform::WriteWholeFile((cache / "done").string(), "");
  }
  std::vector<fs::path> kept;
  for (const fs::path& f : files)
    if (fs::exists(f)) kept.push_back(f);
  return kept;
}

// The same toss onto an empty dupe store and onto a large history, in
// alternating runs (best of 3): time and peak memory should not grow with
// the history.
void History(Bench& b) {
  const fs::path packets = Packets(b, "echo", kHistoryMessages);
  const Input empty{packets, {}, {}};
  const Input full{packets, {}, DupeHistory(b, kHistoryTossed)};
  if (full.dupeFiles.empty()) {
    std::printf("history: the toss that builds it FAILED\n");
    return;
  }
  Timing e, h;
  for (int i = 0; i < kRepeats; ++i) {
    const Timing te = RunTxr2(b, Work{}, empty);
    e = i == 0 ? te : Best(e, te);
    const Timing th = RunTxr2(b, Work{}, full);
    h = i == 0 ? th : Best(h, th);
  }
  std::printf("toss of %d into JAM with the dupe check, txr2, onto an empty store and onto the store a toss of %d left\n"
              "  empty     %s\n  history   %s\n  time history / empty: %.2f, peak memory: %.2f\n",
              kHistoryMessages, kHistoryTossed, Figures(kHistoryMessages, e).c_str(),
              Figures(kHistoryMessages, h).c_str(), h.seconds / e.seconds,
              static_cast<double>(h.peakKilobytes) / static_cast<double>(e.peakKilobytes));
}

// valgrind's instruction count of a run (`run` with valgrind's words before
// the program); -1 when it failed. Its profile stays beside the bench as
// callgrind-<name>.out, for callgrind_annotate.
long long Instructions(Bench& b, const std::string& name,
                       const std::function<Timing(const std::vector<std::string>&)>& run) {
  const fs::path out = b.built.parent_path() / "bench-cache" / ("callgrind-" + name + ".out");
  fs::create_directories(out.parent_path());
  const Timing t = run({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out.string()});
  std::ifstream file(out);
  std::string line;
  long long instructions = -1;
  while (std::getline(file, line))
    if (line.rfind("summary: ", 0) == 0) instructions = std::atoll(line.c_str() + 9);
  return t.ok ? instructions : -1;
}

long long TossInstructions(Bench& b, const Input& in, const std::string& name) {
  return Instructions(b, name, [&](const std::vector<std::string>& prefix) {
    return RunTxr2(b, Work{}, in, nullptr, prefix);
  });
}

// The *.MSG folders of a scan row, kLocalMessages spread over them,
// written on first use.
Input ScanInput(Bench& b, const Work& w) {
  const fs::path areas = b.scratch / ("scan-areas-" + std::to_string(w.scanAreas));
  for (int a = 0; a < w.scanAreas; ++a) {
    const fs::path folder = areas / ("area" + std::to_string(a));
    const int count = kLocalMessages / w.scanAreas + (a < kLocalMessages % w.scanAreas ? 1 : 0);
    if (!fs::exists(folder) && !WriteLocalMessages(folder, count)) {
      std::fprintf(stderr, "cannot write the local messages in %s\n", folder.c_str());
      std::exit(1);
    }
  }
  return {{}, areas};
}

std::string PerMessage(long long instructions, int messages) {
  return instructions > 0 ? std::to_string(instructions / messages) : std::string("FAILED");
}

// Per message, the toss onto an empty store and onto the history.
void Callgrind(Bench& b) {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
    std::printf("callgrind: valgrind not installed\n");
    return;
  }
  const fs::path packets = Packets(b, "echo", kCallgrindMessages);
  const long long empty = TossInstructions(b, {packets, {}, {}}, "empty");
  const std::vector<fs::path> history = DupeHistory(b, kHistoryTossed);
  const long long full = history.empty() ? -1 : TossInstructions(b, {packets, {}, history}, "history");
  std::printf("callgrind, toss of %d echomails into JAM with the dupe check\n"
              "  txr2      %s instructions per message\n"
              "  onto the store a toss of %d left: %s per message, history / empty: %.2f\n",
              kCallgrindMessages, PerMessage(empty, kCallgrindMessages).c_str(), kHistoryTossed,
              PerMessage(full, kCallgrindMessages).c_str(), static_cast<double>(full) / static_cast<double>(empty));
  if (!platform::PathExists(kCrashmail)) {
    std::printf("  crashmail not installed: no comparison\n");
    return;
  }
  const long long theirs = Instructions(b, "toss-crashmail", [&](const std::vector<std::string>& prefix) {
    return RunCrashmail(b, Work{}, {packets, {}, {}}, prefix);
  });
  std::printf("  crashmail %s instructions per message\n  crashmail / txr2: %.2f\n",
              PerMessage(theirs, kCallgrindMessages).c_str(), static_cast<double>(theirs) / static_cast<double>(empty));
}

// Per message, a row's run of txr2 and of crashmail (the programs
// themselves, without the archiver they start).
void CompareInstructions(Bench& b, const char* title, const std::string& name, int messages, const Work& w,
                         const Input& in) {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
    std::printf("%s: valgrind not installed\n", name.c_str());
    return;
  }
  const long long ours = Instructions(b, name, [&](const std::vector<std::string>& prefix) {
    return RunTxr2(b, w, in, nullptr, prefix);
  });
  std::printf("callgrind, %s\n  txr2      %s instructions per message\n", title,
              PerMessage(ours, messages).c_str());
  if (!platform::PathExists(kCrashmail)) {
    std::printf("  crashmail not installed: no comparison\n");
    return;
  }
  const long long theirs = Instructions(b, name + "-crashmail", [&](const std::vector<std::string>& prefix) {
    return RunCrashmail(b, w, in, prefix);
  });
  std::printf("  crashmail %s instructions per message\n  crashmail / txr2: %.2f\n",
              PerMessage(theirs, messages).c_str(), static_cast<double>(theirs) / static_cast<double>(ours));
}

void ScanCallgrind(Bench& b, const char* title, const Work& w) {
  CompareInstructions(b, title, "scan-" + std::to_string(w.scanAreas), kLocalMessages, w, ScanInput(b, w));
}

// The calls that flush files to the disk in a run (strace's count of
// fsync, fdatasync, syncfs and sync, in every thread and child); -1 when
// the run failed.
long long Flushes(Bench& b, const std::string& name, const std::function<Timing(const std::vector<std::string>&)>& run) {
  const fs::path out = b.scratch / ("strace-" + name + ".txt");
  const Timing t = run({"strace", "-f", "-c", "-o", out.string(), "-e", "trace=fsync,fdatasync,syncfs,sync"});
  std::ifstream file(out);
  std::string line;
  long long calls = 0;
  // The last line: "100.00 seconds usecs/call calls [errors] total".
  while (std::getline(file, line)) {
    if (line.find("total") == std::string::npos) continue;
    double percent = 0, seconds = 0;
    long long perCall = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %lld %lld", &percent, &seconds, &perCall, &calls) != 4) calls = 0;
  }
  return t.ok ? calls : -1;
}

// How often the scan of txr2 and of crashmail flush to the disk.
void ScanFlushes(Bench& b, const char* title, const Work& w) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    std::printf("scanflushes: strace not installed\n");
    return;
  }
  const Input scan = ScanInput(b, w);
  const std::string name = "scan-" + std::to_string(w.scanAreas);
  const long long ours = Flushes(b, name, [&](const std::vector<std::string>& prefix) {
    return RunTxr2(b, w, scan, nullptr, prefix);
  });
  std::printf("flushes (fsync, fdatasync, syncfs, sync), %s\n  txr2      %lld\n", title, ours);
  if (!platform::PathExists(kCrashmail)) return;
  const long long theirs = Flushes(b, name + "-crashmail", [&](const std::vector<std::string>& prefix) {
    return RunCrashmail(b, w, scan, prefix);
  });
  std::printf("  crashmail %lld\n", theirs);
}

}  // namespace

int main(int argc, char** argv) {
  // Rows show as they are done, also when the output goes to a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Bench b;
  b.built = fs::path(platform::ExecutablePath()).parent_path();
  if (!fs::exists(b.built / "txr2")) {
    std::fprintf(stderr, "no txr2 beside %s\n", b.built.c_str());
    return 1;
  }
  std::set<std::string> rows(argv + 1, argv + argc);
  auto want = [&](const char* row) { return rows.empty() || rows.count(row) > 0; };
  platform::ScratchDirForTests dir;
  b.scratch = dir.Path();
  std::printf("echomails of about 1 KB over %d areas, %d%% duplicates, %d per packet; best of %d\n\n", kAreas,
              100 / kDupeEvery, kPerPacket, kRepeats);

  const int k100 = 100000, k500 = 500000;
  const Input echo{b.scratch / ("echo-" + std::to_string(k100)), {}};
  if (want("dupes") || want("nodupes") || want("forward")) Packets(b, "echo", k100);
  if (want("dupes")) Compare(b, "toss into JAM, dupe check on, 100,000", k100, Work{}, echo);
  if (want("nodupes")) Compare(b, "toss into JAM, dupe check off on both, 100,000", k100, Work{'J', false}, echo);
  if (want("forward"))
    Compare(b, "toss with forwarding to 2 links (one ZIP), 100,000", k100, kForwardWork, echo);
  if (want("forward10"))
    Compare(b, "toss with forwarding to 10 links without packer, 10,000", kForwardMessages,
            Work{'J', true, true, false, 10}, {Packets(b, "echo", kForwardMessages), {}, {}});
  const char* const scanTitle = "SCAN of 10,000 local messages to 2 links (one ZIP)";
  const char* const scanAreasTitle = "SCAN of 10,000 local messages in 50 areas to 2 links (one ZIP)";
  if (want("scan")) Compare(b, scanTitle, kLocalMessages, kScanWork, ScanInput(b, kScanWork));
  if (want("scan50")) Compare(b, scanAreasTitle, kLocalMessages, kScanAreasWork, ScanInput(b, kScanAreasWork));
  if (want("history")) History(b);
  if (want("squish")) Sizes(b, "toss into Squish, txr2", Work{'S'}, "echo", k100, k500);
  if (want("jam")) Sizes(b, "toss into JAM, txr2", Work{}, "echo", k100, k500);
  if (want("msg")) Sizes(b, "netmails into the *.MSG folder, txr2", Work{}, "netmail", 4000, 8000);
  if (want("callgrind")) Callgrind(b);
  if (want("forwardcallgrind"))
    CompareInstructions(b, "toss of 10,000 echomails with forwarding to 2 links (one ZIP)", "forward",
                        kCallgrindMessages, kForwardWork, {Packets(b, "echo", kCallgrindMessages), {}, {}});
  if (want("scancallgrind")) {
    ScanCallgrind(b, scanTitle, kScanWork);
    ScanCallgrind(b, scanAreasTitle, kScanAreasWork);
  }
  if (want("scanflushes")) {
    ScanFlushes(b, scanTitle, kScanWork);
    ScanFlushes(b, scanAreasTitle, kScanAreasWork);
  }
  return 0;
}
