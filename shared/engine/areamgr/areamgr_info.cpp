// The area manager's information commands (area lists, status, help, the
// uplinks' lists) and the settings a link may change itself (packer,
// passwords).
#include "platform/case_lookup.h"
#include "platform/file_system.h"
#include "shared/config/area_collection.h"
#include "shared/config/group_record.h"
#include "shared/config/language_table.h"
#include "shared/config/link_collection.h"
#include "shared/config/log_lines.h"
#include "shared/config/processor_flags.h"
#include "shared/config/shipped_files.h"
#include "shared/config/text_lines.h"
#include "shared/engine/areamgr/areamgr_parse.h"
#include "shared/engine/areamgr/areamgr_request.h"
#include "shared/fileio/archive_type.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

namespace {

// Descriptions shorter than kShortDesc go on one line; longer ones are split after kDescFirstPart
// characters.
constexpr size_t kShortDesc = 50;
constexpr size_t kDescFirstPart = 45;
// Passwords of 16 or more characters are refused before storing, so this cut does not shorten any
// accepted password.
constexpr size_t kMaxMgrPwd = 15;
// The reply to a password with control bytes, which is never stored.
constexpr const char* kUnstorablePassword = "Passwort mit Steuerzeichen abgelehnt, nicht geaendert";
constexpr size_t kMaxCompressLine = 80;

std::string FileInHome(const std::string& home, const std::string& name) {
  return platform::ResolvePath(home + name);
}

// The value is read as signed, so 0 and values of 2^31 or more mean no limit. Kilobytes are
// rounded down: 524288 gives "512 kB", 1500 gives "1 kB".
std::string KbLimit(uint32_t bytes) {
  const int32_t limit = static_cast<int32_t>(bytes);
  return limit <= 0 ? " no Limit" : std::to_string(limit / 1024) + " kB";
}

// "1 Area", "2 Areas": the count lines of the lists.
std::string AreaCount(int count) { return std::to_string(count) + (count == 1 ? " Area" : " Areas"); }

}  // namespace

// Marks an area read-only for this link when the link's level is under the write level or the area
// itself is read-only.
std::string TAreaMgrRequest::Suffix(const TArea& area) const {
  const bool readOnly = link_->Rec.Level < area.Rec.WriteLevel || area.TestFlag(AreaFlag::ReadOnly);
  return readOnly ? LangText(2891) : "";
}

// Reads the groups on first use; an unknown letter gives an empty name.
std::string TAreaMgrRequest::GroupName(char letter) {
  if (!c_.groups) c_.outlet.ReadGroups();
  if (c_.groups)
    for (const GroupRecord& g : *c_.groups)
      if (g.Letter == letter) return g.Desc;
  return "";
}

// Writes a header only when the group differs from previous, then remembers the group.
void TAreaMgrRequest::GroupHeader(char group, char& previous) {
  if (group == previous) return;
  previous = group;
  AddLine(" ");
  AddLine("> Gruppe " + std::string(1, group) + "  " + GroupName(group));
  AddLine(" ");
}

