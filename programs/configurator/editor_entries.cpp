// Stand-ins for the editors until they are built: each entry says so.
#include "programs/configurator/editor_entries.h"

#include "ui/commands.h"
#include "ui/message_box.h"

namespace {

void NotBuiltYet(const char* entry) {
  ui::MessageBox(std::string("\x03") + entry + "\r\x03ist in dieser Version noch nicht enthalten",
                 ui::mfInformation | ui::mfOKButton);
}

}  // namespace

void GroupSetup(TConfigApp&) { NotBuiltYet("Gruppen"); }
void AliasSetup(TConfigApp&) { NotBuiltYet("Aliasnamen"); }
void UplinkManager(TConfigApp&) { NotBuiltYet("Uplink Manager"); }
void LinkEdit(TConfigApp&) { NotBuiltYet("Link Edit"); }
void GlobalLinkChange(TConfigApp&) { NotBuiltYet("Global Link Edit"); }
uint16_t EditLink(TConfigApp&, TLink&) {
  NotBuiltYet("Link-Editor");
  return ui::cmCancel;
}
void AreaEdit(TConfigApp&) { NotBuiltYet("Area Edit"); }
void GlobalAreaEdit(TConfigApp&, bool) { NotBuiltYet("Global Area Edit"); }
void RoutingSetup(TConfigApp&) { NotBuiltYet("Routing (Netmails)"); }
void DropNoTrafficAreas(TConfigApp&) { NotBuiltYet("0 Traffic Areas abmelden"); }
void DropZeroLinkAreas(TConfigApp&) { NotBuiltYet("Link 0 Areas löschen"); }
void ImportAreasBbs(TConfigApp&) { NotBuiltYet("AREAS.BBS importieren"); }
void ImportSquishCfg(TConfigApp&, const std::string&) { NotBuiltYet("Squish Area Cfg"); }
void ImportAreaDescriptions(TConfigApp&) { NotBuiltYet("Area-Beschreibungen"); }
void ImportRuleFileList(TConfigApp&) { NotBuiltYet("Area-Rulefile Liste"); }
bool PickGroups(TConfigApp&, std::string& groups) {
  NotBuiltYet("Gruppenauswahl");
  // Until the picker exists every group is taken, as its preset offers.
  groups = "*";
  return true;
}
