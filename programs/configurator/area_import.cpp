/*
 * Turns the lines of an AREAS.BBS list or of a Squish configuration into records of the area
 * store. ReadAreasBbs and ImportSquishCfg read the file into lines and hand each one to
 * TakeAreasBbsLine or TakeSquishLine. Those find or create the area with AreaFor, which also
 * clears its links and marks it changed. They then set the base type and the path through
 * TakePath, choose the area's own address and connect the named links through ConnectAddressWords.
 * Links are only looked up in the link store, never added to it.
 */
#include "programs/configurator/area_import.h"

#include <cstring>
#include <sstream>

#include "platform/file_system.h"
#include "shared/config/best_aka.h"
#include "shared/config/log_lines.h"
#include "shared/config/language_table.h"
#include "shared/config/text_lines.h"
#include "shared/engine/areamgr/echo_list.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"
#include "ui/commands.h"
#include "ui/message_box.h"

namespace {

// Splits on any whitespace; a run of blanks gives no empty word.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool StartsWithNoCase(const std::string& word, const char* prefix) {
  // Only as many characters as the prefix has are upper-cased and compared, so the prefix must be
  // upper case: "-p2:240/1" matches "-P", and a word shorter than the prefix never matches.
  return znstring::STUPCASE(word.substr(0, std::strlen(prefix))) == prefix;
}

// The lines of a file; false when it cannot be read.
bool ReadLines(const std::string& fileName, std::vector<std::string>& lines) {
  std::string content;
  if (platform::ReadWholeFile(fileName, content) != 0) return false;
  for (const std::string& line : TextLines(content)) lines.push_back(ListLine(line));
  return true;
}

// The base type whose files lie at a path given without a storage mark:
// Squish or JAM when their files are there, else a *.MSG folder.
MsgBaseType BaseTypeOfFiles(const std::string& path) {
  auto exists = [&](const char* extension) {
    // Both spellings of the extension are tried, so "tech.JHR" counts as JAM.
    return platform::PathExists(path + extension) || platform::PathExists(path + znstring::STUPCASE(extension));
  };
  // Squish is tested first, so a path that has both .sqd and .jhr files counts as Squish.
  if (exists(".sqd")) return MsgBaseType::Squish;
  if (exists(".jhr")) return MsgBaseType::Jam;
  return MsgBaseType::FidoMsg;
}

// A path from the root, or one of a drive, which the import takes and asks
// to be corrected.
bool IsRootedPath(const std::string& path) {
  // "/fido" and "\fido" are rooted, as are "C:/x" and "C:\x"; "C:", "C:x" and "fido/x" are not.
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

}  // namespace

bool TAreaImport::IsOriginLine(const std::string& line) {
  // A '!' at the start of a word is the JAM storage mark; anywhere else it
  // parts the origin from the sysop's name.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '!') continue;
    const bool wordStart = i == 0 || line[i - 1] == ' ';
    const bool wordEnd = i + 1 == line.size() || line[i + 1] == ' ';
    // "Tavrix BBS ! Karl" has a lone '!' (it both starts and ends a word), and "Tavrix!Karl" has
    // one inside a word, so both are origin lines; in "!/fido/jam/news" the '!' only starts a
    // word, and the scan goes on.
    if (!wordStart || wordEnd) return true;
  }
  return false;
}

TArea* TAreaImport::AreaFor(const std::string& word) {
  std::string tag;
  for (char c : word)
    if (static_cast<unsigned char>(c) >= 0x21 && c != 0x7F) tag += c;
  tag = znstring::STUPCASE(tag).substr(0, kAreaTagSize);
  // A null result makes the caller drop the line: there is no store, or the word was all control
  // bytes.
  if (tag.empty() || !areas_) return nullptr;
  TArea* area = areas_->Find(tag);
  if (!area) {
    auto created = std::make_unique<TArea>();
    created->Rec.Tag = tag;
    // An echo area, as every new area; the Squish import sets netmail
    // areas itself. Without a kind the scan would export nothing from it.
    created->Rec.Typ = AreaKind::Echomail;
    area = created.get();
    areas_->Insert(std::move(created));
    MessageProc(0, "add Area " + tag, 4);
  }
  // Links are cleared for an existing area too, so the area ends with exactly the links the line
  // names; Modified tells the store's owner to save it.
  area->Links.clear();
  area->Modified = true;
  return area;
}

