/*
 * Carries out the area list's commands on the collections alone, asking its questions through
 * TUserPrompt. TAreaDeletion::Delete asks for the answers or reuses earlier ones. For an area of
 * the store it then clears the duplicate-check data, notifies the links, erases the files and
 * calls Forget before removing the entry. Renumber and ApplyMarkedAreaEdit change records in place
 * and set Modified for what they touch. AreaMatches only reads.
 */
#include "programs/configurator/area_commands.h"

#include <algorithm>

#include "programs/configurator/area_edit.h"
#include "shared/config/area_letters.h"
#include "shared/config/processor_flags.h"
#include "shared/engine/report/error_notify.h"
#include "shared/engine/toss/dupe_check.h"
#include "shared/engine/report/sayerr_line.h"
#include "shared/fileio/message_proc.h"
#include "support/txrlib/txrcrc.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"
#include "ui/commands.h"
#include "ui/message_box.h"

using ui::cmCancel;
using ui::cmNo;
using ui::cmYes;

bool TAreaDeletion::AskQuestions(const TArea& area, bool onStore, bool ask, TDeleteAnswers& answers) {
  const uint16_t yesNoCancel = ui::mfConfirmation | ui::mfYesNoCancel;
  const uint16_t yesNo = ui::mfConfirmation | ui::mfYesButton | ui::mfNoButton;
  const uint16_t confirm = prompt_.Ask(
      ask ? "Area " + area.Rec.Tag + " wirklich löschen ?" : "markierte Area wirklich löschen ?",
      yesNoCancel);
  // No returns true with Confirmed still false, so Delete keeps the area while the command goes
  // on. Any answer other than Yes or No, such as Cancel or Esc, stops the command.
  if (confirm == cmNo) return true;
  if (confirm != cmYes) return false;
  answers.Confirmed = true;
  // Asked only for store areas that have links; otherwise Notify keeps the false it was reset to.
  if (onStore && !area.Links.empty()) {
    const uint16_t a = prompt_.Ask("angeklemmte Downlinks informieren?", yesNo);
    if (a != cmYes && a != cmNo) return false;
    answers.Notify = a == cmYes;
  }
  const StoredBaseType type = area.Rec.BaseTyp;
  // Types that store nothing, and Hudson areas, skip the file question, so EraseFiles stays false
  // for them.
  if (onStore && !StoresNothing(type) && type != MsgBaseType::Hudson) {
    const uint16_t a = prompt_.Ask("AreaFiles löschen ?", yesNo);
    if (a != cmYes && a != cmNo) return false;
    answers.EraseFiles = a == cmYes;
  }
  return true;
}

void TAreaDeletion::NotifyLinks(const TArea& area) {
  // A notice that cannot be written does not keep the area.
  TMsgBase* folder = context_.NetmailFolder();
  for (TLink* link : area.Links) {
    link->SendNetmail("", "Areamgr", link->Rec.MgrPwd, "-" + area.Rec.Tag, folder, context_.Serials);
    // Every link gets the "-TAG" request to its area manager. The AreaIsDown notice also needs an
    // open folder, so with a folder each link causes two netmails. FindLink is looked up only when
    // a link list exists.
    if (folder)
      SendErrorNetmail(area.Rec.Tag, link->Rec.Address, SayErrCode::AreaIsDown, *folder,
                       context_.Links ? context_.Links->FindLink(link->Rec.Address) : nullptr,
                       context_.Settings.AkaList, context_.Serials, context_.Settings.MsgBufSize);
  }
}

bool TAreaDeletion::Delete(TAreaCollection& list, int index, bool ask, TDeleteAnswers& answers) {
  // The std::max keeps a negative index from wrapping in the size_t cast. The check below then
  // rejects it.
  TArea* area = list.At(static_cast<size_t>(std::max(index, 0)));
  if (index < 0 || !area) return false;
  const bool onStore = &list == context_.Store;
  // With ask the answers are reset, so every question comes again. Without it, a Confirmed left by
  // an earlier call skips all questions.
  if (ask) answers = {};
  if (!answers.Confirmed) {
    if (!AskQuestions(*area, onStore, ask, answers)) return false;
    // A No answer ends here with true and leaves the area in place.
    if (!answers.Confirmed) return true;
  }
  if (onStore) {
    if (context_.Settings.TestFlag(ProcessorFlag::CRCDupeCheck)) {
      // Both the tag and its SecondKeyTag form are removed from the CRC store opened at HomeDir.
      txrcrc::CRCINIT(context_.HomeDir + "txrdupe.txr");
      MessageProc(0, "delete Dupecheck-CRC Daten für Area " + area->Rec.Tag, 1);
      txrcrc::CRCDELAREA(area->Rec.Tag);
      txrcrc::CRCDELAREA(SecondKeyTag(area->Rec.Tag));
    }
    if (answers.Notify) NotifyLinks(*area);
    if (answers.EraseFiles)
      EraseAreaFiles(*area, {context_.Settings.HMBPath, context_.Settings.EzyMsgBase});
    // Forget is called while the area object still exists, before its entry is removed.
    context_.Forget(area);
  }
  // The area pointer must not be used after this: its owning entry leaves Items here.
  list.Items.erase(list.Items.begin() + index);
  list.Modified = true;
  return true;
}

std::unique_ptr<TArea> CopyAreaForNew(const TArea& model, bool withLinks) {
  auto copy = std::make_unique<TArea>();
  copy->Rec = model.Rec;
  // The copy keeps everything of the model except traffic counters and statistics date.
  copy->Rec.Flow = 0;
  copy->Rec.TodayFlow = 0;
  copy->Rec.StatDate = zndate::TODAY();
  if (withLinks) copy->Links = model.Links;
  return copy;
}

