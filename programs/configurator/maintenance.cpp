/*
 * Bulk maintenance over the area and link lists held in context_. It sets values on all areas of
 * chosen groups, changes links by group, drops dead or unlinked areas after asking, and imports
 * descriptions and rule file names from text lists. Each touched record gets its Modified flag;
 * dropping an area sets the collection's flag. Questions go through prompt_. The drop loops
 * advance their index only when an area stays, because DropArea erases it from Items. The import
 * functions return -1 when the list file can't be read or there are no areas.
 */
#include "programs/configurator/maintenance.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/file_system.h"
#include "programs/configurator/area_edit.h"
#include "programs/configurator/list_file.h"
#include "shared/config/text_lines.h"
#include "shared/engine/areamgr/echo_list.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/fileio/file_paths.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/filenames.h"
#include "support/znlib/znstring.h"
#include "ui/commands.h"
#include "ui/message_box.h"

namespace {

// Blank or unparsable text leaves the field unchanged, so an empty form entry means "keep".
bool SetNumber(const std::string& text, uint16_t& field) {
  uint16_t n = 0;
  if (text.empty() || !znstring::STR2WORD(znstring::TRIM(text), n)) return false;
  field = n;
  return true;
}

// The link a "Link hinzufügen" or "Link entfernen" text names; null for a
// text of at most one character or an address that is no link.
TLink* NamedLink(const TLinkCollection* links, const std::string& text, TNodeAddr& addr) {
  // addr is reset first, so for a short text the caller sees a zero zone.
  addr = {};
  if (text.size() <= 1) return nullptr;
  znstring::ADDRSTRTOADDR(text, addr);
  return links ? links->FindLink(addr) : nullptr;
}

std::string DroppedText(const TArea& area) {
  std::string text = area.Rec.Tag + "  ";
  if (area.Rec.BaseTyp != MsgBaseType::Passthrough) text += "lokal vorhanden\r";
  return text + std::to_string(area.Links.size());
}

bool IsLetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The description as it may be stored: no control bytes, 60 characters.
std::string CleanDescription(const std::string& text) {
  std::string clean;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  return clean.substr(0, kAreaDescSize);
}

}  // namespace

bool TMaintenance::CheckGlobalAreaValues(const TGlobalAreaValues& v) {
  TNodeAddr addr;
  // Only an address with a nonzero zone that names no link is refused. Text whose zone stays 0
  // passes, and ApplyGlobalAreaValues then finds no link for it.
  if (v.AddLink.size() > 1 && !NamedLink(context_.Links, v.AddLink, addr) && addr.Zone != 0) {
    prompt_.Ask("angegebener Link " + v.AddLink + "\rnicht vorhanden", ui::mfError | ui::mfOKButton);
    return false;
  }
  return true;
}

void TMaintenance::ApplyGlobalAreaValues(const TGlobalAreaValues& v) {
  if (!context_.Areas) return;
  TNodeAddr addr;
  // Both lookups reuse addr; only the returned pointers are used afterwards.
  TLink* add = NamedLink(context_.Links, v.AddLink, addr);
  TLink* remove = NamedLink(context_.Links, v.RemoveLink, addr);
  for (const auto& area : context_.Areas->Items) {
    AreaRecord& r = area->Rec;
    // Every area in a selected group is marked modified, even when no value changes.
    if (!GroupSelected(v.Groups, r.Group)) continue;
    area->Modified = true;
    if (!v.Origin.empty()) r.Origin = v.Origin.substr(0, kAreaOriginSize);
    // A group character at or below '/', such as a space, keeps the current group.
    if (v.NewGroup > '/') r.Group = v.NewGroup;
    SetNumber(v.MaxMsgs, r.MaxMsgs);
    SetNumber(v.MinMsgs, r.MinMsgs);
    SetNumber(v.DaysOld, r.DaysOld);
    SetNumber(v.WriteLevel, r.WriteLevel);
    SetNumber(v.ReadLevel, r.ReadLevel);
    if (!v.MainAka.empty()) {
      r.MainAka = {};
      znstring::ADDRSTRTOADDR(v.MainAka, r.MainAka);
    }
    if (!v.Uplink.empty()) {
      r.Uplink = {};
      znstring::ADDRSTRTOADDR(v.Uplink, r.Uplink);
      // The address is stored in any case, but only a known link is connected.
      if (TLink* uplink = FindLink(r.Uplink)) area->Connect(uplink, context_.Links);
    }
    // Any TakeFlags above a space copies the whole flag set.
    if (v.TakeFlags > ' ') r.AreaFlags = v.Flags;
    if (add) area->Connect(add, context_.Links);
    // The add runs before the remove, so naming the same link in both leaves it disconnected.
    if (remove && area->IsConnected(remove)) area->Disconnect(remove);
  }
}

