// Control lines of a message: the area line, the 0x01 lines (MSGID, INTL,
// FMPT, TOPT, REPLYTO, FLAGS, PATH, Via), the tear and Origin lines and the
// SEEN-BY lines. Forms written here:
//   AREA:<tag>                      first line of echomail
//   ^A<name> <value>                MSGID's name includes its colon
//   ^AMSGID: <orig> <8 hex digits>
//   ^AINTL <dest> <orig>            at most 80 characters of value
//   ---                             tear line
//    * Origin: <text> (<addr>)
//   ^APATH: 240/100 101 250/1       a node alone while the net stays the same
//   SEEN-BY: 240/1 5 250/1          every line begins with net/node
//   ^AVia <addr> @yyyymmdd.hhmmss <text>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <vector>

#include "shared/msgbase/mem_msg.h"
#include "shared/msgbase/msgid_serial.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

constexpr std::string_view kMsgId = "\x01MSGID:";
constexpr std::string_view kIntl = "\x01INTL";
constexpr std::string_view kPath = "\x01PATH:";
constexpr std::string_view kSeenBy = "SEEN-BY:";
constexpr std::string_view kOrigin = " * Origin:";
constexpr auto npos = std::string_view::npos;

const znstring::CharSet& Blank() {
  static const znstring::CharSet blank(" ");
  return blank;
}

std::string Word(uint8_t n, std::string_view s) { return znstring::EXTRACTWORD(n, s, Blank()); }

// Calls visit with each word of s, in order; words are parted by blanks.
template <class Visit>
void ForEachWord(std::string_view s, Visit&& visit) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t start = s.find_first_not_of(' ', pos);
    if (start == npos) break;
    std::size_t end = std::min(s.find(' ', start), s.size());
    visit(s.substr(start, end - start));
    pos = end;
  }
}

std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> words;
  ForEachWord(s, [&](std::string_view word) { words.push_back(word); });
  return words;
}

