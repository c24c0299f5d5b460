#pragma once
// The banner and the usage screen of TXRCLN2.
class TScreenOutput;

void ShowCleanerBanner(TScreenOutput& out, const char* title);
void ShowCleanerUsage(TScreenOutput& out);