// When the reply budget refuses a list for this sender in this run, nothing is logged or written.
void TAreaMgrRequest::CmdList() {
  if (!c_.replies.Take(addr_, MgrReplyKind::List)) return;
  c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "%LIST");
  NewReplyPart("Areamgr: " + LangText(2902));
  if (!c_.areas) return;
  AddLine("\r" + std::string(30, '-') + "\r" + LangText(2902));
  AddLine(std::string(30, '-'));
  AddLine(LangText(2903));
  AddLine(" ");
  int available = 0, ordered = 0;
  bool first = true;
  char previous = 0;
  // A sorted view: the store keeps the order the sysop gave it.
  for (const TArea* item : c_.areas->SortedView(AreaSortMode::Group)) {
    const TArea& area = *item;
    if (!Offered(area)) continue;
    // Starting previous one past the first group makes the first area always get a header.
    if (first) previous = static_cast<char>(area.Rec.Group + 1);
    first = false;
    GroupHeader(area.Rec.Group, previous);
    ++available;
    std::string mark = " ";
    if (area.IsConnected(link_)) {
      mark = "*";
      ++ordered;
    }
    // The mark and the tag padded to 25 take 26 columns, which is why the second line of a long
    // description is indented by 26.
    const std::string head = mark + znstring::PAD(area.Rec.Tag, 25) + " ";
    const std::string& desc = area.Rec.Desc;
    if (desc.empty()) {
      AddLine(head + Suffix(area));
    } else if (desc.size() < kShortDesc) {
      AddLine(head + desc + " " + Suffix(area));
    } else {
      AddLine(head + desc.substr(0, kDescFirstPart) + " " + Suffix(area));
      // The rest from character 45 onward; a 60-character description gives 45 on the first line
      // and 15 on the second.
      AddLine(std::string(26, ' ') + desc.substr(kDescFirstPart));
    }
  }
  AddLine(" ");
  AddLine("> " + AreaCount(available) + " verfuegbar");
  AddLine("> " + AreaCount(ordered) + " bestellt");
  NewReplyPart("");
}

void TAreaMgrRequest::CmdQuery() {
  if (!c_.replies.Take(addr_, MgrReplyKind::Query)) return;
  c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "%QUERY");
  NewReplyPart("Areamgr: " + LangText(2904));
  if (!c_.areas) return;
  AddLine(std::string(28, '-'));
  AddLine(LangText(2904));
  AddLine(std::string(28, '-'));
  int count = 0;
  bool first = true;
  char previous = 0;
  // A sorted view: the store keeps the order the sysop gave it.
  for (const TArea* item : c_.areas->SortedView(AreaSortMode::Group)) {
    const TArea& area = *item;
    // Only areas the link is connected to are listed, whether or not they are offered; mandatory
    // ones get an extra mark.
    if (!area.IsConnected(link_)) continue;
    if (first) previous = static_cast<char>(area.Rec.Group + 1);
    first = false;
    GroupHeader(area.Rec.Group, previous);
    std::string suffix = Suffix(area);
    if (area.TestFlag(AreaFlag::Mandatory)) suffix += LangText(2886);
    if (area.Rec.Desc.empty())
      AddLine(area.Rec.Tag + " " + suffix);
    else
      AddLine(znstring::PAD(area.Rec.Tag, 30) + " " + area.Rec.Desc + suffix);
    ++count;
  }
  AddLine(" ");
  AddLine("> " + AreaCount(count) + " bestellt");
  NewReplyPart("");
}

void TAreaMgrRequest::CmdUnlinked() {
  if (!c_.replies.Take(addr_, MgrReplyKind::Unlinked)) return;
  c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "%UNLINKED");
  NewReplyPart("Areamgr: " + LangText(2905));
  if (!c_.areas) return;
  AddLine(std::string(33, '-'));
  AddLine(LangText(2905));
  AddLine(std::string(33, '-'));
  int count = 0;
  // A sorted view: the store keeps the order the sysop gave it.
  for (const TArea* item : c_.areas->SortedView(AreaSortMode::Tag)) {
    const TArea& area = *item;
    // Offered areas the link is not connected to, in tag order and without group headers.
    if (!Offered(area) || area.IsConnected(link_)) continue;
    if (area.Rec.Desc.empty())
      AddLine(area.Rec.Tag + Suffix(area));
    else
      AddLine(znstring::PAD(area.Rec.Tag, 30) + " " + area.Rec.Desc + Suffix(area));
    ++count;
  }
  AddLine(" ");
  AddLine(count == 0 ? LangText(2947) : std::to_string(count) + " Areas gelistet");
  NewReplyPart("");
}