std::string NetNode(const TNodeAddr& a) {
  return std::to_string(a.Net) + "/" + std::to_string(a.Node);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool TMemMsg::IsPresentControl(std::size_t pos) const {
  return pos == 0 || static_cast<unsigned char>(Text_[pos - 1]) < 0x0E;
}

void TMemMsg::SetArea(const std::string& tag) {
  Header.MsgType = MsgType::Echomail;
  if (!Text_) return;
  Cursor_ = 0;
  if (TextView().starts_with("AREA:")) DeleteLine();
  InsertLineOf("AREA:", tag);
}

void TMemMsg::GetAreaTag(std::string& tag) {
  tag.clear();
  if (!Text_ || !TextView().starts_with("AREA:")) return;
  static const znstring::CharSet delims(" :");
  tag = znstring::STUPCASE(znstring::TRIM(znstring::EXTRACTWORD(2, LineAt(0), delims)));
}

void TMemMsg::GetKludge(std::string_view name, std::string& value) {
  value.clear();
  std::size_t pos = name.empty() ? npos : Find(name, 0);
  if (pos == npos || !IsPresentControl(pos)) return;
  value = znstring::TRIM(LineAt(pos).substr(name.size()));
}

bool TMemMsg::RemoveKludge(std::string_view name) {
  std::size_t pos = name.empty() ? npos : Find(name, 0);
  if (pos == npos || !IsPresentControl(pos)) return false;
  Cursor_ = pos;
  DeleteLine();
  return true;
}

void TMemMsg::RemoveAllKludges(std::string_view name) {
  if (name.empty()) return;
  // The text before a removed line stays as it was: the next one is looked
  // for from there on, not from the start again. A mention of the name
  // inside a line (a quoted "SEEN-BY:") is passed over, not taken as the
  // end: the lines behind it are still removed.
  for (std::size_t pos = Find(name, 0); pos != npos; pos = Find(name, pos)) {
    if (!IsPresentControl(pos)) {
      ++pos;
      continue;
    }
    Cursor_ = pos;
    DeleteLine();
  }
}

void TMemMsg::SetKludge(std::string_view name, std::string_view value) {
  // Removing the old line moves the text: a value taken from it goes over as
  // a copy.
  if (InText(value)) return SetKludge(name, std::string(value));
  // A replaced line keeps its place; the cursor stays where it was removed.
  if (!RemoveKludge(name)) GotoBody();
  InsertLineOf(name, " ", value);
}

void TMemMsg::StripControlLines() {
  if (!Text_) return;
  for (std::size_t pos = Find("\x01", 0); pos != npos; pos = Find("\x01", pos)) {
    Cursor_ = pos;
    DeleteLine();
  }
  for (std::size_t pos = FindLineStarting(kSeenBy, 0); pos != npos;
       pos = FindLineStarting(kSeenBy, pos)) {
    Cursor_ = pos;
    DeleteLine();
  }
  Cursor_ = 0;
}

bool TMemMsg::SetMsgId(TMsgIdSerials& serials) {
  if (Header.OrigAddr.Zone == 0) return false;
  RemoveAllKludges(kMsgId);
  std::string value;
  MakeMsgIdValue(value, serials);
  SetKludge(kMsgId, value);
  return true;
}

void TMemMsg::MakeMsgIdValue(std::string& value, TMsgIdSerials& serials) {
  uint32_t serial = serials.Issue(zndate::DTTOUNIXDATE(Header.DateWritten));
  value = znstring::ADDRTOADDRSTR(Header.OrigAddr) + " " +
          znstring::HEXL(static_cast<int32_t>(serial));
}

void TMemMsg::SetIntl() {
  if (Header.DestAddr.Zone == 0 || Header.OrigAddr.Zone == 0) return;
  std::string value = znstring::ADDRTOADDRSTR(Header.DestAddr) + " " +
                      znstring::ADDRTOADDRSTR(Header.OrigAddr);
  SetKludge(kIntl, value.substr(0, 80));
}

void TMemMsg::AddOrigin(const std::string& originText, const TNodeAddr& addr) {
  if (Header.MsgType != MsgType::Echomail || !Text_ || originText.empty() || addr.Zone == 0 ||
      Find(kOrigin, 0) != npos)
    return;
  // Only a SEEN-BY line of its own counts, not one quoted inside the body.
  std::size_t place = FindLineStarting(kSeenBy, 0);
  if (place == npos) place = FindLineStarting(kPath, 0);
  if (place == npos) place = TextEnd_;
  const std::string addrText = znstring::ADDRTOADDRSTR(addr);
  const std::size_t tailSize = addrText.size() + 3;  // " (<addr>)"
  std::string_view text = originText;
  if (text.size() + tailSize + 12 > 78) text = text.substr(0, 65 - std::min<std::size_t>(tailSize, 65));
  Cursor_ = place;
  // The tear line must start a line of its own.
  if (!StartsLine(place) && !InsertLine("")) return;
  if (!InsertLine("---")) return;
  InsertLineOf(" * Origin: ", text, " (", addrText, ")");
}

void TMemMsg::AddPath(const TNodeAddr& addr) {
  if (!Text_) return;
  std::string fullLine = std::string(kPath) + " " + NetNode(addr);
  std::size_t pos = FindLast(kPath);
  if (pos == npos) {
    AppendLine(fullLine);
    return;
  }
  std::string line(LineAt(pos));
  auto words = SplitBlanks(line);
  bool haveNet = false;
  uint16_t lastNet = 0;
  for (std::size_t i = words.size(); i-- > 1;) {
    std::size_t slash = words[i].find('/');
    if (slash != npos) {
      haveNet = znstring::STR2WORD(words[i].substr(0, slash), lastNet);
      break;
    }
  }
  bool sameNet = haveNet && lastNet == addr.Net;
  if (sameNet && words.size() > 1) {
    std::string_view last = words.back();
    uint16_t lastNode = 0;
    if (znstring::STR2WORD(last.substr(last.find('/') + 1), lastNode) && lastNode == addr.Node)
      return;
  }
  std::string entry = sameNet ? std::to_string(addr.Node) : NetNode(addr);
  if (line.size() + entry.size() < 71) {
    ReplaceLine(pos, line + " " + entry);
    return;
  }
  // The line is full: a new one goes right behind it.
  Cursor_ = NextLineStart(pos);
  if (Cursor_ == TextEnd_)
    AppendLine(fullLine);
  else
    InsertLine(fullLine);
}

bool TMemMsg::AnyPathAddr(const std::function<bool(const TNodeAddr&, int line)>& visit) const {
  if (!Text_) return false;
  TNodeAddr entry{};
  int line = 0;
  for (std::size_t pos = FindLineStarting(kPath, 0); pos < TextEnd_ && LineAt(pos).starts_with(kPath);
       pos = NextLineStart(pos), ++line) {
    for (std::string_view word : SplitBlanks(LineAt(pos).substr(kPath.size()))) {
      znstring::ADDRSTRTOADDR(word, entry);
      if (visit(entry, line)) return true;
    }
  }
  return false;
}

std::vector<bool> TMemMsg::AddSeenBys(std::span<const TNodeAddr> addrs) {
  std::vector<bool> added;
  AddSeenBys(addrs, added);
  return added;
}

void TMemMsg::AddSeenBys(std::span<const TNodeAddr> addrs, std::vector<bool>& added) {
  added.assign(addrs.size(), true);
  if (!Text_ || addrs.empty()) return;
  // The SEEN-BY lines are found once; entries go in behind their start, so
  // it stays where it is for every address.
  std::size_t origin = FindLast(kOrigin);
  std::size_t pos = FindLineStarting(kSeenBy, origin == npos ? 0 : LineStart(origin));
  if (pos == npos) {
    pos = FindLineStarting(kPath, 0);
    // All entries in one go; one by one only where that line does not fit.
    if (WriteSeenByLine(pos == npos ? TextEnd_ : pos, addrs, added)) return;
    if (pos != npos) {
      Cursor_ = pos;
      if (!InsertLine("SEEN-BY: ")) return;
    } else {
      if (!AppendLine("SEEN-BY: ")) return;
      pos = LineStart(Cursor_ - 1);
    }
  }
  // Room for the entries of a few lines, taken once for all addresses.
  std::vector<SeenByEntry> entries;
  entries.reserve(64);
  for (std::size_t i = 0; i < addrs.size(); ++i) added[i] = InsertSeenBy(pos, addrs[i], entries);
}

bool TMemMsg::WriteSeenByLine(std::size_t place, std::span<const TNodeAddr> addrs, std::vector<bool>& added) {
  // Sorted by net and node, then by the place in addrs: of equal addresses
  // the first is written, the later ones count as there already.
  uint64_t keysOnStack[32];
  std::vector<uint64_t> keysOnHeap;
  std::span<uint64_t> keys(keysOnStack, std::min(addrs.size(), std::size(keysOnStack)));
  if (addrs.size() > keys.size()) {
    keysOnHeap.resize(addrs.size());
    keys = keysOnHeap;
  }
  for (std::size_t i = 0; i < addrs.size(); ++i)
    keys[i] = (static_cast<uint64_t>(addrs[i].Net) << 48) | (static_cast<uint64_t>(addrs[i].Node) << 32) | i;
  std::sort(keys.begin(), keys.end());

  // The line is put together in the room behind the text, then turned into
  // its place; it must leave the text within the room a splice allows.
  char* const start = Text_.get() + TextEnd_;
  char* const limit = Text_.get() + BufSize_ - 2;
  char* out = start;
  auto put = [&](std::string_view s) {
    if (limit - out < static_cast<std::ptrdiff_t>(s.size())) return false;
    out = std::copy(s.begin(), s.end(), out);
    return true;
  };
  // The widest entry, "65535/65535 ", is 12 bytes.
  constexpr std::ptrdiff_t kEntryRoom = 12;
  bool fits = (place != TextEnd_ || StartsLine(TextEnd_) || put("\r")) && put(kSeenBy) && put(" ");
  uint64_t lastNetNode = UINT64_MAX;
  for (std::size_t k = 0; fits && k < keys.size(); ++k) {
    const uint64_t netNode = keys[k] >> 32;
    if (netNode == lastNetNode) {
      added[keys[k] & UINT32_MAX] = false;
      continue;
    }
    if (limit - out < kEntryRoom) {
      fits = false;
      break;
    }
    const uint32_t net = static_cast<uint32_t>(netNode >> 16);
    // A node of the net before stands alone.
    if (lastNetNode == UINT64_MAX || net != lastNetNode >> 16) {
      out = std::to_chars(out, limit, net).ptr;
      *out++ = '/';
    }
    out = std::to_chars(out, limit, static_cast<uint32_t>(netNode & UINT16_MAX)).ptr;
    *out++ = ' ';
    lastNetNode = netNode;
  }
  if (fits) fits = put("\r");
  if (!fits) {
    Text_[TextEnd_] = 0;
    std::fill(added.begin(), added.end(), true);
    return false;
  }
  std::rotate(Text_.get() + place, start, out);
  const std::size_t length = static_cast<std::size_t>(out - start);
  TextEnd_ += length;
  Text_[TextEnd_] = 0;
  Cursor_ = place + length;
  return true;
}

bool TMemMsg::AddSeenBy(const TNodeAddr& addr) { return AddSeenBys({&addr, 1}).front(); }

bool TMemMsg::InsertSeenBy(std::size_t pos, const TNodeAddr& addr, std::vector<SeenByEntry>& entries) {
  // The entries run from the first SEEN-BY line up to the next 0x01 line.
  entries.clear();
  uint32_t net = 0;
  std::size_t netPos = npos;
  for (std::size_t p = pos + kSeenBy.size(); p < TextEnd_ && Text_[p] != '\x01';) {
    if (!IsDigit(Text_[p])) {
      ++p;
      continue;
    }
    std::size_t start = p;
    uint32_t value = 0;
    for (; p < TextEnd_ && IsDigit(Text_[p]); ++p) value = std::min<uint32_t>(value * 10 + (Text_[p] - '0'), 1000000);
    if (p < TextEnd_ && Text_[p] == '/') {
      net = value;
      netPos = start;
      ++p;
    } else {
      entries.push_back({net, value, netPos, start, p});
      netPos = npos;
    }
  }

  auto key = [](uint32_t n, uint32_t m) { return (static_cast<uint64_t>(n) << 32) | m; };
  uint64_t wanted = key(addr.Net, addr.Node);
  auto greater = entries.end();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    uint64_t k = key(it->net, it->node);
    if (k == wanted) return false;
    if (k > wanted && greater == entries.end()) greater = it;
  }

  std::size_t at;
  bool shortForm;
  if (greater != entries.end() && greater->net == addr.Net) {
    // Behind its "net/" or the entry before, which has the same net.
    at = greater->nodePos;
    shortForm = true;
  } else {
    if (greater != entries.end()) {
      at = greater->netPos != npos ? greater->netPos : greater->nodePos;
      shortForm = greater != entries.begin() && std::prev(greater)->net == addr.Net;
    } else if (!entries.empty()) {
      at = entries.back().nodeEnd;
      while (at < TextEnd_ && Text_[at] == ' ') ++at;
      shortForm = entries.back().net == addr.Net;
    } else {
      at = pos + LineAt(pos).size();
      shortForm = false;
    }
    // Every SEEN-BY line begins with a full entry.
    std::size_t lineStart = LineStart(at);
    std::string_view lead(&Text_[lineStart], at - lineStart);
    if (lead.starts_with(kSeenBy) &&
        lead.find_first_not_of(' ', kSeenBy.size()) == npos)
      shortForm = false;
  }
  std::string entry;
  if (at > 0 && Text_[at - 1] != ' ' && Text_[at - 1] != '/') entry = ' ';
  entry += shortForm ? std::to_string(addr.Node) : NetNode(addr);
  entry += ' ';
  Splice(at, 0, entry);
  return true;
}

