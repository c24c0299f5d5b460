// The list exports and statistics of the configuration object.
#include "programs/configurator/area_lists.h"
#include "programs/configurator/cfg_editor.h"
#include "programs/configurator/password_list.h"
#include "programs/configurator/statistics_lists.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

// Empty collections used when the editor has no area or link store, so each builder runs over no
// items instead of dereferencing a null pointer.
const TAreaCollection kNoAreas;
const TLinkCollection kNoLinks;

}  // namespace

// Both groups and file name must be non-empty. The export message is printed before the file is
// written.
void TCfgEditor::WriteEchoStatistics(const std::string& Groups, const std::string& File) {
  if (Groups.empty() || File.empty()) return;
  MessageProc(0, "Export Area Statistik (" + File + ")", 4);
  WriteListFile(File, EchoStatisticsLines(AreaList ? *AreaList : kNoAreas, Groups, zndate::TODAY()));
}

// Only the file name is checked here; the groups go to the builder unchanged.
void TCfgEditor::WriteLinkStatistics(const std::string& Groups, const std::string& File) {
  if (File.empty()) return;
  MessageProc(0, "Export Link Statistik (" + File + ")", 4);
  WriteListFile(File, LinkStatisticsLines(LinkList ? *LinkList : kNoLinks, Groups));
}

void TCfgEditor::ResetAreaStatistics() {
  if (AreaList) AreaList->ResetStatistics();
}

void TCfgEditor::ResetLinkStatistics() {
  if (LinkList) ResetLinkCounters(*LinkList, zndate::TODAY());
}

// The address is parsed into a zeroed node address. An unknown link returns false before any file
// is opened.
bool TCfgEditor::WriteOrderedAreaList(const std::string& Address, const std::string& File) {
  TNodeAddr addr{};
  znstring::ADDRSTRTOADDR(Address, addr);
  const TLink* link = FindLink(addr);
  if (!link) return false;
  return WriteListFile(File, OrderedAreaLines(AreaList ? *AreaList : kNoAreas, *link));
}

bool TCfgEditor::WriteAreaTagList(const std::string& Groups, bool WithDesc, const std::string& File) {
  return WriteListFile(File, AreaTagLines(AreaList ? *AreaList : kNoAreas, Groups, WithDesc));
}

bool TCfgEditor::WriteRuleFileList(const std::string& Groups, bool WithDesc, const std::string& File) {
  return WriteListFile(File, RuleFileLines(AreaList ? *AreaList : kNoAreas, Groups, WithDesc));
}

bool TCfgEditor::WriteZeroLinkEchos(const std::string& Groups, const std::string& File) {
  return WriteListFile(File, ZeroLinkLines(AreaList ? *AreaList : kNoAreas, Groups, zndate::TODAY()));
}

bool TCfgEditor::WriteNoTrafficEchos(const std::string& Groups, const std::string& File) {
  return WriteListFile(File, NoTrafficLines(AreaList ? *AreaList : kNoAreas, Groups, zndate::TODAY()));
}

// The format text is parsed into its parts first. The list is written with private file mode, so
// only the owner can read the passwords.
bool TCfgEditor::WritePasswordList(const std::string& Format, const std::string& File) {
  return WriteListFile(File, PasswordLines(LinkList ? *LinkList : kNoLinks, ParsePasswordFormat(Format)),
                       platform::kPrivateFileMode);
}
