/*
 * Holds one message in memory: a header plus a text buffer closed by a 0 byte. TextEnd_ is the
 * text length and Cursor_ the position that most read, write and search calls start from and move.
 * Lines end in CR, optionally followed by LF, and readers hand out one line per call, either raw
 * or wrapped at a margin using blanks and soft CRs as break points. Edits go through Splice, which
 * shifts the tail and refuses when the closing 0 would no longer fit. AllocBuffer and MakeRoom
 * size the buffer; a failed allocation leaves Text_ null, which most methods check before touching
 * it. LineEnded_ records whether the last piece read or written closed its line.
 */
#include "shared/msgbase/mem_msg.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

#include "shared/fileio/base_globals.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

// Only a size above the default and no larger than the upper bound is taken; zero, negative or
// oversized requests give kDefaultMsgBufSize.
int32_t MsgBufSizeFor(int32_t maxMsgSize) {
  return maxMsgSize > kDefaultMsgBufSize && maxMsgSize <= 4000000 ? maxMsgSize : kDefaultMsgBufSize;
}

namespace {

zndate::TDateTime16 Now() {
  zndate::TDateTime16 dt{};
  zndate::GETACTDATETIME16(dt);
  return dt;
}

}  // namespace

TMemMsg::TMemMsg(int32_t bufSize) {
  // A new message is stamped with the current time as both written and arrived date.
  Header.DateWritten = Now();
  Header.DateArrived = Header.DateWritten;
  AllocBuffer(bufSize);
}

TMemMsg::TMemMsg(const TMemMsg& source) { CopyFrom(source); }

void TMemMsg::CopyFrom(const TMemMsg& source) {
  Header = source.Header;
  // Reallocates only when there is no buffer or it is smaller than the source's; a larger existing
  // buffer is kept.
  if (!Text_ || BufSize_ < source.BufSize_) AllocBuffer(source.BufSize_);
  if (!Text_) return;
  // A halved buffer keeps only what fits.
  const std::size_t n = source.Text_ ? std::min(source.TextEnd_, static_cast<std::size_t>(BufSize_ - 1)) : 0;
  // n is capped at BufSize_ - 1 so the closing 0 fits: a source text of 999 bytes copied into a
  // buffer halved to 500 keeps 499 bytes.
  if (n > 0) std::memcpy(Text_.get(), source.Text_.get(), n);
  SetTextEnd(n);
}

void TMemMsg::AllocBuffer(int32_t size) {
  Text_.reset();
  // A zero or negative request falls back to the default size.
  if (size <= 0) size = kDefaultMsgBufSize;
  // When memory is short, half the size still holds most messages.
  char* buf = new (std::nothrow) char[size];
  // After one halved retry the message is left without a buffer: BufSize_ 0 and Status
  // MemMsgNoBuffer.
  if (!buf) {
    size /= 2;
    buf = size > 0 ? new (std::nothrow) char[size] : nullptr;
  }
  Text_.reset(buf);
  if (buf) {
    BufSize_ = size;
    Text_[0] = 0;
  } else {
    BufSize_ = 0;
    Status = MemMsgNoBuffer;
  }
  TextEnd_ = Cursor_ = 0;
}

bool TMemMsg::MakeRoom(std::size_t textSize) {
  // Text fits while it is shorter than the buffer, leaving one byte for the closing 0.
  if (textSize < static_cast<std::size_t>(BufSize_)) return true;
  // Grows to the text, its closing 0 and EditRoom spare bytes; requests past INT32_MAX fail
  // because BufSize_ is an int32_t.
  const std::size_t want = textSize + 1 + EditRoom;
  if (want > static_cast<std::size_t>(INT32_MAX)) return false;
  char* buf = new (std::nothrow) char[want];
  if (!buf) return false;
  // TextEnd_ + 1 bytes carry the closing 0 over; on allocation failure the old buffer stays
  // untouched.
  if (Text_) std::memcpy(buf, Text_.get(), TextEnd_ + 1);
  else buf[0] = 0;
  Text_.reset(buf);
  BufSize_ = static_cast<int32_t>(want);
  return true;
}

void TMemMsg::SetTextEnd(std::size_t pos) {
  if (!Text_) return;
  // The end is clamped to BufSize_ - 1, and the cursor goes back to the start.
  TextEnd_ = std::min(pos, static_cast<std::size_t>(BufSize_ - 1));
  Text_[TextEnd_] = 0;
  Cursor_ = 0;
  LineEnded_ = true;
}

