// The text store of a link in "txrlink.ini": one section per link, named by
// its address text.
//
//   [2:240/100]
//   sysop=Hans Muster
//   comment=...            (only when not empty)
//   useaka=2:240/1
//   pktpwd=SECRET          (upper case, at most 8 characters)
//   mgrpwd=AREAPWD         (upper case, at most 15 characters)
//   level=10
//   packer=Z               (blank: none)
//   group=AB               ('*': all)
//   arcmailstatus=HC       (H hold, D direct, C crash, N none)
//   msgmailstatus=N
//   Passive=1              (only for an inactive link)
//   CheckPktPWD=1 ...      (one key per set option, always "1")
//   Capability=2+          ("2", "2+" or "*" for unknown)
//   MaxPktSize=0
//   MaxZipSize=0
//   flow=12                (only when above 0)
//   flowkb=3               (only when above 0)
//   StatDate=01.02.03      (only when set)
//   LastInDate=01.02.03    (only when set)
//
// A numeric "Flags" key, when present, gives the whole option word; the
// option keys are applied on top of it, each set or cleared as
// ReadFlagValue reads its value ("Passive=1" clears Active); a value that is
// neither on nor off fails the read.
#include <array>

#include "shared/config/flag_value.h"
#include "shared/config/ini_file.h"
#include "shared/config/link.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/zndate.h"
#include "support/znlib/znstring.h"

namespace {

struct FlagKey {
  uint32_t Bit;
  const char* Key;
};

// Active is stored inverted, under "Passive".
constexpr std::array<FlagKey, 15> kFlagKeys{{
    {LinkFlag::Active, "Passive"},
    {LinkFlag::CheckPktPwd, "CheckPktPWD"},
    {LinkFlag::SendErrMsg, "SendErrMsg"},
    {LinkFlag::AutoCreate, "Autocreate"},
    {LinkFlag::ForwardMgr, "ForwardMgr"},
    {LinkFlag::PackNetmail, "PackNetmail"},
    {LinkFlag::PackHoldNet, "PackHoldNet"},
    {LinkFlag::FillArcMail, "FillArcMail"},
    {LinkFlag::AutoConnect, "Autoconnect"},
    {LinkFlag::Notify, "Notify"},
    {LinkFlag::FAttachOk, "FAttachOk"},
    {LinkFlag::ChangePwdOk, "ChangePwdOk"},
    {LinkFlag::NewAreaInfo, "NewAreaInfo"},
    {LinkFlag::ArcMail060, "ArcMail060"},
    {LinkFlag::ReadOnly, "ReadOnly"},
}};

// An ARCmail limit below 64000 bytes is too small to be meant; 0 keeps the
// program base's limit.
uint32_t ArcmailLimit(int32_t value) {
  if (value >= 1 && value <= 63999) return 64000;
  return static_cast<uint32_t>(value);
}

// The entry of key in the section, or nullptr when the key is not there.
const TIniEntry* Present(TIniFile& ini, TIniSection* section, const char* key) {
  return section ? ini.FindKey(section, key) : nullptr;
}

}  // namespace

bool IsLinkFlagKey(const std::string& Key) {
  const std::string upper = znstring::STUPCASE(Key);
  for (const FlagKey& flag : kFlagKeys)
    if (znstring::STUPCASE(flag.Key) == upper) return true;
  return false;
}

void TLink::WriteIni(TIniFile& ini) {
  const std::string section = znstring::ADDRTOADDRSTR(Rec.Address);
  ini.SetString(section, "sysop", Rec.Sysop);
  if (!Rec.Comment.empty()) ini.SetString(section, "comment", Rec.Comment);
  ini.SetString(section, "useaka", znstring::ADDRTOADDRSTR(Rec.UseAka));
  ini.SetString(section, "pktpwd", Rec.PktPwd);
  ini.SetString(section, "mgrpwd", Rec.MgrPwd);
  ini.SetLong(section, "level", Rec.Level);
  // A zero packer letter would put a NUL into the text file; both mean none.
  ini.SetChar(section, "packer", Rec.Packer == '\0' ? ' ' : Rec.Packer);
  ini.SetString(section, "group", Rec.Group);
  ini.SetString(section, "arcmailstatus", MailStatusLetters(ArcmailStatus()));
  ini.SetString(section, "msgmailstatus", MailStatusLetters(NetmailStatus()));
  for (const FlagKey& flag : kFlagKeys) {
    const bool set = TestFlag(flag.Bit);
    if (flag.Bit == LinkFlag::Active ? !set : set) ini.SetString(section, flag.Key, "1");
  }
  ini.SetString(section, "Capability", CapabilityText(Rec.Capability));
  ini.SetLong(section, "MaxPktSize", static_cast<int32_t>(Rec.MaxPktSize));
  ini.SetLong(section, "MaxZipSize", static_cast<int32_t>(Rec.MaxZipSize));
  if (Rec.Flow > 0) ini.SetLong(section, "flow", static_cast<int32_t>(Rec.Flow));
  FoldBytesIntoFlowKb();
  if (Rec.FlowKb > 0) ini.SetLong(section, "flowkb", static_cast<int32_t>(Rec.FlowKb));
  if (Rec.StatDate != 0) ini.SetString(section, "StatDate", zndate::DATETOSTRING(Rec.StatDate));
  if (Rec.LastInDate != 0)
    ini.SetString(section, "LastInDate", zndate::DATETOSTRING(Rec.LastInDate));
  Modified = false;
}

