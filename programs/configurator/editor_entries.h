#pragma once
// The editors of areas, links, groups, uplinks, aliases and routing and the
// area maintenance commands, as the frame (TConfigApp) calls them: one
// function per menu entry. Each runs its windows modally on the
// application's desktop and returns when they are closed.
//
// How an editor fits the frame:
// - A dialog is a plain form plus an apply function. The form is a struct
//   holding copies of the values the dialog shows (filled from the program
//   base or a record); the dialog's views are bound to the form's fields
//   (ui/bound_input_line.h), never to the program base. Only when the
//   dialog ends with OK ("~S~peichern") does the apply function check the
//   form and copy it into the program base; Cancel drops the form, so
//   nothing in memory or on disk changes.
// - The program base is app.Editor() (TCfgEditor, cfg_editor.h): its area,
//   link, group and uplink lists, AKAs, paths and flags; the mail engine's
//   operations (routing, relink, sysop report) come with it.
// - Files are written under the lock file: SaveUnderLock(app.Editor(), ...)
//   (locked_save.h). When it returns false another program holds the lock;
//   tell the user with a message box naming the file
//   ("anderer Task verwendet TXRAREA.INI") and leave the file alone.
// - Reports go through MessageProc (the log window shows them); questions
//   and errors the user must answer are ui::MessageBox.
#include <cstdint>
#include <string>

class TConfigApp;
class TLink;

// "~G~ruppen": the group list and editor.
void GroupSetup(TConfigApp& app);
// "Al~i~asnamen": the alias names.
void AliasSetup(TConfigApp& app);
// "~U~plink Manager": the uplink list and editor.
void UplinkManager(TConfigApp& app);
// "~L~ink Edit": the link list window in edit mode.
void LinkEdit(TConfigApp& app);
// "~G~lobal Link Edit".
void GlobalLinkChange(TConfigApp& app);
// The link editor on one link (used for the link defaults); cmOK when the
// link was changed and taken, cmCancel when it is as before.
uint16_t EditLink(TConfigApp& app, TLink& link);
// "~A~rea Edit": the area list window in edit mode.
void AreaEdit(TConfigApp& app);
// "~G~lobal Area Edit" (flag false from the menu).
void GlobalAreaEdit(TConfigApp& app, bool flag);
// "~R~outing (Netmails)": the routing file in the editor window.
void RoutingSetup(TConfigApp& app);
// "~0~ Traffic Areas abmelden" and "~L~ink 0 Areas löschen".
void DropNoTrafficAreas(TConfigApp& app);
void DropZeroLinkAreas(TConfigApp& app);
// The Import menu.
void ImportAreasBbs(TConfigApp& app);
// fileName as typed into "Squish Area Cfg importieren".
void ImportSquishCfg(TConfigApp& app, const std::string& fileName);
void ImportAreaDescriptions(TConfigApp& app);
void ImportRuleFileList(TConfigApp& app);
// The group dialog in pick mode: groups holds the preset ("*" for all) and
// receives the chosen letters; false when the user cancelled.
bool PickGroups(TConfigApp& app, std::string& groups);
