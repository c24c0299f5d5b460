#pragma once
// What the toss benchmark needs around the programs it times: the generated
// packets and local messages, a txr2 home and a crashmail configuration for
// the same work, and a timed run of either with its user and system time and
// peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgbase_factory.h"
#include "tests/support/packet_maker.h"

namespace toss_bench {

namespace fs = std::filesystem;

constexpr int kAreas = 50;
constexpr int kPerPacket = 1000;
constexpr int kDupeEvery = 20;  // 5%

// Debian's crashmail by its full path: PATH may hold other programs of that name.
inline const char* const kCrashmail = "/usr/bin/crashmail";

inline const TNodeAddr kUs{2, 240, 100, 0};
inline const TNodeAddr kHub{2, 240, 5, 0};
// The links echomail is forwarded or scanned to: the first packs with ZIP,
// the second gets plain packets.
inline const std::vector<std::string> kDownlinks{"2:240/6", "2:240/7"};
// The first node number of the links of a row with only plain links.
constexpr int kFirstRawLink = 10;

inline std::string Tag(int area) { return "BENCH.AREA" + std::to_string(area); }

inline std::string Body() {
  std::string body;
  for (int line = 0; line < 14; ++line)
    body += "Line " + std::to_string(line) + " of a benchmark message, some text to fill it up.\r";
  return body + "---";
}

// The n-th echomail from the hub; every 20th repeats an earlier one of its area.
inline packet_maker::Message Echomail(int n) {
  const int source = n % kDupeEvery == kDupeEvery - 1 && n >= kAreas * 3 ? n - kAreas * 3 : n;
  packet_maker::Message m;
  m.area = Tag(source % kAreas);
  m.orig = kHub;
  m.dest = kUs;
  m.from = "Sender " + std::to_string(source % 500);
  m.subject = "Benchmark message " + std::to_string(source);
  m.msgid = "2:240/5 " + std::to_string(10000000 + source);
  m.body = Body();
  m.seenby = {"240/1 5 7 250/1"};
  m.path = {"240/5"};
  return m;
}

// The n-th netmail from the hub to our sysop.
inline packet_maker::Message Netmail(int n) {
  packet_maker::Message m;
  m.orig = kHub;
  m.dest = kUs;
  m.from = "Sender " + std::to_string(n % 500);
  m.to = "Sysop";
  m.subject = "Netmail " + std::to_string(n);
  m.msgid = "2:240/5 " + std::to_string(20000000 + n);
  m.body = Body();
  return m;
}

// Writes `count` messages into packets named as crashmail wants them (8 hex
// digits and ".pkt"), unless they are there from an earlier row.
inline void WritePackets(const fs::path& dir, int count, packet_maker::Message (*make)(int)) {
  if (fs::exists(dir)) return;
  fs::create_directories(dir);
  std::vector<packet_maker::Message> batch;
  int packet = 0;
  for (int n = 0; n < count; ++n) {
    batch.push_back(make(n));
    if (static_cast<int>(batch.size()) == kPerPacket || n + 1 == count) {
      char name[16];
      std::snprintf(name, sizeof name, "%08x.pkt", 0xbe000 + packet++);
      packet_maker::WritePacket((dir / name).string(), packet_maker::MakePacket(kHub, kUs, "GEHEIM", batch));
      batch.clear();
    }
  }
}

// `count` local echomails as a message editor writes them, in one *.MSG
// folder (crashmail's amd64 build misreads JAM messages it did not write).
inline bool WriteLocalMessages(const fs::path& folder, int count) {
  fs::create_directories(folder);
  auto base = OpenOrCreateMsgBase(MsgBaseType::FidoMsg, folder.string() + "/", 0);
  if (!base) return false;
  TMemMsg m;
  for (int n = 0; n < count; ++n) {
    m.Clear(MsgType::Echomail);
    m.SetFrom("Sysop");
    m.SetTo("All");
    m.SetSubject("Local message " + std::to_string(n));
    m.SetOrig(kUs);
    m.SetAttr(MsgAttr::Local, true);
    m.PutString(Body() + "\r");
    if (base->WriteMsg(&m) != 0) return false;
  }
  return CloseMsgBase(base);
}

inline void CopyFiles(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

inline int CountFiles(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) ++n;
  return n;
}

struct Timing {
  double seconds = 0, user = 0, system = 0;
  int64_t peakKilobytes = -1;
  bool ok = false;
  int exitCode = -1;  // -1: not started, or ended by a signal
};

inline double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// GNU time, which gives a program's own peak memory: a program this process
// starts directly is charged the peak of this process as well.
inline const char* const kTime = "/usr/bin/time";

// Runs the words in `dir` with the output into dir/console.txt; the user and
// system times count the children it waited for (archivers) too.
inline Timing Timed(const std::vector<std::string>& words, const fs::path& dir) {
  platform::RunOptions options;
  options.workingDirectory = dir.string();
  options.outputFile = (dir / "console.txt").string();
  const fs::path peakFile = dir / "peak.txt";
  std::vector<std::string> run = words;
  if (platform::PathExists(kTime)) run.insert(run.begin(), {kTime, "-f", "%M", "-o", peakFile.string()});
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  const auto start = std::chrono::steady_clock::now();
  const platform::RunResult result = platform::RunProgram(run, options);
  Timing t;
  t.seconds = SecondsSince(start);
  getrusage(RUSAGE_CHILDREN, &after);
  t.user = Seconds(after.ru_utime) - Seconds(before.ru_utime);
  t.system = Seconds(after.ru_stime) - Seconds(before.ru_stime);
  t.peakKilobytes = result.peakResidentKilobytes;
  // The figure is the last line: a line on the exit status may come first.
  std::string peak;
  if (platform::ReadWholeFile(peakFile.string(), peak) == 0) {
    while (!peak.empty() && peak.back() == '\n') peak.pop_back();
    if (!peak.empty()) t.peakKilobytes = std::atoll(peak.c_str() + peak.find_last_of('\n') + 1);
  }
  const bool ended = result.startError == 0 && result.signal == 0;
  if (ended) t.exitCode = result.exitCode;
  t.ok = ended && result.exitCode < 8;
  return t;
}

// Prints the end of a failed run's output; gives `ok`.
inline bool Reported(bool ok, const char* who, const fs::path& dir) {
  if (ok) return true;
  std::string text;
  platform::ReadWholeFile((dir / "console.txt").string(), text);
  if (text.size() > 2000) text.erase(0, text.size() - 2000);
  std::fprintf(stderr, "%s in %s did not do all its work; the end of its output:\n%s\n", who,
               dir.c_str(), text.c_str());
  return false;
}

// What one benchmark row sets up.
struct Work {
  char baseType = 'J';       // of the echomail areas
  bool dupeCheck = true;     // checksum dupe check (crashmail: its dupe ring)
  bool forward = false;      // the areas go on to kDownlinks
  bool scan = false;         // SCAN of *.MSG areas of local messages instead of a toss
  int rawLinks = 0;          // forward to this many plain links instead of kDownlinks
  int scanAreas = 1;         // the *.MSG areas a scan reads
};

// The tag of the n-th area of the work.
inline std::string AreaTag(const Work& w, int area) {
  return w.scan ? "BENCH.SCAN" + std::to_string(area) : Tag(area);
}

// The links a row forwards or scans to.
inline std::vector<std::string> Downlinks(const Work& w) {
  if (w.rawLinks == 0) return kDownlinks;
  std::vector<std::string> links;
  for (int i = 0; i < w.rawLinks; ++i) links.push_back("2:240/" + std::to_string(kFirstRawLink + i));
  return links;
}

// A txr2 home in `dir` for the work; the program, its libraries and its
// language file are copied from `built`.
inline void MakeTxr2Home(const fs::path& dir, const fs::path& built, const Work& w) {
  for (const char* d : {"bin", "in", "work", "out", "netmail", "areas"}) fs::create_directories(dir / d);
  for (const auto& e : fs::directory_iterator(built))
    if (e.path().filename().string().find(".so") != std::string::npos)
      fs::copy_file(e.path(), dir / "bin" / e.path().filename());
  fs::copy_file(built / "txr2", dir / "bin" / "txr2");
  fs::copy_file(fs::path(TAVRIX_SOURCE_DIR) / "programs" / "txrlng.cfg", dir / "bin" / "txrlng.cfg");
  const std::string home = dir.string();
  std::string links = "[2:240/5]\nsysop=Hub\nuseaka=2:240/100\npktpwd=GEHEIM\nCheckPktPWD=1\n";
  links += "[2:240/6]\nsysop=Zipped\nuseaka=2:240/100\npacker=Z\n";
  links += "[2:240/7]\nsysop=Plain\nuseaka=2:240/100\n";
  for (int i = 0; i < w.rawLinks; ++i)
    links += "[2:240/" + std::to_string(kFirstRawLink + i) + "]\nsysop=Plain\nuseaka=2:240/100\n";
  platform::WriteWholeFile(home + "/txrlink.ini", links);
  std::string linked = "Linkcount=1\nLink=2:240/5\n";
  if (w.forward || w.scan) {
    const std::vector<std::string> down = Downlinks(w);
    linked = "Linkcount=" + std::to_string(down.size() + 1) + "\nLink=2:240/5\n";
    for (const std::string& link : down) linked += "Link=" + link + "\n";
  }
  std::string areas;
  const int count = w.scan ? w.scanAreas : kAreas;
  for (int a = 0; a < count; ++a)
    areas.append("[").append(AreaTag(w, a)).append("]\nPath=").append(home + "/areas/area" + std::to_string(a))
        .append(w.baseType == 'N' ? "/" : "").append("\nBasetyp=").append(1, w.baseType).append("\nGroup=A\nTyp=E\nMainaka=2:240/100\n").append(linked).append("\n");
  areas += "[DUPES]\nPath=" + home + "/areas/dupes\nBasetyp=J\nGroup=A\nTyp=D\n\n";
  platform::WriteWholeFile(home + "/txrarea.ini", areas);
  platform::WriteWholeFile(
      home + "/tavrix.ini",
      "[TXRAKA]\nMainAka=2:240/100\n[TXRPATH]\nWorkPath=" + home + "/work/\nInBound=" + home +
          "/in/\nOutBound=" + home + "/out/\n[MAILER]\nMailer=BINKLEY\n[TXRLIMITS]\nMinDiskSpace=0\n"
          "DupeMaxSaveMsgs=1000000\n[TXRFLAGS]\nCRCDupeCheck=" + (w.dupeCheck ? "1" : "0") +
          "\n[NETMAILFOLDER]\nBaseTyp=N\nPath=" + home + "/netmail/\n");
  // The serial stores of MSGIDs and packet names a node has after its first
  // run: the first ever also puts their folder entries on the disk.
  for (const char* store : {"/txrmsgid.dat", "/txrpktnr.dat"}) platform::WriteWholeFile(home + store, "1\n");
  platform::SetEnvironmentVariable("TAVRIX", home);
  platform::SetEnvironmentVariable("LD_LIBRARY_PATH", home + "/bin");
}

// The same work for crashmail, configured by dir/prefs.
inline void MakeCrashmailHome(const fs::path& dir, const Work& w) {
  for (const char* d : {"in", "out", "pkt", "tmp", "areas", "netmail"}) fs::create_directories(dir / d);
  const std::string top = dir.string();
  std::string prefs = "SYSOP \"Sysop\"\nAKA 2:240/100\nINBOUND \"" + top + "/in\"\nOUTBOUND \"" + top +
                      "/out\"\nPACKETDIR \"" + top + "/pkt\"\nTEMPDIR \"" + top + "/tmp\"\nCREATEPKTDIR \"" +
                      top + "/tmp\"\nLOGFILE \"" + top + "/crashmail.log\"\nLOGLEVEL 1\nDUPEFILE \"" + top +
                      "/dupes\" 200000\nDUPEMODE " + (w.dupeCheck ? "BAD" : "IGNORE") + "\n"
                      "PACKER \"ZIP\" \"/usr/bin/zip -j -q %a %f\" \"/usr/bin/unzip -j -qq %a\" \"PK\"\n"
                      "NODE 2:240/5 \"\" \"GEHEIM\"\nNODE 2:240/6 \"ZIP\" \"\"\nNODE 2:240/7 \"\" \"\"\n"
                      "NETMAIL \"NETMAIL\" 2:240/100 MSG \"" + top + "/netmail\"\n"
                      "AREA \"BAD\" 2:240/100 JAM \"" + top + "/areas/bad\"\n";
  for (int i = 0; i < w.rawLinks; ++i) prefs += "NODE 2:240/" + std::to_string(kFirstRawLink + i) + " \"\" \"\"\n";
  std::string exports = "EXPORT 2:240/5";
  if (w.forward || w.scan)
    for (const std::string& link : Downlinks(w)) exports += " " + link;
  exports += "\n";
  const int count = w.scan ? w.scanAreas : kAreas;
  for (int a = 0; a < count; ++a)
    prefs.append("AREA \"").append(AreaTag(w, a)).append(w.scan ? "\" 2:240/100 MSG \"" : "\" 2:240/100 JAM \"")
        .append(top + "/areas/area" + std::to_string(a)).append("\"\n").append(exports);
  platform::WriteWholeFile(top + "/prefs", prefs);
}

}  // namespace toss_bench
