/*
 * Keeps a sender's reply as parts, each a list of blocks: one block per area, in the order it was
 * first asked about, with blocks of other lines between them. BeginArea selects the area's block,
 * and the first AddLine after it empties that block. EndArea, also called by OpenPart, sends lines
 * back to the blocks of no area. Parts flattens each part's blocks and orders the parts by their
 * first line.
 */
#include "shared/engine/areamgr/mgr_folded_reply.h"

#include <algorithm>
#include <utility>

#include "support/znlib/znstring.h"

namespace {

bool IsBlank(const std::string& line) {
  // Lines of only blanks and CRs count as blank, so they may repeat in the general part.
  return line.find_first_not_of(" \r") == std::string::npos;
}

}  // namespace

TMgrFoldedReply::TMgrFoldedReply(Head head) : head_(std::move(head)) { OpenPart(""); }

void TMgrFoldedReply::OpenPart(const std::string& subject) {
  EndArea();
  if (subject.empty()) {
    // An empty subject reuses the general part made by the constructor; any other subject, even
    // one seen before, pushes a new part.
    for (size_t i = 0; i < parts_.size(); ++i)
      if (parts_[i].subject.empty()) {
        current_ = i;
        return;
      }
  }
  parts_.push_back({subject, {}, {}, {}, SIZE_MAX});
  current_ = parts_.size() - 1;
}

void TMgrFoldedReply::BeginArea(const std::string& tag) {
  OpenPartLines& part = parts_[current_];
  // emplace keeps the existing index for a tag seen before, so "echo" and "ECHO" share one block.
  const auto [found, added] = part.blockOfArea.emplace(znstring::STUPCASE(tag), part.blocks.size());
  if (added) part.blocks.push_back({true, {}});
  inArea_ = true;
  areaBlock_ = found->second;
  areaRenewed_ = false;
}

void TMgrFoldedReply::EndArea() { inArea_ = false; }

void TMgrFoldedReply::AddLine(const std::string& line) {
  OpenPartLines& part = parts_[current_];
  // linesAdded_ counts across all parts, which gives the order Parts sorts by.
  if (part.firstLine == SIZE_MAX) part.firstLine = linesAdded_;
  ++linesAdded_;
  if (inArea_) {
    Block& block = part.blocks[areaBlock_];
    if (!areaRenewed_) block.lines.clear();
    areaRenewed_ = true;
    block.lines.push_back(line);
    return;
  }
  if (part.subject.empty() && !IsBlank(line) && !part.linesOfNoArea.insert(line).second) return;
  // Lines outside an area go into a block of no area behind the last one.
  if (part.blocks.empty() || part.blocks.back().ofArea) part.blocks.push_back({false, {}});
  part.blocks.back().lines.push_back(line);
}

std::vector<TMgrFoldedReply::Part> TMgrFoldedReply::Parts() const {
  std::vector<const OpenPartLines*> ordered;
  for (const OpenPartLines& part : parts_) ordered.push_back(&part);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const OpenPartLines* a, const OpenPartLines* b) { return a->firstLine < b->firstLine; });
  std::vector<Part> out;
  for (const OpenPartLines* opened : ordered) {
    const OpenPartLines& part = *opened;
    Part written{part.subject, {}};
    for (const Block& block : part.blocks)
      written.lines.insert(written.lines.end(), block.lines.begin(), block.lines.end());
    out.push_back(std::move(written));
  }
  return out;
}
