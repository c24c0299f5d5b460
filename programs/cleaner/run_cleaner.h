#pragma once
// The main routine of TXRCLN2: usage when asked, the TCleaner built (its
// construction is the start-up sequence), the commands run, the ENDE log
// line, the shutdown. The result is the exit code: 8 when the start failed
// or a command left an area undone (its error line says which), else 0.
int CleanerMain();
