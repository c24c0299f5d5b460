/*
 * Builds a text block for each accepted area and gathers the blocks in memory, then writes them
 * out in one go. SetName and WriteBoard share pending_: SetName only remembers the area, and
 * WriteBoard appends that area's block to text_ and forgets it. A WriteBoard without a prior
 * SetName therefore adds nothing. ReadBoard always reports no stored record and ClearBoard does
 * nothing, because Commit rebuilds the control file from text_ alone and none of its former
 * content survives.
 */
#include "programs/configurator/maximus_exporter.h"

#include "platform/atomic_file.h"
#include "programs/configurator/list_file.h"
#include "support/znlib/znstring.h"

namespace {

const char* const kIndent = "     ";

// These are the words after the storage word on the Style line, each ending in a blank. An area
// kind not listed adds none, which leaves only the blank after the storage word.
std::string StyleWords(const AreaRecord& rec) {
  switch (rec.Typ) {
    case AreaKind::Netmail: return "Net Pvt Realname ";
    case AreaKind::Echomail: return "Echo Pub Realname ";
    case AreaKind::Local: return "Local Pub Pvt ";
    default: return "";
  }
}

// A folder is named without its closing delimiter.
std::string FolderOf(const std::string& path) {
  // Either slash counts as a delimiter, and a path with none is returned whole; for example
  // "/msg/net/" gives "/msg/net".
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(0, cut);
}

}  // namespace

std::string MaximusAreaBlock(const TArea& area) {
  const AreaRecord& rec = area.Rec;
  // Each block starts with an empty line, so consecutive blocks are separated by one.
  std::string block = "\r\n";
  auto line = [&block](const std::string& text) { block += text + "\r\n"; };
  line("MsgArea " + Number(rec.Nr));
  line(std::string(kIndent) + "ACS   TXRLevel" + Number(rec.ReadLevel));
  line(std::string(kIndent) + "Desc  " + ListText(rec.Desc.empty() ? rec.Tag : rec.Desc));
  // Only Squish is named as such; every other base type is written as *.MSG.
  line(std::string(kIndent) + "Style " + (rec.BaseTyp == MsgBaseType::Squish ? "Squish " : "*.MSG ") +
       StyleWords(rec));
  if (rec.Typ == AreaKind::Echomail) line(std::string(kIndent) + "Tag   " + ListText(rec.Tag));
  // A FidoMsg path is cut back to its folder and written after two blanks, and other paths after
  // one; for example "/msg/net/x" becomes "Path  /msg/net".
  if (rec.BaseTyp == MsgBaseType::FidoMsg)
    line(std::string(kIndent) + "Path  " + ListText(FolderOf(rec.Path)));
  else
    line(std::string(kIndent) + "Path " + ListText(rec.Path));
  if (rec.MaxMsgs > 0) line(std::string(kIndent) + "Renum Max " + Number(rec.MaxMsgs));
  if (rec.DaysOld > 0) line(std::string(kIndent) + "Renum Days " + Number(rec.DaysOld));
  // A zero zone is taken as no address set, so the Origin line is left out.
  if (rec.MainAka.Zone != 0)
    line(std::string(kIndent) + "Origin " + znstring::ADDRTOADDRSTR(rec.MainAka) + " . " +
         ListText(area.GetOrigin()));
  line("End MsgArea");
  return block;
}

// Both file names are appended to dir directly, so dir must already end in a delimiter.
TMaximusExporter::TMaximusExporter(const std::string& dir)
    : TMailboxExporter(dir + "max.prn", dir + "TXRMAREA.CTL") {}

// Only areas the base exporter accepts and that are stored as Squish or FidoMsg get a block.
bool TMaximusExporter::AcceptArea(const TArea* area) {
  return TMailboxExporter::AcceptArea(area) &&
         (area->Rec.BaseTyp == MsgBaseType::Squish || area->Rec.BaseTyp == MsgBaseType::FidoMsg);
}

bool TMaximusExporter::WriteBoard(uint32_t) {
  // pending_ is reset so that a second WriteBoard for the same area adds no duplicate block.
  if (pending_) text_ += MaximusAreaBlock(*pending_);
  pending_ = nullptr;
  return true;
}

// The file is written anew even without areas, replacing the last one.
int TMaximusExporter::Commit() { return platform::ReplaceFileAtomically(ChangedFile, text_); }
