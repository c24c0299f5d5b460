// The text store of an area in "txrarea.ini": one section per area, named by
// its tag.
//
//   [TAVRIX.GER]
//   Nr=0
//   Path=/fido/msg/tavrix    (only when not empty)
//   Basetyp=J
//   Group=A
//   Typ=E
//   Mainaka=2:240/1
//   Uplink=2:240/100         (only when the area has one)
//   Flags=96                 (AreaFlags as a number)
//   Writelevel=0
//   Readlevel=0
//   Maxmsgs=0
//   Minmsgs=0
//   Daysold=0
//   Desc=...                 (only when not empty)
//   Origin=...               (only when not empty)
//   LastMsgRcvd=01.02.03     (only when set)
//   Statdate=01.02.03
//   Flow=0
//   Todayflow=0
//   RuleFile=...             (only when not empty)
//   ImportSeenBy=1 ...       (one key per set flag, always "1")
//   Linkcount=2
//   Link=2:240/100           (one entry per connected link)
//   Link=2:240/200
//
// A flag key sets or clears its bit on top of "Flags" as ReadFlagValue
// reads its value, so "Passive=0" leaves the area active; a value that is
// neither on nor off fails the read.
#include <array>

#include "shared/config/area.h"
#include "shared/config/flag_value.h"
#include "shared/config/ini_file.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

struct FlagKey {
  uint32_t Bit;
  const char* Key;
};

constexpr std::array<FlagKey, 10> kFlagKeys{{
    {AreaFlag::KillSeenBy, "KillSeenBy"},
    {AreaFlag::KillPath, "KillPath"},
    {AreaFlag::CorrectAka, "CorrectAka"},
    {AreaFlag::CheckAka, "CheckAka"},
    {AreaFlag::Passive, "Passive"},
    {AreaFlag::ImportSeenBy, "ImportSeenBy"},
    {AreaFlag::ImportPath, "ImportPath"},
    {AreaFlag::ExcludeBbs, "ExcludeBBS"},
    {AreaFlag::Mandatory, "Mandatory"},
    {AreaFlag::ReadOnly, "ReadOnly"},
}};

// A zero letter would put a NUL into the text file; a blank reads back the
// same way as a missing key.
char LetterText(char letter) { return letter == '\0' ? ' ' : letter; }

}  // namespace

bool IsAreaFlagKey(const std::string& Key) {
  const std::string upper = znstring::STUPCASE(Key);
  for (const FlagKey& flag : kFlagKeys)
    if (znstring::STUPCASE(flag.Key) == upper) return true;
  return false;
}

void TArea::WriteIni(TIniFile& ini) {
  const std::string& s = Rec.Tag;
  auto number = [&](const char* key, int32_t value) { ini.SetLong(s, key, value); };
  number("Nr", Rec.Nr);
  if (!Rec.Path.empty()) ini.SetString(s, "Path", Rec.Path);
  ini.SetChar(s, "Basetyp", LetterText(Rec.BaseTyp.Letter()));
  ini.SetChar(s, "Group", LetterText(Rec.Group));
  ini.SetChar(s, "Typ", LetterText(Rec.Typ));
  ini.SetString(s, "Mainaka", znstring::ADDRTOADDRSTR(Rec.MainAka));
  if (Rec.Uplink.Zone != 0) ini.SetString(s, "Uplink", znstring::ADDRTOADDRSTR(Rec.Uplink));
  number("Flags", static_cast<int32_t>(Rec.AreaFlags));
  number("Writelevel", Rec.WriteLevel);
  number("Readlevel", Rec.ReadLevel);
  number("Maxmsgs", Rec.MaxMsgs);
  number("Minmsgs", Rec.MinMsgs);
  number("Daysold", Rec.DaysOld);
  if (!Rec.Desc.empty()) ini.SetString(s, "Desc", Rec.Desc);
  if (!Rec.Origin.empty()) ini.SetString(s, "Origin", Rec.Origin);
  if (Rec.LastMsgRcvd != 0)
    ini.SetString(s, "LastMsgRcvd", zndate::DATETOSTRING(Rec.LastMsgRcvd));
  ini.SetString(s, "Statdate", zndate::DATETOSTRING(Rec.StatDate));
  number("Flow", static_cast<int32_t>(Rec.Flow));
  number("Todayflow", static_cast<int32_t>(Rec.TodayFlow));
  if (!Rec.RuleFile.empty()) ini.SetString(s, "RuleFile", Rec.RuleFile);
  for (const FlagKey& flag : kFlagKeys)
    if (TestFlag(flag.Bit)) ini.SetString(s, flag.Key, "1");
  number("Linkcount", static_cast<int32_t>(Links.size()));
  for (const TLink* link : Links) ini.AddEntry(s, "Link", znstring::ADDRTOADDRSTR(link->Rec.Address));
  Modified = false;
}

