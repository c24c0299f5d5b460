#pragma once
// Imports of another program's area configuration into the area store: an
// AREAS.BBS list (one area a line: storage, tag, downlinks) and the
// NETAREA and ECHOAREA lines of a Squish configuration. Missing areas are
// created; every area met gets exactly the links the file names (links are
// never created: an address that is no link is skipped). The store is saved
// later by its owner, which sees the areas marked changed.
//
// AREAS.BBS, after its first line (the origin and sysop name, "!" between
// them):
//   $/fido/sq/foo  FOO  2:240/100 200      Squish base ("$"), links 2:240/100, 2:240/200
//   !/fido/jam/bar BAR  2:240/100          JAM base ("!")
//   12             HUD  2:240/100          Hudson board 12
//   P              PASS 2:240/100          passthrough
//   /fido/msg/misc MISC 2:240/100          a plain path: a Squish or JAM base
//                                          when its files are there, else *.MSG
// Lines starting with '#' are comments, as everything from ';' on. A line
// whose storage word is none of these, or whose path is relative, is
// reported with its file and number and changes nothing.
// Squish configuration:
//   EchoArea FOO  /fido/sq/foo  -$  -p2:240/1  2:240/5 2:240/6
//   NetArea  NETMAIL /fido/netmail  -p2:240/1
// A word beginning with "-$" makes a Squish base (else *.MSG), "-p" gives
// the area's own address, other words behind the path are links; an area
// without a path is passthrough.
//
// Text from these files is not trusted: tags lose control bytes and are
// upper-cased, paths get '/' for '\' and are reported as they are taken.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "programs/configurator/user_prompt.h"
#include "shared/config/area_collection.h"
#include "shared/config/link_collection.h"
#include "shared/config/own_addresses.h"

class TAreaImport {
 public:
  // A line of the given LogKind for the log.
  using LogLine = std::function<void(uint16_t kind, const std::string& text)>;
  // areas, links: the stores, nullptr when there is none (without areas
  // nothing is taken); akas: this system's own addresses; log: where the
  // begin and end of an import are told.
  TAreaImport(TAreaCollection* areas, TLinkCollection* links, const TAkaList& akas, LogLine log)
      : areas_(areas), links_(links), akas_(akas), log_(std::move(log)) {}

  // Reports a missing file (and changes nothing).
  void ReadAreasBbs(const std::string& fileName);
  // Asks before it changes anything; a missing file is reported.
  void ImportSquishCfg(const std::string& fileName, TUserPrompt& prompt);

  // One line of each format, comment already cut and trimmed; fileName and
  // number: the file and the line's number in it, for the report.
  void TakeAreasBbsLine(const std::string& line, const std::string& fileName, size_t number);
  void TakeSquishLine(const std::string& line);
  // Whether the first line of an AREAS.BBS is its origin and sysop line.
  static bool IsOriginLine(const std::string& line);

 private:
  // The area of the tag, created when missing, its links removed.
  TArea* AreaFor(const std::string& word);
  // Connects the links of the address words, each missing part taken from
  // the word before.
  void ConnectAddressWords(TArea& area, const std::vector<std::string>& words, size_t first);
  std::string TakePath(const std::string& word, const TArea& area);

  TLink* FindLink(const TNodeAddr& addr) const { return links_ ? links_->FindLink(addr) : nullptr; }

  TAreaCollection* areas_;
  TLinkCollection* links_;
  const TAkaList& akas_;
  LogLine log_;
};