void TMemMsg::ReformatSeenBy(std::size_t width) {
  if (!Text_) return;
  std::size_t origin = Find("* Origin", 0);
  if (origin == npos) return;
  std::size_t pos = FindLineStarting(kSeenBy, origin);
  if (pos == npos) return;

  // Words are views into the text, which stays as it is until the new
  // lines replace the old ones.
  std::string lines;
  lines.reserve(2 * kSeenBy.size() + TextEnd_ - pos);
  std::size_t lineStart = 0;
  lines += kSeenBy;
  bool lineEmpty = true;
  std::string_view currentNet, lastNetWritten;
  std::size_t end = pos;
  for (std::string_view line = LineAt(end); end < TextEnd_ && line.starts_with(kSeenBy); line = LineAt(end)) {
    ForEachWord(line.substr(kSeenBy.size()), [&](const std::string_view word) {
      std::string_view node = word;
      const std::size_t slash = word.find('/');
      if (slash != npos) {
        currentNet = word.substr(0, slash);
        node = word.substr(slash + 1);
      }
      const std::size_t fullSize = 1 + (currentNet.empty() ? 0 : currentNet.size() + 1) + node.size();
      bool full = lineEmpty || currentNet != lastNetWritten;
      const std::size_t entrySize = full ? fullSize : 1 + node.size();
      if (!lineEmpty && lines.size() - lineStart + entrySize > width) {
        lines += CR;
        lineStart = lines.size();
        lines += kSeenBy;
        full = true;
      }
      lines += ' ';
      if (full && !currentNet.empty()) lines.append(currentNet).append(1, '/');
      lines += node;
      lineEmpty = false;
      lastNetWritten = currentNet;
    });
    end = NextLineStart(end);
  }
  lines += CR;
  Splice(pos, end - pos, lines);
}

