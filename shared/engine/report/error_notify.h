#pragma once
// Error notifications to links. During a run the engine notes each problem a
// link caused in "znsayerr.txr" in the home directory (NoteLinkError);
// the SAYERR task turns every noted line into a netmail from the
// network watchdog to the link's sysop and empties the file.
#include <cstdint>
#include <string>
#include <vector>

#include "support/znlib/nodeaddr.h"

class TLink;
class TLinkCollection;
class TMsgBase;
class TMsgIdSerials;

inline constexpr const char* kSayErrFileName = "znsayerr.txr";

// Notes a problem the link at addr caused (SayErrCode, with its detail) as
// a line of the file in homeDir. link: the configured link of addr, null
// when there is none. False when nothing was noted: the link wants no
// notices, the address has no zone, the code is unknown, or the file could
// not be written.
bool NoteLinkError(const std::string& homeDir, const TLink* link, const TNodeAddr& addr, int16_t code,
                   const std::string& text);

// The SAYERR task: each line noted in homeDir goes as an error netmail into
// folder (null: none is open, the lines wait), to the link of links at its
// address or, without one, under the own address of akas that suits it.
// Once aborted is set, the lines not mailed yet stay for the next run.
// serials and msgBufSize make the netmails (SendErrorNetmail).
void SayErrTask(const std::string& homeDir, TMsgBase* folder, const TLinkCollection* links,
                const std::vector<TNodeAddr>& akas, const bool& aborted, TMsgIdSerials& serials,
                int32_t msgBufSize);

// Writes one error netmail (language text 3000 + code, the detail in place
// of its "%%ERR%%") to addr into the folder. link: the link at addr, null
// when there is none; akas: the own addresses; serials: the run's MSGID
// serials; msgBufSize: the buffer size of the netmail.
void SendErrorNetmail(const std::string& text, const TNodeAddr& addr, int16_t code, TMsgBase& folder,
                      TLink* link, const std::vector<TNodeAddr>& akas, TMsgIdSerials& serials,
                      int32_t msgBufSize);
