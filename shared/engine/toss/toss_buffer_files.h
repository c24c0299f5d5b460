#pragma once
// The files of the local buffer packets in the work directory:
// "localpkt.000" to "localpkt.FFF". They hold the echomail of a two-pass toss
// and whatever could not go into its base at once, until the TOSSII task
// stores it. A buffer packet TOSSII could not read to its end is set aside
// as "localpkt.BAD" (or "localpkt_1.BAD", ...): that name is no buffer name,
// so what it held is never stored twice.
#include <string>
#include <vector>

// Reserves the first free buffer name in workDir (which ends in '/') by
// creating it empty, so that no other line takes it: the path, or '' when all
// 4096 names are taken or the name cannot be created.
std::string ReserveTossBufferName(const std::string& workDir);

// The regular files of dir (which ends in '/') with a buffer name, as the
// directory lists them; empty for an empty dir name.
std::vector<std::string> ListTossBuffers(const std::string& dir);