void TMemMsg::SetAttr(TMsgAttr mask, bool on) {
  if (on)
    Header.Attr |= mask;
  else
    Header.Attr &= ~mask;
}

void TMemMsg::SetOrigStr(const std::string& addr) {
  // Reset first so the parsed address starts from an empty one rather than the previous address.
  Header.OrigAddr = TNodeAddr{};
  znstring::ADDRSTRTOADDR(addr, Header.OrigAddr);
}

void TMemMsg::SetDestStr(const std::string& addr) {
  Header.DestAddr = TNodeAddr{};
  znstring::ADDRSTRTOADDR(addr, Header.DestAddr);
}

void TMemMsg::EmptyText() {
  TextEnd_ = Cursor_ = 0;
  if (Text_) Text_[0] = 0;
}

void TMemMsg::Clear(uint8_t kind) {
  Header = TMsgHeader{};
  Status = 0;
  EmptyText();
  Header.DateWritten = Now();
  Header.DateArrived = Header.DateWritten;
  Header.MsgType = kind;
}

// Unlike Clear, this neither restamps the dates nor sets a message type.
void TMemMsg::ClearText() {
  EmptyText();
  LineEnded_ = true;
  Status = 0;
  Header = TMsgHeader{};
}

// --- characters ---------------------------------------------------------

char TMemMsg::GetChar() {
  // End of text returns 0, the same as a 0 byte inside the text.
  if (!Text_ || Cursor_ >= TextEnd_) return 0;
  return Text_[Cursor_++];
}

bool TMemMsg::EndOfText() const {
  return !Text_ || Cursor_ >= TextEnd_ || Text_[Cursor_] == 0;
}

void TMemMsg::PutChar(char ch) {
  // Stops one byte before the buffer end so the closing 0 always fits; further characters are
  // dropped.
  if (!Text_ || Cursor_ + 1 >= static_cast<std::size_t>(BufSize_)) return;
  Text_[Cursor_++] = ch;
  // Writing at the end extends the text; writing inside it overwrites without shifting.
  if (Cursor_ > TextEnd_) {
    TextEnd_ = Cursor_;
    Text_[TextEnd_] = 0;
  }
  LineEnded_ = ch == CR;
}

void TMemMsg::PutString(std::string_view s) {
  for (char ch : s) PutChar(ch);
}

void TMemMsg::PutLine(std::string_view s) {
  PutString(s);
  PutChar(CR);
}

void TMemMsg::DeleteChar() {
  if (!Text_ || Cursor_ >= TextEnd_) return;
  // TextEnd_ - Cursor_ bytes include the closing 0, which moves down with the tail.
  std::memmove(&Text_[Cursor_], &Text_[Cursor_ + 1], TextEnd_ - Cursor_);
  --TextEnd_;
}

// --- lines --------------------------------------------------------------

std::size_t TMemMsg::NextLineStart(std::size_t pos) const {
  while (pos < TextEnd_ && Text_[pos] != CR) ++pos;
  // Steps over the CR and then an optional LF: in "ab\r\ncd", starting at 0 gives 4.
  if (pos < TextEnd_) ++pos;
  if (pos < TextEnd_ && Text_[pos] == LF) ++pos;
  return pos;
}

// Walks back to the byte after the nearest CR or LF, or to 0.
std::size_t TMemMsg::LineStart(std::size_t pos) const {
  while (pos > 0 && Text_[pos - 1] != CR && Text_[pos - 1] != LF) --pos;
  return pos;
}

std::string_view TMemMsg::LineAt(std::size_t pos) const {
  // The view stops at a CR or 0 and excludes it; an LF does not end it.
  std::size_t end = pos;
  while (end < TextEnd_ && Text_[end] != CR && Text_[end] != 0) ++end;
  return {&Text_[pos], end - pos};
}

bool TMemMsg::StartsLine(std::size_t pos) const {
  return pos == 0 || Text_[pos - 1] == CR || Text_[pos - 1] == LF;
}

