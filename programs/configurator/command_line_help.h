#pragma once
// The console help of the configuration program: its batch words and their
// switches.
class TScreenOutput;

void PrintCommandLineHelp(TScreenOutput& out);
