#pragma once
// The main routine of TXRPOST2: usage when asked, the parameters read, one
// posting dispatched. The result is the exit code: 8 when the program base
// could not start, else 0.
int RunPoster();