void TMemMsg::ReadLine(std::string& s, std::size_t max) {
  s.clear();
  LineEnded_ = true;
  if (!Text_ || Cursor_ >= TextEnd_) return;
  // The line goes over in one piece up to its CR, a 0 or `max` bytes.
  std::size_t end = Cursor_;
  // When more than max bytes remain, the read is cut at Cursor_ + max and the next call continues
  // there.
  const std::size_t stop = TextEnd_ - Cursor_ > max ? Cursor_ + max : TextEnd_;
  while (end < stop && Text_[end] != CR && Text_[end] != 0) ++end;
  s.assign(Text_.get() + Cursor_, end - Cursor_);
  Cursor_ = end;
  // Reaching stop leaves the cursor on the next unread byte, with nothing skipped.
  if (Cursor_ == stop) return;
  if (Text_[Cursor_] == 0) {
    // A stray 0 inside the text would end it for every later reader.
    Text_[Cursor_] = CR;
    return;
  }
  ++Cursor_;
  // An LF right after the CR belongs to the same line end.
  if (Cursor_ < TextEnd_ && Text_[Cursor_] == LF) ++Cursor_;
}

void TMemMsg::ReadLineBack(std::string& s, std::size_t max) {
  s.clear();
  if (!Text_ || Cursor_ == 0) return;
  std::size_t end = Cursor_;
  // The cursor sits just behind a line end; skipping CR LF or CR first lets the scan find the
  // previous line. With "ab\rcd\r" and cursor 6, s becomes "cd" and the cursor 3.
  if (end >= 2 && Text_[end - 1] == LF && Text_[end - 2] == CR)
    end -= 2;
  else if (Text_[end - 1] == CR)
    end -= 1;
  // Scans back to the previous CR; an LF directly after that CR is not part of the line.
  std::size_t start = end;
  while (start > 0 && Text_[start - 1] != CR) --start;
  if (start > 0 && start < end && Text_[start] == LF) ++start;
  s.assign(&Text_[start], std::min(end - start, max));
  Cursor_ = start;
}

void TMemMsg::ReadWrapped(std::string& s, std::size_t max, bool alt) {
  s.clear();
  if (EndOfText()) return;
  // The plain mode first skips LFs, blanks and soft CRs; a CR met there ends the call with an
  // empty line, so blank lines come through as empty strings.
  if (!alt) {
    while (Cursor_ < TextEnd_) {
      char ch = Text_[Cursor_];
      if (ch == LF || ch == ' ' || ch == SoftCR) {
        ++Cursor_;
      } else if (ch == CR) {
        ++Cursor_;
        LineEnded_ = true;
        return;
      } else {
        break;
      }
    }
    if (EndOfText()) return;
  }
  // Break points are blanks and soft CRs; both values stay 0 until one is seen.
  std::size_t breakLen = 0;  // line length up to and including the last break
  std::size_t breakPos = 0;  // text position behind it
  while (Cursor_ < TextEnd_) {
    char ch = Text_[Cursor_];
    if (ch == 0) break;
    if (ch == CR) {
      ++Cursor_;
      if (alt && Cursor_ < TextEnd_ && Text_[Cursor_] == LF) ++Cursor_;
      LineEnded_ = true;
      return;
    }
    // The margin is checked before each byte is added, so s never grows beyond max bytes.
    if (s.size() >= max) {
      // The line goes on past the margin: wrap.
      if (breakLen > 0) {
        s.resize(breakLen);
        Cursor_ = breakPos;
        // The alt mode drops trailing blanks and adds one back while it stays under max; the plain
        // mode strips every trailing blank or control byte.
        if (alt) {
          while (!s.empty() && s.back() == ' ') s.pop_back();
          if (s.size() + 1 < max) s += ' ';
        } else {
          while (!s.empty() && static_cast<unsigned char>(s.back()) < 0x21) s.pop_back();
        }
      }
      // Cleared so callers see that the line goes on in the next call.
      LineEnded_ = false;
      return;
    }
    ++Cursor_;
    if (ch == LF) continue;
    // A soft CR becomes one blank, not doubled after a space, and counts as a break point.
    if (ch == SoftCR) {
      if (s.empty() || s.back() != ' ') s += ' ';
      breakLen = s.size();
      breakPos = Cursor_;
    } else {
      s += ch;
      if (ch == ' ') {
        breakLen = s.size();
        breakPos = Cursor_;
      }
    }
  }
  LineEnded_ = true;
}

