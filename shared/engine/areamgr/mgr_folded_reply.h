#pragma once
// One sender's reply from the area manager, gathered over all the requests
// it sends in a run and written when the run's requests are done: however
// many requests come, the sender gets one reply (with the netmails of their
// own that a list or the status starts), and a later answer about an area
// replaces the earlier one, so the reply says the final state of each area
// it asked about. A thousand +TAG/-TAG requests cost one line.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TMgrFoldedReply {
 public:
  // Where the reply goes, taken from the sender's first request.
  struct Head {
    std::string to;       // the requester's name
    TNodeAddr dest{};     // the sender
    TNodeAddr orig{};     // our address that answers
    std::string replyTo;  // the first request's MSGID; '' without one
  };
  // One netmail of the reply: its subject ('' for the general answer) and lines.
  struct Part {
    std::string subject;
    std::vector<std::string> lines;
  };

  explicit TMgrFoldedReply(Head head);
  const Head& GetHead() const { return head_; }

  // The lines that follow go to the part with this subject: the general
  // part ('') is one for the whole run, any other subject opens a new part.
  void OpenPart(const std::string& subject);
  // The lines up to EndArea answer about the area `tag` (any case): the
  // first of them replaces what the part said about it before; without
  // any, the earlier answer stands.
  void BeginArea(const std::string& tag);
  void EndArea();
  // A line of the open part; in the general part, a line it already holds
  // (blank lines aside) is not repeated.
  void AddLine(const std::string& line);
  // The parts with their lines, in the order of their first lines (a part
  // without any comes last).
  std::vector<Part> Parts() const;

 private:
  struct Block {
    bool ofArea = false;
    std::vector<std::string> lines;
  };
  struct OpenPartLines {
    std::string subject;
    std::vector<Block> blocks;
    std::map<std::string, size_t> blockOfArea;  // by upper-case tag
    std::set<std::string> linesOfNoArea;         // the general part's, so none repeats
    size_t firstLine = SIZE_MAX;                 // the number of its first line in the reply
  };

  Head head_;
  std::vector<OpenPartLines> parts_;
  size_t current_ = 0;
  size_t linesAdded_ = 0;
  // The block of the area being answered, and whether it was emptied for
  // the new answer yet.
  bool inArea_ = false;
  size_t areaBlock_ = 0;
  bool areaRenewed_ = false;
};
