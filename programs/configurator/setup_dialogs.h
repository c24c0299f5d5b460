#pragma once
// The windows of the smaller configuration files: the uplink list and its
// editor (txruplnk.ini), the alias names (txralias.cfg), the routing file
// (txrroute.cfg, in an editor window) and the group setup (txrgroup.ini).
// Each file is written only by its window's "Speichern"; "Abbrechen"
// leaves it and the program's lists as they were.
#include <cstdint>

class TCfgEditor;
class TUplink;

void UplinkManager(TCfgEditor& config);
// cmOK when the uplink was changed, cmCancel otherwise.
uint16_t EditUplink(TCfgEditor& config, TUplink* uplink);
void AliasSetup(TCfgEditor& config);
void RoutingSetup(TCfgEditor& config);
void GroupSetup(TCfgEditor& config);