bool TMaintenance::ApplyGlobalLinkChange(TGlobalLinkChoice choice, const std::string& groups,
                                         const std::string& value) {
  if (!context_.Links) return false;
  uint16_t level = 0;
  TNodeAddr aka;
  TArea* echo = nullptr;
  switch (choice) {
    case TGlobalLinkChoice::Level:
      // Every value is checked before any link is touched, so a bad value returns false with all
      // links unchanged.
      if (!znstring::STR2WORD(znstring::TRIM(value), level)) return false;
      break;
    case TGlobalLinkChoice::UseAka:
      if (!znstring::PARSEADDR(value, NullAddr, aka)) return false;
      break;
    case TGlobalLinkChoice::AddGroups:
      if (value.empty() || !std::all_of(value.begin(), value.end(), IsLetterOrDigit)) return false;
      break;
    case TGlobalLinkChoice::RemoveGroup:
      if (value.size() != 1 || !IsLetterOrDigit(value[0])) return false;
      break;
    case TGlobalLinkChoice::AddEcho:
      echo = context_.Areas ? context_.Areas->Find(znstring::STUPCASE(znstring::TRIM(value))) : nullptr;
      if (!echo) return false;
      break;
  }
  for (const auto& link : context_.Links->Items) {
    bool belongs = false;
    // A link belongs when it is in any of the group letters; empty groups select none.
    for (char letter : groups) belongs |= link->InGroup(std::string(1, letter));
    if (!belongs) continue;
    LinkRecord& r = link->Rec;
    link->Modified = true;
    switch (choice) {
      case TGlobalLinkChoice::Level: r.Level = level; break;
      case TGlobalLinkChoice::UseAka: r.UseAka = aka; break;
      // Letters already present are not removed: "AB" plus "BC" gives "ABBC", cut to
      // kLinkGroupSize.
      case TGlobalLinkChoice::AddGroups: r.Group = (r.Group + value).substr(0, kLinkGroupSize); break;
      // Removes every occurrence of the letter.
      case TGlobalLinkChoice::RemoveGroup: std::erase(r.Group, value[0]); break;
      case TGlobalLinkChoice::AddEcho: echo->Connect(link.get(), context_.Links); break;
    }
  }
  return true;
}

void TMaintenance::DropArea(TArea* area, const void* except) {
  TMsgBase* folder = context_.NetmailFolder();
  for (TLink* link : area->Links) {
    // Each linked node gets an Areamgr netmail reading "-" plus the tag. All except `except` also
    // get an AreaIsDown notice.
    link->SendNetmail("", "Areamgr", link->Rec.MgrPwd, "-" + area->Rec.Tag, folder, context_.Serials);
    if (link != except) context_.SayErr(link->Rec.Address, SayErrCode::AreaIsDown, area->Rec.Tag);
  }
  // Forget runs before the erase, which destroys the area the pointer refers to.
  context_.Forget(area);
  auto& items = context_.Areas->Items;
  items.erase(items.begin() + context_.Areas->IndexOf(area));
  context_.Areas->Modified = true;
}

int TMaintenance::DropNoTrafficAreas(const std::string& groups, int32_t today) {
  if (!context_.Areas) return 0;
  int offered = 0;
  for (size_t i = 0; i < context_.Areas->Items.size();) {
    TArea* area = context_.Areas->Items[i].get();
    const AreaRecord& r = area->Rec;
    // With today=1000, a StatDate of 997 qualifies (997 < 998) and 998 does not. A passthrough
    // area with no links is left out.
    const bool candidate = r.Typ == AreaKind::Echomail && GroupSelected(groups, r.Group) &&
                           r.Flow == 0 && r.StatDate < today - 2 &&
                           !(r.BaseTyp == MsgBaseType::Passthrough && area->Links.empty());
    if (!candidate) {
      ++i;
      continue;
    }
    ++offered;
    const uint16_t answer =
        prompt_.Ask(DroppedText(*area) + "x angemeldet, löschen ?\r[" +
                        std::to_string(today - r.StatDate) + " Tage down]",
                    ui::mfConfirmation | ui::mfYesNoCancel);
    // After Yes, i stays, since the next area slides into this place. No moves on, and Cancel ends
    // the walk, with this area already counted.
    if (answer == ui::cmYes)
      DropArea(area, nullptr);
    else if (answer == ui::cmNo)
      ++i;
    else
      break;
  }
  if (offered == 0) prompt_.Ask("kein entsprechende Area gefunden", ui::mfInformation | ui::mfOKButton);
  return offered;
}

