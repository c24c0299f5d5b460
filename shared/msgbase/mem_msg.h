#pragma once
// One message in memory: the header and a fixed-size text buffer of lines,
// each ended by CR, with a read/write cursor. Every base reads into it and
// writes from it; the engine edits it line by line and through its control
// lines (control_lines.cpp).
//
// The text lives in Text()[0 .. TextEnd()) and a 0 byte always stands at
// TextEnd(). Writing never goes past the last byte but one, so the closing 0
// always fits. The buffer never grows once allocated: what does not fit is
// refused (InsertLine) or dropped (PutChar).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/msgbase/msg_header.h"

class TMsgIdSerials;

// Status of a message whose buffer could not be had.
inline constexpr uint16_t MemMsgNoBuffer = 100;

// Buffer size of a message made with size 0.
inline constexpr int32_t kDefaultMsgBufSize = 65524;
// The buffer size of the messages a run makes under the main
// configuration's MaxMsgSize: that when it is larger than the default and
// at most 4,000,000, else the default.
int32_t MsgBufSizeFor(int32_t maxMsgSize);

class TMemMsg {
 public:
  static constexpr char CR = '\r';
  static constexpr char LF = '\n';
  static constexpr char SoftCR = '\x8D';
  static constexpr std::size_t MaxLine = 255;

  // A new message: header zero but both dates now, empty text.
  explicit TMemMsg(int32_t bufSize = 0);
  // A copy of source: header, text and a buffer of the source's size; the
  // cursor at the start.
  TMemMsg(const TMemMsg& source);
  TMemMsg& operator=(const TMemMsg&) = delete;
  // Makes this message a copy of source as the copy constructor does, keeping
  // its own buffer when that is large enough (a scratch copy per message
  // costs no allocation).
  void CopyFrom(const TMemMsg& source);

  TMsgHeader Header;
  uint16_t Status = 0;

  // Buffer.
  void AllocBuffer(int32_t size);
  // Room the text keeps behind it once the buffer had to grow for it, for
  // the lines the toss adds (SEEN-BY, PATH).
  static constexpr int32_t EditRoom = 16 * 1024;
  // Makes the buffer hold a text of textSize bytes and EditRoom behind it,
  // keeping the text; a buffer that is large enough stays. False when there
  // is no memory for it (the message is then as it was).
  bool MakeRoom(std::size_t textSize);
  void ClearStatus() { Status = 0; }
  bool HasBuffer() const { return Text_ != nullptr; }
  int32_t BufSize() const { return BufSize_; }
  char* Text() { return Text_.get(); }
  const char* Text() const { return Text_.get(); }
  std::size_t TextEnd() const { return TextEnd_; }
  std::string_view TextView() const { return {Text_.get(), TextEnd_}; }
  // For bases that read raw text into Text(): ends the text at pos (at most
  // the last byte of the buffer), writes the closing 0 there and puts the
  // cursor at the start.
  void SetTextEnd(std::size_t pos);
  std::size_t Cursor() const { return Cursor_; }
  void SetCursor(std::size_t pos) { Cursor_ = pos < TextEnd_ ? pos : TextEnd_; }

  // Header access.
  void SetAttr(TMsgAttr mask, bool on);
  bool TestAttr(TMsgAttr mask) const { return (Header.Attr & mask) != 0; }
  bool IsDeletedOrScanned() const { return TestAttr(MsgAttr::Deleted | MsgAttr::Scanned); }
  void SetOrig(const TNodeAddr& addr) { Header.OrigAddr = addr; }
  void SetDest(const TNodeAddr& addr) { Header.DestAddr = addr; }
  void SetOrigStr(const std::string& addr);
  void SetDestStr(const std::string& addr);
  void GetOrig(TNodeAddr& addr) const { addr = Header.OrigAddr; }
  void GetDest(TNodeAddr& addr) const { addr = Header.DestAddr; }
  void SetFrom(const std::string& s) { Header.FromName = s.substr(0, MaxLine); }
  void SetTo(const std::string& s) { Header.ToName = s.substr(0, MaxLine); }
  void SetSubject(const std::string& s) { Header.Subject = s.substr(0, MaxLine); }
  const std::string& GetFrom() const { return Header.FromName; }
  const std::string& GetTo() const { return Header.ToName; }
  const std::string& GetSubject() const { return Header.Subject; }
  void SetReplyTo(int32_t n) { Header.ReplyTo = n; }
  void SetFirstReply(int32_t n) { Header.FirstReply = n; }
  void SetDate(const zndate::TDateTime16& dt) { Header.DateWritten = dt; }
  void SetType(uint8_t kind) { Header.MsgType = kind; }

  // Clearing.
  // Header zero, dates now, kind set, text empty: ready for the next message.
  void Clear(uint8_t kind);
  // Text empty and the whole header zero, dates included.
  void ClearText();

  // Characters.
  char GetChar();
  bool EndOfText() const;
  void PutChar(char ch);
  void PutString(std::string_view s);
  void PutLine(std::string_view s);
  void DeleteChar();