std::string TAreaImport::TakePath(const std::string& word, const TArea& area) {
  std::string path = word;
  for (char& c : path)
    if (c == '\\') c = '/';
  path = path.substr(0, kAreaPathSize);
  MessageProc(0, area.Rec.Tag + ": Pfad " + path, 4);
  // A drive letter is reported at level -1, but the path is still taken as it is, e.g.
  // "C:/SQ/FOO".
  if (path.size() >= 2 && path[1] == ':')
    MessageProc(-1, area.Rec.Tag + ": Laufwerksbuchstabe im Pfad " + path + " bitte korrigieren", 4);
  return path;
}

void TAreaImport::ConnectAddressWords(TArea& area, const std::vector<std::string>& words, size_t first) {
  TNodeAddr work{};
  for (size_t i = first; i < words.size(); ++i) {
    // Point is reset for each word so a point does not carry into the next address; the zone, net
    // and node carry over, so "2:240/100 200" also gives 2:240/200.
    work.Point = 0;
    znstring::ADDRSTRTOADDR(words[i], work);
    // An address with no link in the store, such as 2:240/77, is skipped.
    if (TLink* link = FindLink(work)) area.Connect(link, links_);
  }
}

void TAreaImport::TakeAreasBbsLine(const std::string& line, const std::string& fileName, size_t number) {
  const std::vector<std::string> words = Words(line);
  // Drops lines with fewer than two words and lines made only of '='.
  if (words.size() < 2 || line.find_first_not_of('=') == std::string::npos) return;
  const std::string where = fileName + " Zeile " + std::to_string(number) + ": ";
  const std::string& storage = words[0];
  const bool marked = storage[0] == '$' || storage[0] == '!';
  const bool digit = storage[0] >= '0' && storage[0] <= '9';
  // A word with a '/' or '\' that is neither marked nor starts with a digit is a plain path; 'P'
  // or 'p' means passthrough only when there is no separator in the word.
  const bool plainPath = !marked && !digit && storage.find_first_of("/\\") != std::string::npos;
  const bool passthrough = !plainPath && (storage[0] == 'P' || storage[0] == 'p');
  if (!marked && !digit && !plainPath && !passthrough) {
    // Taken, the area would have no base to write to.
    MessageProc(-1, where + "Speicher \"" + storage + "\" unbekannt, Zeile übersprungen: " + line, 4);
    return;
  }
  // A relative path would name a base below whatever folder a run starts
  // in (cron: "/"); the sysop has to say where it lies.
  if ((marked || plainPath) && !IsRootedPath(marked ? storage.substr(1) : storage)) {
    MessageProc(-1, where + "Pfad \"" + storage + "\" ist kein absoluter Pfad, Zeile übersprungen: " + line, 4);
    return;
  }
  // The area is looked up only after the storage checks pass, so a skipped line leaves an existing
  // area's links as they were.
  TArea* area = AreaFor(words[1]);
  if (!area) return;
  AreaRecord& r = area->Rec;
  if (plainPath) {
    r.Path = TakePath(storage, *area);
    r.BaseTyp = BaseTypeOfFiles(r.Path);
    // A folder path gets its trailing '/' and is cut to kAreaPathSize again.
    if (r.BaseTyp == MsgBaseType::FidoMsg && r.Path.back() != '/') r.Path = (r.Path + '/').substr(0, kAreaPathSize);
    r.Nr = 0;
  } else if (marked) {
    r.BaseTyp = storage[0] == '$' ? MsgBaseType::Squish : MsgBaseType::Jam;
    r.Path = TakePath(storage.substr(1), *area);
    r.Nr = 0;
  } else if (digit) {
    r.BaseTyp = MsgBaseType::Hudson;
    uint16_t nr = 0;
    if (znstring::STR2WORD(storage, nr)) {
      r.Nr = nr;
      r.Path.clear();
    }
  } else {
    r.BaseTyp = MsgBaseType::Passthrough;
  }
  // The own address is chosen only while its zone is 0 and a link word exists: the first own
  // address whose zone matches the first link word, e.g. 2:240/100 gives 2:240/99 when that is the
  // first zone-2 address.
  if (r.MainAka.Zone == 0 && words.size() > 2) {
    TNodeAddr first{};
    znstring::ADDRSTRTOADDR(words[2], first);
    for (const TNodeAddr& own : akas_) {
      if (own.Zone != first.Zone) continue;
      r.MainAka = own;
      break;
    }
  }
  ConnectAddressWords(*area, words, 2);
}

