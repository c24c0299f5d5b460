#pragma once
// The banner and the usage screen of TXR2.
class TScreenOutput;

// The program name and version centred on a yellow-on-blue line.
void ShowBanner(TScreenOutput& out);
// The command words and what they do.
void ShowUsage(TScreenOutput& out);
