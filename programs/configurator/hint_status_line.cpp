/*
 * Feeds the configuration program's bottom row. Hint maps the focused view's help context to a
 * fixed German hint. For the mailbox export context only, it asks the mailbox-type callback and
 * turns the answer into a text through MailboxHint. ConfigStatusDefs builds the key sets for each
 * context range, which the status line base class uses.
 */
#include "programs/configurator/hint_status_line.h"

#include "programs/configurator/config_commands.h"
#include "programs/configurator/mailbox_dispatch.h"
#include "ui/commands.h"
#include "ui/keys.h"

using namespace ui;

namespace {

// One fixed text per known mailbox type; any other value falls to the default "keine Mailbox
// gewählt".
std::string MailboxHint(uint16_t type) {
  switch (type) {
    case MailboxType::RemoteAccess200: return "gewählte Mailbox --> RemoteAccess";
    case MailboxType::RemoteAccess250: return "gewählte Mailbox --> RemoteAccess 2.5";
    case MailboxType::Proboard200: return "gewählte Mailbox --> Proboard";
    case MailboxType::Ezycom110: return "gewählte Mailbox --> Ezycom 1.10";
    case MailboxType::Ezycom120: return "gewählte Mailbox --> Ezycom 1.20";
    case MailboxType::Ezycom148: return "gewählte Mailbox --> Ezycom 1.48";
    case MailboxType::Maximus: return "gewählte Mailbox --> Maximus 3.0";
    case MailboxType::Concord: return "gewählte Mailbox --> Concord 0.01";
    default: return "keine Mailbox gewählt";
  }
}

}  // namespace

// mailboxType may be empty; Hint then passes type 0 instead of calling it.
THintStatusLine::THintStatusLine(const TRect& bounds, std::function<uint16_t()> mailboxType)
    : TStatusLine(bounds, ConfigStatusDefs()), mailboxType_(std::move(mailboxType)) {}

std::string THintStatusLine::Hint(uint16_t helpCtx) {
  // A range test ahead of the switch gives every menu entry an empty hint without listing each
  // context.
  if (helpCtx >= CfgHc::FirstMenuEntry && helpCtx <= CfgHc::LastMenuEntry) return "";
  switch (helpCtx) {
    case CfgHc::None: return "";
    case CfgHc::AreaListTags: return "[Einf]ügen  [Entf]ernen  [Leer]-markieren  [\x11\xD9]-edit [ALT-T]-tag";
    case CfgHc::LinkAreaList: return "[Einf]ügen  [Entf]ernen  [Leer]-markieren  [\x11\xD9]-edit";
    case CfgHc::UplinkManager:
    case CfgHc::UplinkEdit: return "[Einf]ügen  [Entf]ernen  [\x11\xD9]-edit";
    case CfgHc::ListInsertDelete: return "[Einf]ügen  [Entf]ernen";
    case CfgHc::AkaMemo: return "eine Nodenummer pro Zeile,  *** 1. Zeile = Main-Aka ***";
    case CfgHc::RoutingSetup: return "eingeben des Netmail-Routings";
    case CfgHc::ResetAreaStatistics: return "Zähler für alle Areas auf NULL setzen";
    case CfgHc::LinkEdit: return "bearbeiten der Up- und Downlinks >Nodenr/Passwort/Flags<";
    case CfgHc::AreaEdit: return "einrichten der Echomailareas >Name/Einstellungen/Downlinks";
    case CfgHc::GlobalLinkEdit: return "globales ändern von Linkdaten";
    case CfgHc::LinkDefaults: return "Vorgabe Daten für neue Links eingeben/ändern";
    case CfgHc::ExportAreasBbs: return "erstellen einer AREAS.BBS mit allen Areas";
    case CfgHc::ExportOrderedAreaList: return "erstellen einer Liste aller Areas eines Links";
    case CfgHc::BaseTypes: return "H=Hudson J=Jam S=Squish N=*.MSG P=Passthrough";
    case CfgHc::AreaKinds: return "E=Echoarea L=Local N=Netmailarea B=Badarea D=Dupearea";
    case CfgHc::GroupField:
    case CfgHc::GroupsField: return "F2=Gruppe einblenden (oder Doppelklick)";
    case CfgHc::EchoTossLog: return "Pfad und Verzeichnis der ECHOTOSS.LOG Datei";
    case CfgHc::JamLog: return "Pfad zur ECHOMAIL.JAM/NETMAIL.JAM Datei";
    case CfgHc::OutBound: return "Outbound, hier werden Mailarchive erstellt";
    // The callback is asked only here, so the hint follows the configured mailbox each time the
    // export entry is focused.
    case CfgHc::ExportToMailbox: return MailboxHint(mailboxType_ ? mailboxType_() : 0);
    // Every context not listed above gets the field-navigation hint.
    default: return "TAB nächstes Feld";
  }
}

// The status line uses the first entry whose range holds the context. The single-context entries
// must come before the wide range 0..LastMenuContext: AreaEdit lies inside it and would otherwise
// show the F10 menu key. The last range, 0..0xFFFF, catches every remaining context, so F1 and the
// close keys always work.
std::vector<TStatusDef> ConfigStatusDefs() {
  // The F1 item is shared by every entry below.
  const TStatusItem help{"~F1~ Hilfe", kbF1, cmHelp};
  // These items have empty text, so Alt-F3 and Esc still send cmClose without taking room on the
  // row.
  const TStatusItem hiddenClose{"", kbAltF3, cmClose};
  const TStatusItem hiddenEsc{"", kbEsc, cmClose};
  return {
      {CfgHc::ClosableWindow, CfgHc::ClosableWindow,
       {help, {"ALT-F3 close", kbAltF3, cmClose}, {"ESC exit", kbEsc, cmClose}}},
      {CfgHc::AreaEdit, CfgHc::AreaEdit, {help, hiddenClose, hiddenEsc}},
      {CfgHc::LinkAreaList, CfgHc::LinkAreaList,
       {help, {"~F10~ Areamenü", kbF10, cmMenu}, hiddenClose, hiddenEsc}},
      {0, CfgHc::LastMenuContext, {help, {"~F10~ Menü", kbF10, cmMenu}, hiddenClose, hiddenEsc}},
      {0, 0xFFFF, {help, hiddenClose, hiddenEsc}},
  };
}
