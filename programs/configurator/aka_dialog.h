#pragma once
// "Aka-Setup": the own addresses, one per line, the first being the main
// address. "~S~peichern" takes every line that is a full address with a
// zone (others are dropped) and writes tavrix.ini; a text without any
// valid address is refused, since a system without an own address cannot
// toss or send anything, and the dialog stays open.
#include <memory>
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"
#include "ui/dialog.h"

class TConfigApp;
class TProgramBase;

// The addresses as the memo shows them, each line ended by a carriage return.
std::string AkaText(const TProgramBase& config);
// The addresses of the lines, in order: trimmed, empty lines skipped, an
// address without zone dropped.
std::vector<TNodeAddr> ParseAkaText(const std::string& text);

std::unique_ptr<ui::TDialog> MakeAkaDialog(std::string& text);

void AkaSetup(TConfigApp& app);