void TAreaImport::ReadAreasBbs(const std::string& fileName) {
  std::vector<std::string> lines;
  if (!platform::PathExists(fileName) || !ReadLines(fileName, lines)) {
    MessageProc(-1, "Datei nicht gefunden: " + fileName, 4);
    return;
  }
  // Only the begin of the import is logged here.
  log_(LogKind::Begin, "Import " + fileName);
  bool first = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // '#' starts a comment line as ';' starts a comment.
    if (line.empty() || line[0] == '#') continue;
    // Only the first line that is neither empty nor a '#' comment is tested, so a file whose first
    // line is an area keeps that area.
    if (first && IsOriginLine(line)) {
      first = false;
      continue;
    }
    first = false;
    // Line numbers are 1-based and count every line of the file, including empty and comment
    // lines.
    TakeAreasBbsLine(line, fileName, i + 1);
  }
}

void TAreaImport::TakeSquishLine(const std::string& line) {
  std::vector<std::string> words = Words(line);
  if (words.size() < 2) return;
  const std::string keyword = znstring::STUPCASE(words[0]);
  // The keyword must match as a whole, in any case, so "EchoAreaX" is ignored.
  if (keyword != "NETAREA" && keyword != "ECHOAREA") return;
  const bool netmail = keyword == "NETAREA";
  TArea* area = AreaFor(words[1]);
  if (!area) return;
  AreaRecord& r = area->Rec;
  r.Typ = netmail ? AreaKind::Netmail : AreaKind::Echomail;
  size_t next = 2;
  // The third word is a path when it does not start with '-' and contains a separator; otherwise
  // the area is passthrough and that word is read as a link or an option.
  const bool hasPath = next < words.size() && words[next][0] != '-' &&
                       words[next].find_first_of("/\\") != std::string::npos;
  bool squish = false;
  // Any word from the third on that starts with "-$", such as "-$m500", means Squish, but only
  // when a path is present.
  for (size_t i = next; i < words.size(); ++i) squish |= words[i].rfind("-$", 0) == 0;
  if (hasPath) {
    r.BaseTyp = squish ? MsgBaseType::Squish : MsgBaseType::FidoMsg;
    std::string path = words[next++];
    if (r.BaseTyp == MsgBaseType::FidoMsg && path.back() != '/' && path.back() != '\\') path += '/';
    r.Path = TakePath(path, *area);
  } else {
    r.BaseTyp = MsgBaseType::Passthrough;
  }
  std::vector<std::string> links;
  for (size_t i = next; i < words.size(); ++i) {
    const std::string& w = words[i];
    // The address after "-p" may be attached or be the next word; an address that leaves the zone
    // at 0 is ignored.
    if (StartsWithNoCase(w, "-P")) {
      TNodeAddr own{};
      std::string addr = w.substr(2);
      if (addr.empty() && i + 1 < words.size()) addr = words[++i];
      znstring::ADDRSTRTOADDR(addr, own);
      if (own.Zone != 0) r.MainAka = own;
    } else if (w[0] != '-' && !netmail) {
      links.push_back(w);
    }
  }
  ConnectAddressWords(*area, links, 0);
  // Without a "-p" address, the own address is the best match for the first connected link.
  if (r.MainAka.Zone == 0 && !area->Links.empty())
    FindBestAka(akas_, area->Links.front()->Rec.Address, r.MainAka);
}

void TAreaImport::ImportSquishCfg(const std::string& fileName, TUserPrompt& prompt) {
  MessageProc(0, "Import SquishCFG liest Squishconfig mit Downlinks in den Tosser ein", 0);
  MessageProc(0, "benutze " + fileName, 0);
  std::vector<std::string> lines;
  if (!platform::PathExists(fileName) || !ReadLines(fileName, lines)) {
    // A missing or unreadable file is reported before any confirmation, and nothing is logged.
    prompt.Ask(LangText(10) + "\r" + fileName, ui::mfError | ui::mfOKButton);
    return;
  }
  // Any answer but Yes leaves the stores untouched.
  if (prompt.Ask("Import SquishCFG: alle bestehenden Areadaten gleichen Namens werden "
                 "überschrieben, Links müssen bereits vorhanden sein\r"
                 "bestehende Configuration wirklich verändern ?",
                 ui::mfConfirmation | ui::mfYesButton | ui::mfNoButton) != ui::cmYes)
    return;
  log_(LogKind::Begin, "Import " + fileName);
  for (const std::string& line : lines) TakeSquishLine(line);
  log_(LogKind::Ende, "Import " + fileName);
}
