/*
 * Turns the text of an area manager request into plain values and changes nothing: name checks,
 * line kinds, %-commands, connect options and wildcard tests. Every function works only on the
 * strings it is handed and shares no state with the others. Keyword comparisons are exact and
 * case-sensitive, so callers pass upper-cased text, as ParseMgrLine returns it. The number helpers
 * and FixedPart in the unnamed namespace serve the command, option and wildcard parsers alike.
 */
#include "shared/engine/areamgr/areamgr_parse.h"

#include <array>

#include "support/znlib/znstring.h"

namespace {

const znstring::CharSet kBlank(" ");

// rfind starting at position 0 can only find the prefix at the start, so "PKTPWD" does not count
// as starting with "PWD".
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The number behind the first of the separators; 0 when there is none or it
// does not convert.
int32_t NumberAfter(const std::string& text, const char* separators) {
  const size_t at = text.find_first_of(separators);
  if (at == std::string::npos) return 0;
  int32_t n = 0;
  // Everything after the first separator is trimmed and converted whole; for "RESCAN=X" the
  // conversion fails and 0 comes back, the same as for an absent number.
  if (!znstring::STR2LONG(znstring::TRIM(text.substr(at + 1)), n)) return 0;
  return n;
}

// Unlike NumberAfter, this tells a missing or bad number apart from 0, so a caller can leave its
// value alone; rely on n only when true comes back.
bool HasNumberAfter(const std::string& text, const char* separators, int32_t& n) {
  const size_t at = text.find_first_of(separators);
  return at != std::string::npos && znstring::STR2LONG(znstring::TRIM(text.substr(at + 1)), n);
}

// The wildcard's fixed part and whether it must stand at the tag's start.
std::string FixedPart(const std::string& pattern, bool& atStart) {
  const size_t star = pattern.find('*');
  // Only a '*' in last place puts the fixed part at the tag's start: for "ECH*" star is 3 and
  // size-1 is 3, giving "ECH"; "AB*CD" keeps only "CD".
  atStart = star == pattern.size() - 1;
  return atStart ? pattern.substr(0, star) : pattern.substr(star + 1);
}

}  // namespace

bool IsAreaMgrNameOf(const std::string& name, const std::string& extraName) {
  const std::string first = znstring::STUPCASE(znstring::TRIM(znstring::EXTRACTWORD(1, name, kBlank)));
  if (first.empty()) return false;
  const std::string names = "AREAMGR AREAFIX TAVRIX " + znstring::STUPCASE(extraName);
  const znstring::CharSet delims(" ,");
  const uint8_t count = znstring::WORDCOUNT(names, delims);
  for (uint8_t n = 1; n <= count; ++n)
    if (znstring::EXTRACTWORD(n, names, delims).substr(0, 15) == first) return true;
  return false;
}

TMgrLine ParseMgrLine(const std::string& raw) {
  // Control lines count before trimming, which would take the 0x01 away.
  if (!raw.empty() && raw[0] == '\x01') return {};
  // Everything from the first ';' on goes before trimming, so "  %Rescan=10 ; alle" leaves
  // "%RESCAN=10", and a comment-only line becomes empty and stays Skip.
  std::string line = raw.substr(0, raw.find(';'));
  line = znstring::STUPCASE(znstring::TRIM(line));
  TMgrLine result;
  if (line.empty()) return result;
  // This must come before the '-' branch, or a tear line "--- X" would become a disconnect request
  // for "-- X".
  if (StartsWith(line, "---")) {
    result.kind = TMgrLine::Kind::End;
  } else if (line[0] == '%') {
    result.kind = TMgrLine::Kind::Command;
    result.text = line.substr(1);
  } else if (line[0] == '+') {
    result.kind = TMgrLine::Kind::Connect;
    result.text = znstring::TRIM(line.substr(1));
  } else if (line[0] == '-') {
    result.kind = TMgrLine::Kind::Disconnect;
    result.text = znstring::TRIM(line.substr(1));
  } else {
    result.kind = TMgrLine::Kind::Connect;
    result.text = line;
  }
  return result;
}

std::string SubjectSwitchCommand(const std::string& word) {
  static const std::array<std::pair<const char*, const char*>, 8> kSwitches{{
      {"-L", "%LIST"},
      {"-Q", "%QUERY"},
      {"-H", "%HELP"},
      {"-?", "%HELP"},
      {"-U", "%UNLINKED"},
      {"-S", "%STATUS"},
      {"-P", "%PAUSE"},
      {"-A", "%ACTIV"},
  }};
  for (const auto& [sw, cmd] : kSwitches)
    if (word == sw) return cmd;
  return "";
}