int ConnectLinks(TArea& area, const std::vector<TLink*>& links, const TLinkCollection& store) {
  int added = 0;
  for (TLink* link : links)
    if (area.Connect(link, &store)) ++added;
  return added;
}

int ConnectGroupLinks(TArea& area, const TLinkCollection& store) {
  int added = 0;
  // InGroup takes the group letter as a one-character string.
  const std::string group(1, area.Rec.Group);
  for (const auto& link : store.Items)
    if (link->InGroup(group) && area.Connect(link.get(), &store)) ++added;
  return added;
}

void Renumber(TAreaCollection& areas, const TGroupList& groups) {
  // Sorting by tag first makes the new numbers follow tag order. For example, with StartArea 100,
  // BAR comes before FOO and gets 100, then FOO gets 101.
  areas.SetSortMode(AreaSortMode::Tag);
  for (const GroupRecord& group : groups) {
    if (group.StartArea == 0) continue;
    // next advances only for areas that take part, so skipped areas leave no gaps.
    uint16_t next = group.StartArea;
    for (const auto& area : areas.Items) {
      AreaRecord& r = area->Rec;
      if (r.Nr == 0 || r.Group != group.Letter || r.BaseTyp == MsgBaseType::Ezycom ||
          r.BaseTyp == MsgBaseType::Hudson)
        continue;
      if (r.Nr != next) {
        // Any other area already holding next, in any group, takes r.Nr in exchange, so no number
        // is held twice. For example, OTHER held 100 and gets BAR's old 5.
        for (const auto& holder : areas.Items) {
          if (holder.get() == area.get() || holder->Rec.Nr != next) continue;
          holder->Rec.Nr = r.Nr;
          holder->Modified = true;
        }
        r.Nr = next;
        area->Modified = true;
      }
      ++next;
    }
  }
}

namespace {

// The stored type is the one the upper-case letter names: the same type for
// a known letter, the same letter in either case for any other.
bool BaseTypeNamedBy(StoredBaseType stored, char upper) {
  const MsgBaseType named = BaseTypeOfLetter(upper);
  // A letter that names a known type compares by type. Any other letter compares with the stored
  // letter, ignoring case.
  if (named != MsgBaseType::Unknown) return stored == named;
  return Upper(stored.Letter()) == upper;
}

}  // namespace

bool AreaMatches(const TArea& area, TAreaMark kind, const std::string& value, int32_t today) {
  const AreaRecord& r = area.Rec;
  uint16_t number = 0;
  // The numeric criteria need the trimmed value to parse as a word. The letter criteria use the
  // first character, upper-cased, and never match on an empty value.
  const bool isNumber = znstring::STR2WORD(znstring::TRIM(value), number);
  const char first = value.empty() ? 0 : znstring::STUPCASE(value)[0];
  switch (kind) {
    // The value is a set of group letters, so "CA" matches an area of group A. An area without a
    // group never matches.
    case TAreaMark::Group: return r.Group != 0 && value.find(r.Group) != std::string::npos;
    case TAreaMark::BaseType: return first != 0 && BaseTypeNamedBy(r.BaseTyp, first);
    case TAreaMark::Typ: return first != 0 && r.Typ == first;
    case TAreaMark::ReadLevel: return isNumber && r.ReadLevel == number;
    case TAreaMark::WriteLevel: return isNumber && r.WriteLevel == number;
    case TAreaMark::MaxMsgs: return isNumber && r.MaxMsgs == number;
    // The area matches only when statistics have run for more than two days: StatDate today-1 does
    // not match, today-3 does.
    case TAreaMark::NoTraffic: return r.Typ == AreaKind::Echomail && r.Flow == 0 && r.StatDate < today - 2;
    case TAreaMark::ZeroLink:
      // Fewer than two links matches, so an area with exactly one link counts.
      return (r.Typ == AreaKind::Echomail || r.Typ == AreaKind::Ordered) && area.Links.size() < 2;
  }
  return false;
}

void ApplyMarkedAreaEdit(TArea& area, const TMarkedAreaValues& v) {
  AreaRecord& r = area.Rec;
  area.Modified = true;
  // An origin longer than kAreaOriginSize is cut to that size.
  if (!v.Origin.empty()) r.Origin = v.Origin.substr(0, kAreaOriginSize);
  // A space or any control character leaves the group as it is.
  if (v.Group > ' ') r.Group = v.Group;
  const auto number = [](const std::string& text, uint16_t& field) {
    uint16_t n = 0;
    // Empty text, or text that does not parse as a word, leaves the field unchanged.
    if (!text.empty() && znstring::STR2WORD(znstring::TRIM(text), n)) field = n;
  };
  number(v.MaxMsgs, r.MaxMsgs);
  number(v.MinMsgs, r.MinMsgs);
  number(v.DaysOld, r.DaysOld);
  number(v.WriteLevel, r.WriteLevel);
  number(v.ReadLevel, r.ReadLevel);
  // The text is parsed onto the current address. "5" turns 2:240/100 into 2:240/5.
  if (!v.MainAka.empty()) znstring::ADDRSTRTOADDR(v.MainAka, r.MainAka);
  if (!v.Uplink.empty()) znstring::ADDRSTRTOADDR(v.Uplink, r.Uplink);
  // Setting comes before clearing, so a flag named in both ends up cleared.
  r.AreaFlags = (r.AreaFlags | v.FlagsSet) & ~v.FlagsClear;
}