// Each uplink list file the link may see (its group, enough level) is sent as a reply part of its
// own. When none is sent, a notice and the full list follow, and CmdList checks its own budget.
void TAreaMgrRequest::CmdAvail() {
  if (!c_.replies.Take(addr_, MgrReplyKind::Avail)) return;
  c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "%AVAIL");
  c_.outlet.ReadUplinks();
  bool sent = false;
  if (c_.uplinks) {
    for (const auto& uplink : *c_.uplinks) {
      if (!link_->InGroup(std::string(1, uplink->Rec.Group)) || uplink->Rec.EchoListFile.empty() ||
          link_->Rec.Level < uplink->Rec.ReadLevel)
        continue;
      // Only the list files the sysop configured are read.
      std::string file = FileInHome(c_.homeDir, uplink->Rec.EchoListFile);
      // The file is looked for in the home directory first, then at the path as configured.
      if (!platform::PathExists(file)) file = platform::ResolvePath(uplink->Rec.EchoListFile);
      std::string content;
      if (!platform::PathExists(file) || platform::ReadWholeFile(file, content) != 0) continue;
      NewReplyPart(LangText(2950) + " " + std::string(1, uplink->Rec.Group));
      const std::string name = GroupName(uplink->Rec.Group);
      AddLine(LangText(2951) + " " + (name.empty() ? std::string(1, uplink->Rec.Group) : name));
      AddLine(" ");
      for (const std::string& line : TextLines(content)) {
        const std::string trimmed = znstring::TRIM(line);
        if (!trimmed.empty()) AddLine(trimmed);
      }
      sent = true;
    }
  }
  if (!sent) {
    NewReplyPart(LangText(2952));
    AddLine(LangText(2953));
    CmdList();
  }
}

void TAreaMgrRequest::CmdStatus() {
  if (!c_.replies.Take(addr_, MgrReplyKind::Status)) return;
  c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "%STATUS");
  NewReplyPart("Areamgr: Status");
  if (!link_->TestFlag(LinkFlag::Active))
    AddLine(LangText(2921));
  else if (!link_->TestFlag(LinkFlag::ReadOnly))
    AddLine(LangText(2920));
  else
    AddLine(LangText(2920) + " " + LangText(2891));
  AddLine(LangText(link_->TestFlag(LinkFlag::Notify) ? 2922 : 2923));
  if (link_->TestFlag(LinkFlag::ChangePwdOk)) AddLine(LangText(2944));
  if (link_->TestFlag(LinkFlag::NewAreaInfo)) AddLine(LangText(2945));
  AddLine(LangText(2924) + ArcLetterToName(link_->Rec.Packer));
  AddLine(LangText(2925) + KbLimit(link_->Rec.MaxPktSize));
  AddLine(LangText(2926) + KbLimit(link_->Rec.MaxZipSize));

  const std::string routeFile = FileInHome(c_.homeDir, "txrroute.cfg");
  std::string content;
  if (platform::PathExists(routeFile) && platform::ReadWholeFile(routeFile, content) == 0) {
    AddLine("\r" + LangText(2927) + "\r");
    bool matched = false;
    for (const std::string& raw : TextLines(content)) {
      // Text after ';' is dropped; a line is shown when the first address on it equals the
      // sender's address.
      const std::string line = znstring::TRIM(raw.substr(0, raw.find(';')));
      if (line.empty()) continue;
      TNodeAddr first{};
      znstring::PARSEADDR(line, NullAddr, first);
      if (!znstring::SAMEADDR(first, addr_)) continue;
      AddLine(LangText(2928) + " " + line);
      matched = true;
    }
    if (!matched) AddLine(LangText(2929));
  } else {
    AddLine(LangText(2930));
  }
  AddLine("\r" + LangText(2936) + "\r");
  // One line for each group letter the link holds, with the group's name.
  for (char letter : link_->Rec.Group) AddLine(std::string(1, letter) + " - " + GroupName(letter));
  NewReplyPart("");
}

