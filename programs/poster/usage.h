#pragma once
// The usage screen of TXRPOST2.
class TScreenOutput;

void ShowPosterUsage(TScreenOutput& out);
