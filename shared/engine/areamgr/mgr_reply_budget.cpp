/*
 * Records, for each run, which kinds of answer each sender has had, keyed by its address string.
 * Take grants each kind once per sender and logs only the first held-back answer of that sender;
 * NoteUnanswered logs only the run's first unanswered sender.
 */
#include "shared/engine/areamgr/mgr_reply_budget.h"

#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

bool TMgrReplyBudget::Take(const TNodeAddr& sender, MgrReplyKind kind) {
  const std::string address = znstring::ADDRTOADDRSTR(sender);
  if (given_.insert({address, kind}).second) return true;
  if (heldBack_.insert(address).second)
    MessageProc(-1, "Areamgr: " + address +
                        " fragt mehrfach dasselbe, weitere gleiche Antworten in diesem Lauf unterdrueckt", 2);
  return false;
}

void TMgrReplyBudget::NoteUnanswered(const TNodeAddr& sender) {
  if (unansweredLogged_) return;
  unansweredLogged_ = true;
  MessageProc(-1, "Areamgr: Anfrage von " + znstring::ADDRTOADDRSTR(sender) +
                      " (kein Link mit Areamgr-Passwort) nicht beantwortet; weitere solche in diesem Lauf "
                      "ebenso, ohne Logzeile",
              2);
}
