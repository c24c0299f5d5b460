#pragma once
// The semaphore files through which the mail processor shares the outbound
// with the mailer and the message bases with the bulletin-board program:
//
//   node busy    Binkley, McMail, Xenia: the node's busy file in the
//                outbound ("00f00001.bsy" in any case, point and zone
//                directories as the outbound has them).
//                FrontDoor, TMail, TMail in Binkley mode: 8 hex digits of
//                the string checksum of the address text ("2:240/100"),
//                any extension, in the mailer's directory or, failing
//                that, in the semaphore directory.
//   rescan       InterMail "IMRESCAN.NOW", FrontDoor "FDRESCAN.NOW", McMail
//                "MCMSCAN.ALL" (created empty in the semaphore directory);
//                Xenia "xmrescan.flg" (only touched when it exists).
//   user online  RemoteAccess 2.0x and 2.50: "rabusy.*" in the semaphore
//                directory or the bulletin-board program's directory.
//
// Our own writing into a node's outbound is guarded by TNodeBusyLock
// (shared/config/outbound_names.h), which creates the same busy file.
//
// Each reads the mailer, the bulletin-board program and their directories
// (MailerType, OutBound, MailerPath, SemaphorePath, MailboxType,
// MailBoxPath, the main address's zone) from the settings handed in.
#include "support/znlib/nodeaddr.h"

class TMainConfig;

// Whether the mailer is busy with the node; false for a zone of 0 and for
// mailers without busy files.
bool NodeBusy(const TNodeAddr& addr, const TMainConfig& settings);
// Tells the mailer to rescan its outbound; file errors are ignored, but a
// link or file another user put in the flag's place is named as an error
// (the folder is the mailer's too) and not written through.
void MailerRescan(const TMainConfig& settings);
// Whether a user is online in the bulletin-board program.
bool MailboxUserOnline(const TMainConfig& settings);
