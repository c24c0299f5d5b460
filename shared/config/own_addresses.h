#pragma once
// The node's own addresses (AKAs); the first is the main address.
// FindBestAka: best_aka.h.
//
// The older address file "TXRAKA.CFG", used when tavrix.ini names no main
// address: one address per line (its first comma-separated field), ';'
// starts a comment, lines of 4 characters or fewer are skipped.
#include <cstdint>
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"

using TAkaList = std::vector<TNodeAddr>;

// Address N (1-based; below 1 counts as 1); true when it has a zone.
bool GetAka(const TAkaList& akas, int N, TNodeAddr& Addr);
// Whether Addr is one of the own addresses.
bool IsOwnAka(const TAkaList& akas, const TNodeAddr& Addr);
// Appends Addr unless it is listed already or has no zone.
bool AddAka(TAkaList& akas, const TNodeAddr& Addr);
// Reads the older address file into akas (replacing them) when it exists:
// 0, or an OS error code when it exists but cannot be read.
int ReadAkaFile(const std::string& fileName, TAkaList& akas);
