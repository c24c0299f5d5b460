#pragma once
// The command words of TXR2 and what each queues. Words are compared
// upper-cased and as a whole; the switches the run knows and the arguments
// of NOTIFY are left to the tasks that read them; any other word, also one
// in switch form ("-TOSS", "/TOSS"), is a typing error that must not pass as
// a run that did nothing.
#include <cstdint>
#include <string>
#include <vector>

class TTaskDriver;

// The task bits a word queues; 0 for ZIP under NoZip, COMPILE and words
// that are no command.
uint32_t TaskBitsOfWord(const std::string& word, bool noZip);

// Takes the word's effect on the driver: queues its tasks, packs at once
// (ZIP under NoZip), or rebuilds every compiled store (COMPILE).
void ApplyCommandWord(TTaskDriver& driver, const std::string& word);

// The first word that is neither a command word, a switch the run reads
// ('-' or '/' and its name), the target behind NOTIFY nor one of its '%'
// commands; '' when there is none.
std::string FirstUnknownWord(const std::vector<std::string>& words);
