#pragma once
// Whether a compiled store (".txr") is current against the text file it is
// compiled from.
#include <string>

// 1: compiled must be rebuilt from source (compileAll, compiled missing or
// older than source, of another data level, or shorter than its header);
// 0: current; -1: source is missing. A text file edited in the same second
// as its compiled store was written counts as newer.
int CompileCheck(const std::string& source, const std::string& compiled, bool compileAll);