bool TLink::ReadIni(const std::string& sectionName, TIniFile& ini) {
  using znstring::STUPCASE;
  Rec = LinkRecord{};
  znstring::PARSEADDR(sectionName, NullAddr, Rec.Address);
  Rec.LinkFlags = LinkFlag::Active;

  TIniSection* section = ini.FindSection(sectionName);
  auto text = [&](const char* key) { return ini.GetString(sectionName, key, ""); };

  Rec.Sysop = text("SYSOP").substr(0, kLinkSysopSize);
  if (Present(ini, section, "USEAKA")) znstring::PARSEADDR(text("USEAKA"), NullAddr, Rec.UseAka);
  if (Present(ini, section, "PKTPWD"))
    Rec.PktPwd = STUPCASE(text("PKTPWD")).substr(0, kMaxPktPwdLength);
  if (Present(ini, section, "MGRPWD"))
    Rec.MgrPwd = STUPCASE(text("MGRPWD")).substr(0, kLinkMgrPwdSize);
  Rec.Level = static_cast<uint16_t>(ini.GetLong(sectionName, "LEVEL", 0));
  Rec.Packer = ini.GetChar(sectionName, "PACKER", ' ');
  Rec.Group = text("GROUP").substr(0, kLinkGroupSize);

  if (Present(ini, section, "ARCMAILSTATUS"))
    SetArcmailStatus(ParseMailStatusLetters(STUPCASE(text("ARCMAILSTATUS"))));
  if (Present(ini, section, "MSGMAILSTATUS"))
    SetNetmailStatus(ParseMailStatusLetters(STUPCASE(text("MSGMAILSTATUS"))));

  if (Present(ini, section, "FLAGS"))
    Rec.LinkFlags = static_cast<uint32_t>(ini.GetLong(sectionName, "FLAGS", 0));
  bool read = true;
  for (const FlagKey& flag : kFlagKeys) {
    const std::string value = text(flag.Key);
    const FlagValue set = ReadFlagValue(value);
    if (set == FlagValue::Invalid) {
      MessageProc(-1, ini.Location(sectionName, flag.Key) + ": " + FlagValueSlip(flag.Key, value), 4);
      read = false;
      continue;
    }
    if (set == FlagValue::Empty) continue;
    // Active is stored inverted, as "Passive".
    if ((set == FlagValue::On) != (flag.Bit == LinkFlag::Active))
      Rec.LinkFlags |= flag.Bit;
    else
      Rec.LinkFlags &= ~flag.Bit;
  }

  if (Present(ini, section, "CAPABILITY")) Rec.Capability = ParseCapability(text("CAPABILITY"));

  Rec.Flow = static_cast<uint32_t>(ini.GetLong(sectionName, "FLOW", 0));
  Rec.FlowKb = static_cast<uint32_t>(ini.GetLong(sectionName, "FLOWKB", 0));
  if (Present(ini, section, "STATDATE")) Rec.StatDate = zndate::DATESTRINGTODATE(text("STATDATE"));
  if (Present(ini, section, "LASTINDATE"))
    Rec.LastInDate = zndate::DATESTRINGTODATE(text("LASTINDATE"));
  Rec.Comment = text("COMMENT").substr(0, kLinkCommentSize);
  if (Present(ini, section, "MAXPKTSIZE"))
    Rec.MaxPktSize = static_cast<uint32_t>(ini.GetLong(sectionName, "MAXPKTSIZE", 0));
  if (Present(ini, section, "MAXZIPSIZE"))
    Rec.MaxZipSize = ArcmailLimit(ini.GetLong(sectionName, "MAXZIPSIZE", 0));
  Modified = false;
  return read;
}
