// The program base's own addresses.
#include "shared/config/best_aka.h"
#include "shared/config/own_addresses.h"
#include "shared/config/program_base.h"

// The older address file, read when tavrix.ini names no main address; one
// that exists but cannot be read ends the start.
void TProgramBase::ReadAkaCfg() {
  if (ReadAkaFile(HomeDir + "TXRAKA.CFG", AkaList) != 0) InitStatus = InitState::Fatal;
}

bool TProgramBase::GetAka(int N, TNodeAddr& Addr) const { return ::GetAka(AkaList, N, Addr); }

bool TProgramBase::AddAka(const TNodeAddr& Addr) { return ::AddAka(AkaList, Addr); }

uint16_t TProgramBase::AkaCount() const { return static_cast<uint16_t>(AkaList.size()); }

bool TProgramBase::IsOwnAka(const TNodeAddr& Addr) const { return ::IsOwnAka(AkaList, Addr); }

bool TProgramBase::FindBestAka(const TNodeAddr& Addr, TNodeAddr& Aka) const {
  return ::FindBestAka(AkaList, Addr, Aka);
}
