#pragma once
// Runs a task of the toss engine for the mail engine: the engine's settings,
// lists and counters go in, the counters come back, and the engine's report,
// status screen, log, error notifications and link packets serve the toss.
#include <cstdint>

class TMailEngine;

// TaskBit::Toss, TaskBit::TossII or TaskBit::Bad; anything else: the import list.
void RunTossTask(TMailEngine& engine, uint32_t task);
// The RELINK requests.
bool RunRelink(TMailEngine& engine, bool onlyUplinked);
