#pragma once
// The one reporting call of every subsystem: MessageProc(Code, Text, Level).
// A negative Code is an error; Level (0..255) weights the text for the log,
// 255 being a fatal start-up error. Programs with a screen of their own
// install their own procedure with the same contract.
#include <functional>
#include <string>

using TMessageProc = std::function<void(int code, const std::string& text, int level)>;

extern TMessageProc MessageProc;

// The base module's procedure, installed at start: a console line (errors
// on stderr), a log line by the configured log level while a program base
// has its log open, and the orderly abort when the user asked for one.
void DefaultMessageProc(int code, const std::string& text, int level);
