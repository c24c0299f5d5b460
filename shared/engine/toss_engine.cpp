// The lookups the toss operations share: own addresses, groups and uplinks.
#include "shared/engine/mail_engine.h"

TNodeAddr TMailEngine::BestAkaFor(const TNodeAddr& addr) const {
  TNodeAddr aka;
  if (FindBestAka(addr, aka)) return aka;
  return AkaList.empty() ? NullAddr : AkaList.front();
}

const GroupRecord* TMailEngine::GroupOf(char letter) {
  if (!GroupList) ReadGroupIni();
  if (!GroupList) return nullptr;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (int32_t i = 0; i < GroupList->Count(); ++i)
    if (upper(GroupList->At(i)->Letter) == upper(letter)) return GroupList->At(i);
  return nullptr;
}

const TUplinkList* TMailEngine::Uplinks() {
  if (!UplinkList) ReadUplinkIni();
  return UplinkList.get();
}
