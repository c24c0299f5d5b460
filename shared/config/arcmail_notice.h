#pragma once
// The file-attach netmail that announces an ARCmail bundle to a mailer
// that reads the netmail folder (FrontDoor style) rather than flow files.
#include <cstdint>
#include <memory>
#include <string>

#include "support/znlib/nodeaddr.h"

class TMainConfig;
class TMsgBase;
class TMsgIdSerials;

// Appends to folder a netmail from "ARCmail" to toName (a name of fewer
// than two characters: "Sysop") at dest from orig, attaching fileName with
// "truncate after sending", with the flavour's attribute (Flavour::...);
// its MSGID comes from serials, its buffer holds msgBufSize bytes. False
// when fileName is missing (reported) or the message was not written.
bool WriteArcmailNotice(TMsgBase& folder, TMsgIdSerials& serials, int32_t msgBufSize,
                        const std::string& fileName, const std::string& toName, const TNodeAddr& dest,
                        const TNodeAddr& orig, uint8_t flavour);

// WriteArcmailNotice into the netmail folder of settings (its type, path,
// default zone and message buffer size): folder while it is open, else
// opened into folder first. False when the folder cannot be opened
// (reported) or the notice was not written.
bool AnnounceBundle(std::unique_ptr<TMsgBase>& folder, const TMainConfig& settings,
                    TMsgIdSerials& serials, const std::string& fileName, const std::string& toName,
                    const TNodeAddr& dest, const TNodeAddr& orig, uint8_t flavour);
