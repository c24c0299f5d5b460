// The own address for a partner, which the toss operations share.
#include "shared/engine/mail_engine.h"

TNodeAddr TMailEngine::BestAkaFor(const TNodeAddr& addr) const {
  TNodeAddr aka;
  if (FindBestAka(addr, aka)) return aka;
  return AkaList.empty() ? NullAddr : AkaList.front();
}