int TMaintenance::DropZeroLinkAreas(const std::string& groups) {
  if (!context_.Areas) return 0;
  int offered = 0;
  for (size_t i = 0; i < context_.Areas->Items.size();) {
    TArea* area = context_.Areas->Items[i].get();
    const AreaRecord& r = area->Rec;
    const bool kind = r.Typ == AreaKind::Echomail || r.Typ == AreaKind::Ordered;
    TLink* uplink = area->UplinkLink();
    // This covers, for example, an ordered area whose only link is its own uplink, or one whose
    // uplink address names no known link.
    const bool offer =
        kind && GroupSelected(groups, r.Group) && area->Links.size() < 2 &&
        (r.BaseTyp == MsgBaseType::Passthrough || (area->Links.empty() && r.Typ == AreaKind::Ordered) ||
         (r.Uplink.Zone != 0 && uplink == nullptr) ||
         (area->Links.size() == 1 && r.Typ == AreaKind::Ordered && area->Links[0] == uplink));
    if (!offer) {
      ++i;
      continue;
    }
    ++offered;
    const uint16_t answer = prompt_.Ask(DroppedText(*area) + "x bestellt, löschen ?",
                                        ui::mfConfirmation | ui::mfYesNoCancel);
    if (answer == ui::cmYes) {
      // The area's files are erased while the area still exists. The uplink is passed as the
      // exception, so it gets no AreaIsDown notice.
      EraseAreaFiles(*area, {context_.Settings.HMBPath, context_.Settings.EzyMsgBase});
      DropArea(area, uplink);
    } else if (answer == ui::cmNo) {
      ++i;
    } else {
      break;
    }
  }
  if (offered == 0) prompt_.Ask("kein entsprechende Area gefunden", ui::mfInformation | ui::mfOKButton);
  return offered;
}

int TMaintenance::ImportAreaDescriptions(const std::string& groups, const std::string& listFile,
                                         bool overwrite) {
  std::string content;
  if (platform::ReadWholeFile(listFile, content) != 0 || !context_.Areas) return -1;
  int changed = 0;
  for (const auto& area : context_.Areas->Items) {
    // Without overwrite, areas that already have a description are skipped.
    if (!GroupSelected(groups, area->Rec.Group) || (!overwrite && !area->Rec.Desc.empty())) continue;
    std::string desc;
    if (!EchoListDescription(content, area->Rec.Tag, desc)) continue;
    desc = CleanDescription(desc);
    // A description that is empty after cleaning, for example one made only of control bytes,
    // keeps the old one.
    if (desc.empty()) continue;
    area->Rec.Desc = desc;
    area->Modified = true;
    ++changed;
  }
  return changed;
}

int TMaintenance::ImportRuleFileList(const std::string& groups, const std::string& listFile,
                                     const std::string& ruleDir, bool tagFirst) {
  std::string content;
  if (platform::ReadWholeFile(listFile, content) != 0 || !context_.Areas) return -1;
  const std::string dir = fileutil::AddBackslash(ruleDir);
  // Only the first group letter selects the group record whose RuleListDate takes the list file's
  // time.
  TGroupList* list = groups.empty() ? nullptr : context_.Groups();
  GroupRecord* group = list ? list->Find(groups[0]) : nullptr;
  if (group) group->RuleListDate = fileutil::GetFileTime(listFile);
  // When the rule directory is that group's RulePath (compared uppercased, both with a trailing
  // separator), bare file names are stored; otherwise the full path is stored.
  const bool bareNames =
      group && znstring::STUPCASE(fileutil::AddBackslash(group->RulePath)) == znstring::STUPCASE(dir);
  int changed = 0;
  for (const std::string& raw : TextLines(content)) {
    std::istringstream words(ListLine(raw));
    std::string first, second;
    // Lines with fewer than two words are skipped; tagFirst decides which word is the tag.
    if (!(words >> first >> second)) continue;
    TArea* area = context_.Areas->Find(znstring::STUPCASE(tagFirst ? first : second));
    if (!area || !GroupSelected(groups, area->Rec.Group)) continue;
    // A list from elsewhere names files of the rule directory, never a path.
    const std::string file = znstring::JUSTFILENAME(tagFirst ? second : first);
    if (file.empty() || !fileutil::FileExists(dir + file)) {
      MessageProc(0, "Rulefile " + file + " nicht vorhanden", 4);
      continue;
    }
    // The stored name is cut to kAreaRuleFileSize characters.
    area->Rec.RuleFile = (bareNames ? file : dir + file).substr(0, kAreaRuleFileSize);
    area->Modified = true;
    MessageProc(0, area->Rec.Tag + " Rulefile " + area->Rec.RuleFile, 4);
    ++changed;
  }
  return changed;
}
