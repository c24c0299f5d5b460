// The area list as a text file for other programs, built from a one-line
// template: every placeholder "[NAME]" (to the next ']' or the end of the
// line; the name is trimmed and upper-cased) is replaced by the area's value,
// padded with blanks or cut to the placeholder's own width, brackets
// included, so the template's spacing sets the columns.
//
//   NAME tag    DESC description   RULE rule file   PATH base path
//   TYP kind    BASE base type     NR board number  AKA own address
//   UPLINK uplink address   GROUP group letter      ORIGIN origin text
//   any other name leaves blanks
#include "platform/atomic_file.h"
#include "shared/config/area_collection.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// A zero letter would put a NUL into the text file.
std::string Letter(char letter) { return std::string(1, letter == '\0' ? ' ' : letter); }

std::string PlaceholderValue(const std::string& name, const TArea& area, BoardDirs boards) {
  const AreaRecord& rec = area.Rec;
  if (name == "NAME") return rec.Tag;
  if (name == "DESC") return rec.Desc;
  if (name == "RULE") return rec.RuleFile;
  if (name == "PATH") return area.GetPath(boards);
  if (name == "TYP") return Letter(rec.Typ);
  if (name == "BASE") return Letter(rec.BaseTyp.Letter());
  if (name == "NR") return znstring::LONG2STR(rec.Nr);
  if (name == "AKA") return znstring::ADDRTOADDRSTR(rec.MainAka);
  if (name == "UPLINK") return znstring::ADDRTOADDRSTR(rec.Uplink);
  if (name == "GROUP") return Letter(rec.Group);
  if (name == "ORIGIN") return rec.Origin;
  return "";
}

}  // namespace

std::string FillAreaTemplate(const std::string& templ, const TArea& area, BoardDirs boards) {
  std::string line;
  size_t pos = 0;
  while (pos < templ.size()) {
    const size_t open = templ.find('[', pos);
    if (open == std::string::npos) {
      line += templ.substr(pos);
      break;
    }
    line += templ.substr(pos, open - pos);
    const size_t close = templ.find(']', open + 1);
    const size_t nameEnd = close == std::string::npos ? templ.size() : close;
    const size_t end = close == std::string::npos ? templ.size() : close + 1;
    const std::string name = znstring::STUPCASE(znstring::TRIM(templ.substr(open + 1, nameEnd - open - 1)));
    std::string value = PlaceholderValue(name, area, boards);
    value.resize(end - open, ' ');
    line += value;
    pos = end;
  }
  return line;
}

void TAreaCollection::ExportAreaList(const std::string& header, const std::string& templ,
                                     const std::string& fileName, BoardDirs boards) {
  MessageProc(0, "Export Arealist to " + fileName, 4);
  if (fileName.empty()) {
    MessageProc(-1, "   no Filename", 4);
    return;
  }
  if (templ.empty()) {
    MessageProc(-1, "   no Template", 4);
    return;
  }
  // An empty list leaves an empty file and is reported like a failed write.
  std::string content;
  if (!Items.empty()) {
    if (!header.empty()) content += header + "\n";
    for (const auto& area : Items) content += FillAreaTemplate(templ, *area, boards) + "\n";
  }
  if (platform::ReplaceFileAtomically(fileName, content) != 0 || Items.empty())
    MessageProc(-1, "   File I/O error " + fileName, 4);
}