void TMemMsg::ReadWrappedLine(std::string& s, std::size_t max) { ReadWrapped(s, max, false); }

void TMemMsg::ReadWrappedLineAlt(std::string& s, std::size_t max) { ReadWrapped(s, max, true); }

void TMemMsg::ReadBodyLine(std::string& s, std::size_t max) {
  ReadWrappedLine(s, max);
  // Lines starting with 0x01 are control lines and are skipped together with their wrapped
  // continuations; if the text ends among them, an empty line comes back.
  while (!s.empty() && s[0] == '\x01') {
    // The wrapped rest of a long control line is no body text either.
    while (LastLineOpen() && !EndOfText()) ReadWrappedLine(s, max);
    if (EndOfText()) {
      s.clear();
      return;
    }
    ReadWrappedLine(s, max);
  }
}

void TMemMsg::DeleteLine() {
  if (!Text_ || Cursor_ >= TextEnd_) return;
  std::size_t end = NextLineStart(Cursor_);
  // Removes the line with its CR and optional LF; the closing 0 moves along with the tail.
  std::memmove(&Text_[Cursor_], &Text_[end], TextEnd_ - end + 1);
  TextEnd_ -= end - Cursor_;
}

bool TMemMsg::InText(std::string_view s) const {
  const char* const buffer = Text_.get();
  // std::less and std::greater_equal give a total order on pointers, so testing a pointer into
  // another object is well defined.
  return std::greater_equal<const char*>()(s.data(), buffer) && std::less<const char*>()(s.data(), buffer + BufSize_);
}

bool TMemMsg::Splice(std::size_t pos, std::size_t len, std::span<const std::string_view> pieces) {
  if (!Text_ || pos > TextEnd_) return false;
  // len is clamped to the text left after pos.
  len = std::min(len, TextEnd_ - pos);
  std::size_t size = 0;
  bool fromText = false;
  for (std::string_view piece : pieces) {
    size += piece.size();
    fromText |= InText(piece);
  }
  // The text moves before the pieces go in: a piece of it goes over as a copy.
  if (fromText) {
    std::string copy;
    for (std::string_view piece : pieces) copy += piece;
    return Splice(pos, len, copy);
  }
  // The room left keeps the last byte free for the closing 0.
  if (size > len && TextEnd_ + 2 + (size - len) > static_cast<std::size_t>(BufSize_)) {
    ReportNoRoom(pieces);
    return false;
  }
  // The tail, with its closing 0, moves to its new place before the pieces are copied into the
  // gap.
  std::memmove(&Text_[pos + size], &Text_[pos + len], TextEnd_ - pos - len + 1);
  char* out = &Text_[pos];
  for (std::string_view piece : pieces) out = std::copy(piece.begin(), piece.end(), out);
  TextEnd_ = TextEnd_ - len + size;
  return true;
}

void TMemMsg::ReportNoRoom(std::span<const std::string_view> pieces) const {
  MessageProc(-1, "MEMMSG insertline -> MsgTxt zu lang", 1);
  // Details only in DebugMode: buffer size, text length and the first 60 bytes of the insert
  // without its trailing CR.
  if (!DebugMode) return;
  std::string shown;
  for (std::string_view piece : pieces) shown += piece;
  if (shown.ends_with(CR)) shown.pop_back();
  MessageProc(0, "Buffergröße : " + std::to_string(BufSize_), 1);
  MessageProc(0, "  Textlänge   : " + std::to_string(TextEnd_), 1);
  MessageProc(0, shown.empty() ? std::string("Inserttext  : <LEER>") : "Inserttext  : " + shown.substr(0, 60), 1);
}

bool TMemMsg::ReplaceLine(std::size_t pos, std::string_view line) {
  // Only the line's content is replaced; its CR stays.
  return Splice(pos, LineAt(pos).size(), line);
}

bool TMemMsg::InsertLine(std::string_view s) { return InsertLineOf(s); }

bool TMemMsg::InsertPieces(std::span<const std::string_view> pieces) {
  const std::size_t before = TextEnd_;
  if (!Splice(Cursor_, 0, pieces)) return false;
  // The cursor moves behind the inserted text, so consecutive inserts come out in call order.
  Cursor_ += TextEnd_ - before;
  return true;
}

