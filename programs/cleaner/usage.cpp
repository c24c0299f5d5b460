/*
 * Prints the banner and the usage screen with ANSI text attributes: each coloured piece follows an
 * attribute change, and the attribute goes back to kNormal before plain text, so the screen ends
 * in the normal colour.
 */
#include "programs/cleaner/usage.h"

#include <string>

#include "platform/console.h"
#include "shared/engine/report/screen_output.h"
#include "shared/fileio/base_globals.h"

namespace {

constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kGreen = 0x0A;
constexpr uint8_t kYellow = 0x0E;
constexpr uint8_t kWhite = 0x0F;
constexpr uint8_t kBanner = 0x1F;

struct UsageRow {
  const char* command;
  const char* text;
};

// Rows with an empty command continue the row above; their text carries its own indent and is
// printed whole in the normal colour.
constexpr UsageRow kCommands[] = {
    {" ?                  ", " Gibt diesen Hilfebildschirm aus"},
    {" PACK               ", " Aufräumen der Messagebase nach den Angaben"},
    {"", "                     in Tavrix (Msganzahl, Msgalter)"},
    {" PACKALL            ", " Neu erstellen aller Messagebasen auch wenn in den"},
    {"", "                     Areas die in Tavrix angegebene Msganzahl oder Msgalter"},
    {"", "                     nicht überschritten ist"},
    {" PACKONE:areatag    ", " Aufräumen eines einzelnen Areas"},
    {" LINK               ", " Linken (reply chain) der Msgs in allen Areas"},
};

void Colour(TScreenOutput& out, uint8_t attribute) {
  out.Control(platform::AnsiTextAttribute(attribute));
}

// Only the first part is coloured; the colour returns to kNormal before the second part, which
// ends the line.
void Row(TScreenOutput& out, uint8_t first, const std::string& a, const std::string& b) {
  Colour(out, first);
  out.Text(a);
  Colour(out, kNormal);
  out.Line(b, false);
}

}  // namespace

// Clears the screen first; callers pass a padded title so the fixed text after it lines up, and
// ProgVersion ends the line.
void ShowCleanerBanner(TScreenOutput& out, const char* title) {
  out.Control(platform::AnsiClearScreen());
  Colour(out, kBanner);
  out.Line(std::string(title) + "Messagebase Cleaner              v" + ProgVersion, false);
  Colour(out, kNormal);
  out.Line("", false);
}

void ShowCleanerUsage(TScreenOutput& out) {
  ShowCleanerBanner(out, "Tavrix                       ");
  out.Text("Aufruf: ");
  Colour(out, kYellow);
  out.Text("txrcln2");
  Colour(out, kGreen);
  out.Text("  <Befehl>");
  Colour(out, kNormal);
  out.Line("  [Parameter]", false);
  out.Line("", false);
  out.Line("<Befehle>", false);
  for (const UsageRow& r : kCommands) {
    if (*r.command)
      Row(out, kYellow, r.command, r.text);
    else
      out.Line(r.text, false);
  }
  // Written by hand because the LINK /NEW row has two colours before its text, which a UsageRow
  // cannot hold.
  Colour(out, kYellow);
  out.Text(" LINK  ");
  Colour(out, kGreen);
  out.Text("/NEW         ");
  Colour(out, kNormal);
  out.Line(" nur Echoareas mit neuen Msgs (siehe import.log)", false);
  out.Line("", false);
  out.Line("[Parameter]", false);
  Row(out, kYellow, "  ohne                    ", " bearbeitet alle Baseformate");
  Row(out, kYellow, "  /JAM /HMB /SQUISH /MSG  ", " bearbeitet nur Areas mit entsprechendem Baseformat");
  Row(out, kYellow, "  /LINK                   ", " führt link bei zu packenden Areas aus");
  out.Line("", false);
  Colour(out, kWhite);
  out.Text("Beispiel: ");
  Colour(out, kNormal);
  out.Line("txrcln2 packone:tavrix.ger", false);
  out.Line("          txrcln2 packall /jam /squish", false);
  out.Line("          txrcln2 pack /link", false);
  // Flushes so the whole screen is out before the caller goes on.
  out.Flush();
}