// A missing or unreadable help file is only logged; the sender gets no reply, though the budget
// was already taken.
void TAreaMgrRequest::CmdHelp() {
  if (!c_.replies.Take(addr_, MgrReplyKind::Help)) return;
  // The sysop's own help file in the home directory, else the one shipped
  // with the programs.
  std::string file = FileInHome(c_.homeDir, "AREAFIX.HLP");
  if (!platform::PathExists(file)) file = FindShippedFile(c_.programDir, "AREAFIX.HLP");
  std::string content;
  if (!platform::PathExists(file) || platform::ReadWholeFile(file, content) != 0) {
    MessageProc(-1, LangText(10) + " AREAFIX.HLP", 1);
    return;
  }
  NewReplyPart(LangText(2919));
  for (const std::string& line : TextLines(content)) AddLine(line);
  NewReplyPart("");
}

void TAreaMgrRequest::CmdCompress(const std::string& nameIn) {
  const std::string name = znstring::STUPCASE(znstring::TRIM(nameIn));
  // Packer types count from 1, hence packers[t - 1]; a packer is usable only with both an extract
  // and an add command.
  const PackerRow& packers = c_.packerTable[GenericPackers];
  auto usable = [&](ArchiveType t) {
    const PackerEntry& p = packers[t - 1];
    return !p.Extract.empty() && !p.Add.empty();
  };
  // A name equal to a usable packer's name sets the link's packer and confirms old and new. "?" or
  // any other name gets the list of usable packers, cut to 80 characters.
  if (name != "?") {
    for (ArchiveType t = 1; t <= PackerTypes; ++t) {
      if (ArcTypeToName(t) != name || !usable(t)) continue;
      const ArchiveType oldType = ArcLetterToType(link_->Rec.Packer);
      const ArchiveType newType = ArcTypeFromName(name);
      const char letter = ArcTypeToLetter(newType);
      // Modified is set only when the letter changes; the confirmation is written either way.
      if (letter != link_->Rec.Packer) {
        link_->Rec.Packer = letter;
        link_->Modified = true;
      }
      AddLine(LangText(2931) + ArcTypeToName(oldType) + LangText(2932) + ArcTypeToName(newType) +
              LangText(2933));
      return;
    }
  }
  AddLine(LangText(2935));
  std::string line;
  for (ArchiveType t = 1; t <= PackerTypes; ++t)
    if (usable(t)) line += " " + ArcTypeToName(t);
  AddLine(line.substr(0, kMaxCompressLine));
}

// Checks run in order: the right to change, an empty value (no reply), control bytes, 16 or more
// characters, fewer than 3. An accepted value is stored upper-cased, e.g. "abc" as "ABC".
void TAreaMgrRequest::CmdPwd(const std::string& password) {
  // The password itself is never logged.
  c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "change MGR password");
  if (!link_->TestFlag(LinkFlag::ChangePwdOk)) {
    AddLine(LangText(2943));
  } else if (password.empty()) {
  } else if (!IsStorableMgrValue(password)) {
    AddLine(kUnstorablePassword);
  } else if (password.size() >= 16) {
    AddLine(LangText(2939));
  } else if (password.size() < 3) {
    AddLine(LangText(2938));
  } else {
    link_->Rec.MgrPwd = znstring::STUPCASE(password).substr(0, kMaxMgrPwd);
    link_->Modified = true;
    AddLine(LangText(2937));
  }
}

// Same order of checks as the manager password, with kMaxPktPwdLength as upper bound; the accepted
// value is stored upper-cased.
void TAreaMgrRequest::CmdPktPwd(const std::string& password) {
  c_.outlet.WriteLog(LogKind::AreaMgr, link_, nullptr, "change PKT password");
  if (!link_->TestFlag(LinkFlag::ChangePwdOk)) {
    AddLine(LangText(2943));
  } else if (password.empty()) {
  } else if (!IsStorableMgrValue(password)) {
    AddLine(kUnstorablePassword);
  } else if (password.size() > kMaxPktPwdLength) {
    AddLine(LangText(2942));
  } else if (password.size() < 3) {
    AddLine(LangText(2941));
  } else {
    link_->Rec.PktPwd = znstring::STUPCASE(password).substr(0, kMaxPktPwdLength);
    link_->Modified = true;
    AddLine(LangText(2940));
  }
}