bool TMemMsg::AppendLine(std::string_view s) {
  if (!Text_) return false;
  Cursor_ = TextEnd_;
  // When the text does not end at a line start, an empty InsertLine goes first.
  if (!StartsLine(TextEnd_) && !InsertLine("")) return false;
  return InsertLine(s);
}

std::size_t TMemMsg::Find(std::string_view s, std::size_t from) const {
  if (!Text_ || from > TextEnd_) return std::string_view::npos;
  return TextView().find(s, from);
}

std::size_t TMemMsg::FindLineStarting(std::string_view prefix, std::size_t from) const {
  // Only matches standing at a line start count; the search goes on from the byte after each
  // rejected one.
  for (std::size_t pos = Find(prefix, from); pos != std::string_view::npos; pos = Find(prefix, pos + 1))
    if (StartsLine(pos)) return pos;
  return std::string_view::npos;
}

std::size_t TMemMsg::FindLast(std::string_view s) const {
  if (!Text_) return std::string_view::npos;
  if (s.empty() || s.size() > TextEnd_) return TextView().rfind(s);
  // Searched backwards for one byte of s, compared only where that byte
  // stands: the first byte that is no letter, digit or blank, which are rare
  // in a text (' * Origin:' is looked for by its '*').
  std::size_t k = 0;
  while (k < s.size() && (std::isalnum(static_cast<unsigned char>(s[k])) || s[k] == ' ')) ++k;
  // The anchor byte of s is its first byte that is not a letter, digit or blank; if there is none,
  // byte 0 is used.
  if (k == s.size()) k = 0;
  const char* const text = Text_.get();
  // candidates counts the start positions 0 .. TextEnd_ - s.size(), and memrchr scans that many
  // bytes from text + k, so an anchor hit at p means a start at p - k.
  std::size_t candidates = TextEnd_ - s.size() + 1;  // where s may start
  while (candidates > 0) {
    const void* hit = memrchr(text + k, s[k], candidates);
    if (!hit) break;
    const std::size_t pos = static_cast<std::size_t>(static_cast<const char*>(hit) - text) - k;
    if (std::memcmp(text + pos, s.data(), s.size()) == 0) return pos;
    // The next scan covers only starts below the rejected one.
    candidates = pos;
  }
  return std::string_view::npos;
}

bool TMemMsg::FindText(std::string_view s) {
  std::size_t pos = Find(s, 0);
  if (pos == std::string_view::npos) return false;
  Cursor_ = pos;
  return true;
}

bool TMemMsg::FindNext(std::string_view s) {
  // Starts one byte past the cursor so a match at the cursor itself is not found again.
  std::size_t pos = Find(s, Cursor_ + 1);
  if (pos == std::string_view::npos) return false;
  Cursor_ = pos;
  return true;
}

std::size_t TMemMsg::GotoBody() {
  Cursor_ = 0;
  if (!Text_) return 0;
  // Steps over an AREA line and then every line starting with 0x01, leaving the cursor at the
  // first body byte.
  if (TextView().starts_with("AREA:")) Cursor_ = NextLineStart(0);
  while (Cursor_ < TextEnd_ && Text_[Cursor_] == '\x01') Cursor_ = NextLineStart(Cursor_);
  return Cursor_;
}

// Measured from the body start to the end; as a side effect, the cursor moves to that start.
std::size_t TMemMsg::TextLength() { return TextEnd_ - GotoBody(); }

void TMemMsg::DebugString(std::string& s) const {
  s = "MsgDebug: ";
  // Any type other than netmail or echomail is shown as local.
  switch (Header.MsgType) {
    case MsgType::Netmail: s += " Typ:Netmsg"; break;
    case MsgType::Echomail: s += " Typ:Echo  "; break;
    default: s += " Typ:Local "; break;
  }
  s += " Flags:";
  static constexpr struct {
    TMsgAttr bit;
    const char* name;
  } flags[] = {{MsgAttr::Local, " loc"},     {MsgAttr::Private, " priv"},
               {MsgAttr::Direct, " dir"},    {MsgAttr::Hold, " hold"},
               {MsgAttr::FileAttach, " Fatt"}, {MsgAttr::Read, " rcvd"},
               {MsgAttr::Sent, " sent"},     {MsgAttr::Scanned, " scanned"},
               {MsgAttr::Deleted, " del"}};
  for (const auto& f : flags)
    if (TestAttr(f.bit)) s += f.name;
}
