/*
 * Parses the typed address, asks the mail engine which link would carry a netmail there, and words
 * that link or the missing rule in two lines split by \r.
 */
#include "programs/configurator/routing_answer.h"

#include "shared/engine/mail_engine.h"
#include "support/znlib/znstring.h"

std::string RouteTestAnswer(TMailEngine& engine, const std::string& typed) {
  TNodeAddr dest{};
  znstring::PARSEADDR(typed, NullAddr, dest);
  const std::string address = znstring::ADDRTOADDRSTR(dest);
  const TLink* link = engine.FindRouteLink(dest);
  if (!link) return "UNKNOWN - Msg wird nicht geroutet\rKeine Routing Regel fuer " + address + " vorhanden";
  return "Route Netmail fuer " + address + "\rueber  " + znstring::ADDRTOADDRSTR(link->Rec.Address);
}
