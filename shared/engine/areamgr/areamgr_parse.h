#pragma once
// The request language of the area manager, without any effect: which names
// reach the area manager, what a request line asks for, which %-command a
// text names, the options behind an area tag and the wildcard rules. The
// request object (areamgr_request.h) carries the results out.
#include <cstdint>
#include <string>

// Whether a netmail to this name goes to the area manager: the first word
// of the name against "AREAMGR AREAFIX TAVRIX" and the extra name (the
// language's own name of the area manager).
bool IsAreaMgrNameOf(const std::string& name, const std::string& extraName);

// One line of a request (or one word of its subject).
struct TMgrLine {
  enum class Kind { Skip, End, Command, Connect, Disconnect };
  Kind kind = Kind::Skip;
  std::string text;  // the command after '%', or the tag with its options
};
// A comment from ';' on is dropped, the rest trimmed and upper-cased.
TMgrLine ParseMgrLine(const std::string& raw);

// The command a subject word stands for ("-L" is "%LIST"); '' for others.
std::string SubjectSwitchCommand(const std::string& word);

enum class TMgrCmd {
  None,
  List,
  Query,
  Unlinked,
  Avail,
  Status,
  Help,
  Pause,
  Resume,
  Compress,
  Pwd,
  PktPwd,
  NewAreaInfoOff,
  NewAreaInfoOn,
  ConnectAll,
  DisconnectAll,
  Rescan,
  Days,
};
struct TMgrCommand {
  TMgrCmd cmd = TMgrCmd::None;
  std::string arg;   // COMPRESS, PWD, PKTPWD: the second word
  int32_t number = 0;  // RESCAN, DAYS
};
// The %-command of the text behind the '%' (upper case).
TMgrCommand ParseMgrCommand(const std::string& text);

// Whether a value from a request may go into a store line: no control byte,
// neither below 0x20 (a line feed would start a line, even a section, of its
// own) nor DEL.
bool IsStorableMgrValue(const std::string& value);

// A connect line: the tag, and the rescan options of its second and third
// words (split at ',' and '/'). hasOptions is set when an R option was given;
// rescanCount and rescanDays change only when their option is there.
struct TConnectLine {
  std::string tag;
  bool hasOptions = false;
};
TConnectLine ParseConnectLine(const std::string& line, int32_t& rescanCount, int32_t& rescanDays);

// Wildcard patterns: "ECH*" stands at the start of the tag; "*ECHO" (and
// "AB*ECHO", the part before the first '*' being dropped) for a connect must
// first occur at the tag's end, for a disconnect first occur later than the
// tag's first character. A pattern that leaves nothing matches every tag.
bool WildcardMatchesAll(const std::string& pattern);
bool ConnectWildcardMatch(const std::string& pattern, const std::string& tag);
bool DisconnectWildcardMatch(const std::string& pattern, const std::string& tag);