  // Lines. max bounds the characters returned.
  void ReadLine(std::string& s, std::size_t max = MaxLine);
  void ReadLineBack(std::string& s, std::size_t max = MaxLine);
  void ReadWrappedLine(std::string& s, std::size_t max);
  // Wraps so that joining the pieces gives back the text of the line.
  void ReadWrappedLineAlt(std::string& s, std::size_t max);
  // The next line that is not a control line; empty when only control lines
  // are left.
  void ReadBodyLine(std::string& s, std::size_t max);
  bool LastLineOpen() const { return !LineEnded_; }
  void DeleteLine();
  bool InsertLine(std::string_view s);
  void InsertText(std::string_view s) { InsertLine(s); }
  // False when the line did not fit.
  bool AppendLine(std::string_view s);
  bool FindText(std::string_view s);
  bool FindNext(std::string_view s);
  // The start of the body: behind the area line and the control lines that
  // follow it. The cursor is left there.
  std::size_t GotoBody();
  // Bytes of the body; the cursor is left at its start.
  std::size_t TextLength();
  void DebugString(std::string& s) const;

  // Control lines (control_lines.cpp). Names are passed with their 0x01.
  void SetArea(const std::string& tag);
  void GetAreaTag(std::string& tag);
  void GetKludge(std::string_view name, std::string& value);
  bool RemoveKludge(std::string_view name);
  void RemoveAllKludges(std::string_view name);
  void SetKludge(std::string_view name, std::string_view value);
  void StripControlLines();
  bool SetMsgId(TMsgIdSerials& serials);
  void MakeMsgIdValue(std::string& value, TMsgIdSerials& serials);
  void SetIntl();
  void AddOrigin(const std::string& originText, const TNodeAddr& addr);
  void AddPath(const TNodeAddr& addr);
  // Calls visit with each address of the PATH lines (the first of them and
  // those right behind it) in order, and the number of the PATH line it
  // stands in (0 for the first). An entry gives only the parts it names
  // ("101" the node), the others stay from the entry before; the zone stays
  // 0 unless an entry names one. True as soon as visit answers true.
  bool AnyPathAddr(const std::function<bool(const TNodeAddr&, int line)>& visit) const;
  // Adds the addresses, in this order, to the SEEN-BY lines behind the last
  // origin line (a line is started when there is none), each in its sorted
  // place; the lines are looked up once for all of them. An element of the
  // result is false when its address was there already.
  std::vector<bool> AddSeenBys(std::span<const TNodeAddr> addrs);
  // The same into added, whose room a caller can keep from one message to
  // the next.
  void AddSeenBys(std::span<const TNodeAddr> addrs, std::vector<bool>& added);
  bool AddSeenBy(const TNodeAddr& addr);
  void ReformatSeenBy(std::size_t width);
  bool AddVia(const TNodeAddr& addr, const std::string& text);
  // Derives the kind (unless keepType) and the full addresses from the area
  // line and the control lines. A base that stores the kind itself passes
  // keepType so the text cannot override it.
  void ParseKludges(bool keepType = false);

 private:
  // Position of the first byte behind the line that holds pos (CR and a
  // following LF included).
  std::size_t NextLineStart(std::size_t pos) const;
  std::size_t LineStart(std::size_t pos) const;
  // Text of the line that starts at pos, without its line end.
  std::string_view LineAt(std::size_t pos) const;
  std::size_t Find(std::string_view s, std::size_t from) const;
  std::size_t FindLast(std::string_view s) const;
  // First line at or behind from that starts with prefix.
  std::size_t FindLineStarting(std::string_view prefix, std::size_t from) const;
  bool StartsLine(std::size_t pos) const;
  // One address of the SEEN-BY lines: where its "net/" (npos when it is
  // written as the node alone) and its node stand.
  struct SeenByEntry {
    uint32_t net, node;
    std::size_t netPos, nodePos, nodeEnd;
  };
  // Puts addr into the SEEN-BY lines that start at pos unless it is there;
  // entries is room for their list. False when it was there.
  bool InsertSeenBy(std::size_t pos, const TNodeAddr& addr, std::vector<SeenByEntry>& entries);
  // Writes one SEEN-BY line of addrs at place (the start of a line, or the
  // text end, where it starts a line), as adding them one by one to an empty
  // SEEN-BY line there gives; the duplicates among them are marked false in
  // added (which comes all true). False, with the text as it was and added
  // all true, when the whole line does not fit.
  bool WriteSeenByLine(std::size_t place, std::span<const TNodeAddr> addrs, std::vector<bool>& added);
  // A control line counts only at the text start or right behind a line end
  // or its own 0x01, not inside a body line.
  bool IsPresentControl(std::size_t pos) const;
  // Whether s is a view of the text.
  bool InText(std::string_view s) const;
  // Replaces len bytes at pos by the pieces, one after the other (a piece may
  // be a view of the text itself). Refused, with the report of a line that
  // does not fit, when the text would grow beyond the buffer.
  bool Splice(std::size_t pos, std::size_t len, std::span<const std::string_view> pieces);
  bool Splice(std::size_t pos, std::size_t len, std::string_view with) { return Splice(pos, len, {&with, 1}); }
  void ReportNoRoom(std::span<const std::string_view> pieces) const;
  // Inserts the pieces at the cursor and puts the cursor behind them.
  bool InsertPieces(std::span<const std::string_view> pieces);
  // InsertLine of the texts joined, without putting them together first.
  template <class... Texts>
  bool InsertLineOf(const Texts&... texts) {
    const std::string_view pieces[] = {std::string_view(texts)..., std::string_view(&CR, 1)};
    return InsertPieces(pieces);
  }
  bool ReplaceLine(std::size_t pos, std::string_view line);
  void ReadWrapped(std::string& s, std::size_t max, bool alt);
  void EmptyText();

  std::unique_ptr<char[]> Text_;
  std::size_t TextEnd_ = 0;
  std::size_t Cursor_ = 0;
  int32_t BufSize_ = 0;
  bool LineEnded_ = true;
};
