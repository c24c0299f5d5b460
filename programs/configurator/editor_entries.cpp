// The frame's menu entries of the editors: each runs its window on the
// configuration object of the application.
#include "programs/configurator/editor_entries.h"

#include "programs/configurator/config_app.h"
#include "programs/configurator/group_dialog.h"
#include "programs/configurator/link_lister.h"
#include "programs/configurator/maintenance_dialogs.h"
#include "programs/configurator/setup_dialogs.h"

// Each entry passes the application's editor to the overload of the same name, so every window
// works on one shared program base.
void GroupSetup(TConfigApp& app) { GroupSetup(app.Editor()); }
void AliasSetup(TConfigApp& app) { AliasSetup(app.Editor()); }
void UplinkManager(TConfigApp& app) { UplinkManager(app.Editor()); }
void LinkEdit(TConfigApp& app) { LinkEdit(app.Editor()); }
void GlobalLinkChange(TConfigApp& app) { GlobalLinkChange(app.Editor()); }
// The link is handed on as a pointer, and the editor's command is returned unchanged.
uint16_t EditLink(TConfigApp& app, TLink& link) { return EditLink(app.Editor(), &link); }
void AreaEdit(TConfigApp& app) { AreaEdit(app.Editor()); }
// The flag is ignored; the global editor runs the same either way.
void GlobalAreaEdit(TConfigApp& app, bool) { GlobalAreaEdit(app.Editor()); }
void RoutingSetup(TConfigApp& app) { RoutingSetup(app.Editor()); }
void DropNoTrafficAreas(TConfigApp& app) { DropNoTrafficAreas(app.Editor()); }
void DropZeroLinkAreas(TConfigApp& app) { DropZeroLinkAreas(app.Editor()); }
void ImportAreasBbs(TConfigApp& app) { ImportAreasBbs(app.Editor()); }
// The Squish import forwards to ImportSquishConfig with the typed file name as it stands.
void ImportSquishCfg(TConfigApp& app, const std::string& fileName) { ImportSquishConfig(app.Editor(), fileName); }
void ImportAreaDescriptions(TConfigApp& app) { ImportAreaDescriptions(app.Editor()); }
void ImportRuleFileList(TConfigApp& app) { ImportRuleFileList(app.Editor()); }
bool PickGroups(TConfigApp& app, std::string& groups) {
  // The picker gives the chosen letters, or an empty string when the user leaves with Esc.
  const std::string chosen = GroupDialog(app.Editor(), groups, 0, 2, 2);
  // An empty result counts as a cancel and leaves groups untouched, so an empty confirmed choice
  // also returns false.
  if (chosen.empty()) return false;
  groups = chosen;
  return true;
}
