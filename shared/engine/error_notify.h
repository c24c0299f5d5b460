#pragma once
// Error notifications to links. During a run the engine notes each problem a
// link caused in "znsayerr.txr" in the home directory (TMailEngine::SayErr);
// the SAYERR task turns every noted line into a netmail from the
// network watchdog to the link's sysop and empties the file.
#include <cstdint>
#include <string>

#include "support/znlib/nodeaddr.h"

class TMailEngine;

inline constexpr const char* kSayErrFileName = "znsayerr.txr";

// The SAYERR task.
void SayErrTask(TMailEngine* engine);

// Writes one error netmail (language text 3000 + code, the detail in place
// of its "%%ERR%%") into the netmail folder.
void SendErrorNetmail(const std::string& text, const TNodeAddr& addr, int16_t code,
                      TMailEngine* engine);