bool TArea::ReadIni(TIniFile& ini, const std::string& section, const TLinkCollection* linkList) {
  if (!linkList) return true;
  const std::string& s = section;
  Rec.Tag = znstring::STUPCASE(section).substr(0, kAreaTagSize);

  // An address the link list does not know is reported and skipped; the
  // links behind it are still connected, so the next save keeps them.
  bool linkMissing = false;
  std::string addrText;
  for (int n = 1; ini.GetNth(s, "LINK", n, addrText); ++n) {
    TNodeAddr addr;
    znstring::PARSEADDR(addrText, NullAddr, addr);
    TLink* link = linkList->FindLink(addr);
    if (!link) {
      MessageProc(-1, addrText + " nicht mehr in Config", 4);
      linkMissing = true;
      continue;
    }
    if (!IsConnected(link)) Links.push_back(link);
  }

  TIniSection* found = ini.FindSection(s);
  auto present = [&](const char* key) { return found && ini.FindKey(found, key); };
  auto number = [&](const char* key) { return ini.GetLong(s, key, 0); };
  auto text = [&](const char* key, size_t size) { return ini.GetString(s, key, "").substr(0, size); };
  Rec.LinkCount = static_cast<uint16_t>(number("LINKCOUNT"));
  Rec.Nr = static_cast<uint16_t>(number("NR"));
  bool fits = true;
  auto path = [&](const char* key, size_t size) {
    const std::string value = ini.GetString(s, key, "");
    if (value.size() <= size) return value;
    MessageProc(-1, ini.Location(s, key) + ": " + key + " von Area " + Rec.Tag + " ist " +
                        std::to_string(value.size()) + " Zeichen lang, erlaubt sind " +
                        std::to_string(size) + " (kürzeren Pfad wählen)", 4);
    fits = false;
    return std::string();
  };
  Rec.Path = path("Path", kAreaPathSize);
  Rec.BaseTyp = StoredBaseType::FromLetter(ini.GetChar(s, "BASETYP", ' '));
  Rec.Group = ini.GetChar(s, "GROUP", ' ');
  Rec.Typ = ini.GetChar(s, "TYP", ' ');
  if (present("MAINAKA")) znstring::PARSEADDR(ini.GetString(s, "MAINAKA", ""), NullAddr, Rec.MainAka);
  Rec.AreaFlags = static_cast<uint32_t>(number("FLAGS"));
  Rec.WriteLevel = static_cast<uint16_t>(number("WRITELEVEL"));
  Rec.ReadLevel = static_cast<uint16_t>(number("READLEVEL"));
  Rec.MaxMsgs = static_cast<uint16_t>(number("MAXMSGS"));
  Rec.MinMsgs = static_cast<uint16_t>(number("MINMSGS"));
  Rec.Desc = text("DESC", kAreaDescSize);
  Rec.Origin = text("ORIGIN", kAreaOriginSize);
  Rec.DaysOld = static_cast<uint16_t>(number("DAYSOLD"));
  if (present("STATDATE")) Rec.StatDate = zndate::DATESTRINGTODATE(ini.GetString(s, "STATDATE", ""));
  if (present("LASTMSGRCVD"))
    Rec.LastMsgRcvd = zndate::DATESTRINGTODATE(ini.GetString(s, "LASTMSGRCVD", ""));
  Rec.Flow = static_cast<uint32_t>(number("FLOW"));
  Rec.TodayFlow = static_cast<uint32_t>(number("TODAYFLOW"));
  Rec.RuleFile = path("RuleFile", kAreaRuleFileSize);
  if (present("UPLINK")) znstring::PARSEADDR(ini.GetString(s, "UPLINK", ""), NullAddr, Rec.Uplink);

  if (!linkMissing && Rec.Uplink.Zone != 0 && !linkList->FindLink(Rec.Uplink))
    MessageProc(-1, "Uplink für Area " + Rec.Tag + " nicht vorhanden", 1);

  for (const FlagKey& flag : kFlagKeys) {
    const std::string value = ini.GetString(s, flag.Key, "");
    switch (ReadFlagValue(value)) {
      case FlagValue::Empty: break;
      case FlagValue::On: Rec.AreaFlags |= flag.Bit; break;
      case FlagValue::Off: Rec.AreaFlags &= ~flag.Bit; break;
      case FlagValue::Invalid:
        MessageProc(-1, ini.Location(s, flag.Key) + ": " + FlagValueSlip(flag.Key, value) + " in Area " + Rec.Tag, 4);
        fits = false;
        break;
    }
  }

  FlowAtLoad = static_cast<int32_t>(Rec.Flow);
  if (Rec.LinkCount != Links.size()) MessageProc(-1, "Link-Anzahl Fehler in Area " + Rec.Tag, 1);
  if (linkMissing)
    MessageProc(-1, "ein oder mehrere Links wurden nicht gefunden " + Rec.Tag, 4);
  Modified = false;
  return fits;
}