bool TMemMsg::AddVia(const TNodeAddr& addr, const std::string& text) {
  zndate::TDateTime16 now{};
  zndate::GETACTDATETIME16(now);
  AppendLine("\x01Via " + znstring::ADDRTOADDRSTR(addr) + " @" +
             zndate::FORMATTEDDATE(now, "yyyymmdd.HHIISS") + " " + text);
  return true;
}

void TMemMsg::ParseKludges(bool keepType) {
  if (!Text_) return;
  TNodeAddr& orig = Header.OrigAddr;
  TNodeAddr& dest = Header.DestAddr;
  Cursor_ = 0;
  std::string line;
  ReadLine(line, std::string::npos);
  // Only a first line that begins with the area tag makes echomail; "AREA:"
  // further inside, say in a netmail's first body line, does not.
  bool echo = line.starts_with("AREA:");
  if (!keepType) Header.MsgType = echo ? MsgType::Echomail : MsgType::Netmail;
  if (echo) ReadLine(line, std::string::npos);

  bool destSettled = dest.Zone != 0 && dest.Point != 0;
  bool origSettled = orig.Zone != 0 && orig.Point != 0;
  uint16_t fromPoint = 0, toPoint = 0;
  while (line.size() > 1 && line[0] == '\x01') {
    std::string_view kludge = std::string_view(line).substr(1);
    if (kludge.starts_with("FLAGS")) {
      if (kludge.find("DIR") != npos) SetAttr(MsgAttr::Direct, true);
    } else if (kludge.starts_with("MSGID:")) {
      std::string w = Word(2, line);
      std::size_t colon = w.find(':'), slash = w.find('/');
      // A MSGID without a plain address in front (a domain form, a hash) says
      // nothing about the origin.
      if (!origSettled && w.size() > 4 && IsDigit(w[0]) && colon != npos && slash != npos &&
          colon < slash && colon + 1 < 7 && slash + 1 < 12) {
        znstring::ADDRSTRTOADDR(w, orig);
        origSettled = true;
        if (!destSettled) dest.Zone = orig.Zone;
      }
    } else if (kludge.starts_with("INTL")) {
      if (!keepType && Header.MsgType != MsgType::Echomail) Header.MsgType = MsgType::Netmail;
      if (!destSettled) {
        znstring::ADDRSTRTOADDR(Word(2, line), dest);
        destSettled = true;
      }
      if (!origSettled) {
        znstring::ADDRSTRTOADDR(Word(3, line), orig);
        origSettled = true;
      }
    } else if (kludge.starts_with("TOPT")) {
      uint16_t point;
      if (znstring::STR2WORD(Word(2, line), point)) toPoint = point;
    } else if (kludge.starts_with("FMPT")) {
      uint16_t point;
      if (znstring::STR2WORD(Word(2, line), point)) fromPoint = point;
    } else if (kludge.starts_with("REPLYTO")) {
      std::string w = Word(2, line);
      std::size_t colon = w.find(':');
      uint16_t zone;
      if (!destSettled && dest.Zone == 0 && colon != npos && colon > 0 &&
          znstring::STR2WORD(w.substr(0, colon), zone))
        dest.Zone = zone;
    }
    ReadLine(line, std::string::npos);
  }

  if (!origSettled) {
    std::size_t at = FindLast(kOrigin);
    if (at != npos) {
      std::string_view l = LineAt(LineStart(at));
      std::size_t open = l.rfind('(');
      // An Origin line without an address keeps the origin from the header.
      if (l.starts_with(kOrigin) && open != npos) {
        std::string_view inside = l.substr(open + 1);
        inside = inside.substr(0, inside.find(')'));
        orig = TNodeAddr{};
        znstring::ADDRSTRTOADDR(inside, orig);
      }
    }
  }

  if (!destSettled && dest.Zone == 0 && orig.Zone != 0 && (dest.Net != 0 || dest.Node != 0))
    dest.Zone = orig.Zone;
  if (!origSettled && orig.Zone == 0 && dest.Zone != 0 && (orig.Net != 0 || orig.Node != 0))
    orig.Zone = dest.Zone;
  if (fromPoint != 0) orig.Point = fromPoint;
  if (toPoint != 0) dest.Point = toPoint;
  Cursor_ = 0;
}
