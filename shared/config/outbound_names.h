#pragma once
// Names in a Binkley-style outbound and the flow files that hand files to
// the mailer:
//   <outbound>/NNNNnnnn.EXT                 a node of the main zone
//   <outbound>.zzz/NNNNnnnn.EXT             a node of zone zzz (3 hex digits)
//   .../NNNNnnnn.pnt/0000pppp.EXT           a point of that node
// NNNN the net, nnnn the node, pppp the point, each as 4 hex digits; the
// directories' hex digits in lower case, the files' in upper case. A zone
// directory that exists is used for the main zone too.
//
// Flow files (".FLO", ".HLO", ".DLO", ".CLO") list one file per line, with
// "#" (truncate after sending) or "^" (delete after sending) in front; the
// mailer marks a line it has sent with "~".
//
// The mailer reads our upper-case names case-insensitively but looks for its
// own busy files and creates point and zone directories in lower case only,
// so directories made here and busy files use its spelling. Every name has
// its directories spelt as they are on disk (as made here, unless another
// program made them first): outside programs handed the name, the archiver
// and the mailer reading a flow file, find what it names.
#include <cstdint>
#include <string>

#include "support/znlib/nodeaddr.h"

// Flavours of WriteFlo and ArcmailNotice.
namespace Flavour {
inline constexpr uint8_t Hold = 1;
inline constexpr uint8_t Direct = 2;
inline constexpr uint8_t Crash = 4;
}  // namespace Flavour

// Actions of a flow-file line.
namespace FloAction {
inline constexpr uint8_t Truncate = 1;  // "#": ARCmail bundles, which grow again
inline constexpr uint8_t Delete = 2;    // "^"
}  // namespace FloAction

// The outbound file name of addr with extension ext ("HLO" or ".HLO"):
// mainZone is the zone of the first own address (0 when there is none).
// makeDirs creates missing directories (in the mailer's spelling).
std::string OutboundFileName(const std::string& outBound, uint16_t mainZone,
                             const TNodeAddr& addr, std::string ext, bool makeDirs);

// The node's busy file as the mailer spells it: lower-case hex, ".bsy".
std::string BusyFileName(const std::string& outBound, uint16_t mainZone, const TNodeAddr& addr);

// The extension of a flavour's flow file: ".HLO", ".DLO", ".CLO" or ".FLO".
std::string FloExtension(uint8_t flavour);

// Whether the flow file lists fileName on a line of its own (an action
// prefix aside); lines the mailer has marked as sent do not count.
bool FloListsFile(const std::string& floName, const std::string& fileName);

// Removes a node's busy file that this system made and no process holds (a
// killed run left it); true when the file is gone. The mailer's busy files
// are never touched.
bool RemoveStaleBusyFile(const std::string& path);

// Holds a node's busy file while this run writes the node's flow file or
// outbound packets, so the mailer does not send half-written files. The
// file is created exclusively and held with a lock; when it exists, the
// mailer (or another run) is busy with the node and the caller leaves the
// node for a later run, unless it is a stale one of ours, which is replaced.
// Within one process the same node may be held by nested calls.
class TNodeBusyLock {
 public:
  TNodeBusyLock() = default;
  ~TNodeBusyLock() { Release(); }
  TNodeBusyLock(const TNodeBusyLock&) = delete;
  TNodeBusyLock& operator=(const TNodeBusyLock&) = delete;

  // 0 when held, 80 when the node is busy elsewhere, else an OS error code.
  int Acquire(const std::string& outBound, uint16_t mainZone, const TNodeAddr& addr);
  void Release();
  bool IsHeld() const { return !path_.empty(); }

 private:
  std::string path_;
};
