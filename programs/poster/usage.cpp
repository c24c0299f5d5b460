/*
 * Prints the TXRPOST2 usage screen through the given TScreenOutput: a title line in the title
 * attribute, a blank line, then the fixed text lines in the normal attribute, and finally a flush.
 * Writing through TScreenOutput leaves the choice of output to the caller; RunPoster passes a
 * console.
 */
#include "programs/poster/usage.h"

#include <string>

#include "platform/console.h"
#include "programs/poster/post_params.h"
#include "shared/engine/report/screen_output.h"
#include "shared/fileio/base_globals.h"

namespace {

constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kTitle = 0x1E;

// Lists the options -subj, -to, -from, -orig, -dest and -f that ParsePostParams reads, and the
// NETMAIL group and @file forms. Changing an option there calls for the same change here.
constexpr const char* kLines[] = {
    "TXRPost postet ein Textfile in ein Echomail-Area oder ins Netmailfolder",
    "TXRPost benötigt mindestens 2 Parameter",
    "",
    "txrpost2  textfilename echoareaname [-subj: -to: -from: -orig: -dest:]",
    "txrpost2  textfilename NETMAIL[,gruppen|@akafile] [-parameter]",
    "",
    "optionale Parameter",
    "  -subj:Betreff           Betreff der Msg (ohne: leer)",
    "  -to:Erika_Beispiel      Empfänger (ohne: All)",
    "  -from:Max_Probe         Absender (ohne: TXRPost)",
    "  -orig:2:240/100         Absender-Aka (ohne: Haupt-Aka)",
    "  -dest:2:240/5           Ziel-Aka (ohne: Haupt-Aka)",
    "  -f                      nur Netmail: das Subject ist ein Filename (File-Attach)",
    "",
    "in keinem Parameter darf ein Leerzeichen vorhanden sein, Leerzeichen sind",
    "durch  _  zu ersetzen",
    "",
    "Beispiele:",
    "  txrpost2 regeln.txt TAVRIX.GER -subj:Regeln_der_Area -from:Max_Probe",
    "  Netmail an die Links von Gruppen: NETMAIL,gruppen",
    "  ersetzen z.B. txrpost2 textfile NETMAIL,ABC    <- für Gruppe A,B und C",
    "  Netmail an die in einer Datei (z.B. links.lst) mit  NETMAIL,@links.lst",
    "  angegebenen Links (eine Aka pro Zeile)",
};

}  // namespace

void ShowPosterUsage(TScreenOutput& out) {
  out.Control(platform::AnsiTextAttribute(kTitle));
  out.Line("TXRPost v" + ProgVersion + "                                  MailUtility zu Tavrix",
           false);
  // Switches back to the normal attribute before the text lines, so only the title line is shown
  // in the title attribute.
  out.Control(platform::AnsiTextAttribute(kNormal));
  out.Line("", false);
  for (const char* line : kLines) out.Line(line, false);
  // Flushes so the whole screen is out before the program returns with exit code 0.
  out.Flush();
}