TMgrCommand ParseMgrCommand(const std::string& text) {
  TMgrCommand c;
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (text == n) return true;
    return false;
  };
  auto secondWord = [&] {
    return znstring::TRIM(znstring::EXTRACTWORD(2, text, znstring::CharSet(" =")));
  };
  if (is({"LIST", "L"})) c.cmd = TMgrCmd::List;
  else if (is({"QUERY"})) c.cmd = TMgrCmd::Query;
  else if (is({"UNLINKED"})) c.cmd = TMgrCmd::Unlinked;
  else if (is({"AVAIL", "AVAILABLE"})) c.cmd = TMgrCmd::Avail;
  else if (is({"STATUS"})) c.cmd = TMgrCmd::Status;
  else if (is({"HELP", "HILFE"})) c.cmd = TMgrCmd::Help;
  else if (is({"PAUSE"})) c.cmd = TMgrCmd::Pause;
  else if (is({"RESUME", "ACTIV", "ACTIVE"})) c.cmd = TMgrCmd::Resume;
  else if (is({"ALL", "+ALL", "+*"})) c.cmd = TMgrCmd::ConnectAll;
  else if (is({"-ALL", "-*"})) c.cmd = TMgrCmd::DisconnectAll;
  else if (StartsWith(text, "COMPRESS")) c = {TMgrCmd::Compress, secondWord(), 0};
  else if (StartsWith(text, "PWD")) c = {TMgrCmd::Pwd, secondWord(), 0};
  else if (StartsWith(text, "PKTPWD")) c = {TMgrCmd::PktPwd, secondWord(), 0};
  else if (StartsWith(text, "NEWAREAINFO-")) c.cmd = TMgrCmd::NewAreaInfoOff;
  else if (StartsWith(text, "NEWAREAINFO")) c.cmd = TMgrCmd::NewAreaInfoOn;
  else if (StartsWith(text, "RESCAN")) c = {TMgrCmd::Rescan, "", NumberAfter(text, "=")};
  else if (StartsWith(text, "DAYS")) c = {TMgrCmd::Days, "", NumberAfter(text, " :=")};
  return c;
}

bool IsStorableMgrValue(const std::string& value) {
  // The byte is compared unsigned so bytes from 0x80 up pass; as a signed char they would be
  // negative and fall below 0x20.
  for (char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') return false;
  return true;
}

TConnectLine ParseConnectLine(const std::string& line, int32_t& rescanCount, int32_t& rescanDays) {
  const znstring::CharSet delims(",/");
  TConnectLine result;
  result.tag = znstring::TRIM(znstring::EXTRACTWORD(1, line, delims));
  // Only the second and third words are read: in "ECHO,X=1,R=2,R=3" the X option is passed over,
  // R=2 sets the count and the fourth word is never looked at.
  for (uint8_t n = 2; n <= 3; ++n) {
    const std::string word = znstring::TRIM(znstring::EXTRACTWORD(n, line, delims));
    if (StartsWith(word, "R")) {
      rescanCount = NumberAfter(word, ":=");
      result.hasOptions = true;
    } else if (StartsWith(word, "D")) {
      int32_t days = 0;
      if (HasNumberAfter(word, ":=", days)) rescanDays = days;
    }
  }
  return result;
}

bool WildcardMatchesAll(const std::string& pattern) {
  bool atStart = false;
  return FixedPart(pattern, atStart).empty();
}

bool ConnectWildcardMatch(const std::string& pattern, const std::string& tag) {
  bool atStart = false;
  const std::string fixed = FixedPart(pattern, atStart);
  const size_t at = tag.find(fixed);
  if (fixed.empty()) return true;
  if (at == std::string::npos) return false;
  // Only the first occurrence counts: "*ECHO" in "ECHO.ECHO" is found at 0, and 0 + 4 is not 9, so
  // there is no match though the tag ends in ECHO.
  return atStart ? at == 0 : at + fixed.size() == tag.size();
}

bool DisconnectWildcardMatch(const std::string& pattern, const std::string& tag) {
  bool atStart = false;
  const std::string fixed = FixedPart(pattern, atStart);
  const size_t at = tag.find(fixed);
  if (fixed.empty()) return true;
  if (at == std::string::npos) return false;
  // "*ECHO" matches "ABC.ECHO.X", found at 4, but not "ECHO", where it is found at 0.
  return atStart ? at == 0 : at > 0;
}
