/*
 * Prints the batch-mode usage text to a TScreenOutput. Each text fragment is preceded by its own
 * colour control sequence, so one line can mix the program name, a batch word and its switches in
 * different colours. Small helpers set the colour before the text, end a line with an empty Line
 * call and indent the explanation lines. The output is flushed once, after the last line.
 */
#include "programs/configurator/command_line_help.h"

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "shared/engine/report/screen_output.h"
#include "shared/fileio/base_globals.h"

namespace {

constexpr uint8_t kGrey = 0x07;
constexpr uint8_t kCyan = 0x03;
constexpr uint8_t kLightGreen = 0x0A;
constexpr uint8_t kYellow = 0x0E;
constexpr uint8_t kWhite = 0x0F;

// Explanation lines are pushed right by this fixed run of spaces, so they read as belonging to the
// entry above them.
constexpr const char* kIndent = "                   ";

// Each fragment sets its own colour first, so no fragment depends on the colour left by the one
// before it.
void Put(TScreenOutput& out, uint8_t colour, const std::string& text) {
  out.Control(platform::AnsiTextAttribute(colour));
  out.Text(text);
}

// Lines are ended by an empty Line call rather than by a newline inside the text.
void EndLine(TScreenOutput& out) { out.Line("", false); }

void Explanation(TScreenOutput& out, const std::string& text) {
  Put(out, kGrey, kIndent + text);
  EndLine(out);
}

}  // namespace

void PrintCommandLineHelp(TScreenOutput& out) {
  EndLine(out);
  Put(out, kGrey, ProgName + " v" + ProgVersion + "       Setup-Programm für Tavrix");
  EndLine(out);
  EndLine(out);
  EndLine(out);
  Put(out, kWhite, "Parameter:");
  EndLine(out);
  EndLine(out);

  Put(out, kCyan, "txrcfg2   ");
  Put(out, kGrey, "    ohne Parameter   menügeführtes Setupprogramm");
  EndLine(out);
  EndLine(out);

  Put(out, kCyan, "txrcfg2");
  Put(out, kYellow, "  STAT");
  Put(out, kLightGreen, "  -group:AbCD -file:areastat.lst");
  EndLine(out);
  Explanation(out, "gibt die Echostatistik der zur angegebenen Gruppe");
  Explanation(out, "gehörenden Areas in die angegebene Datei aus.");
  Explanation(out, "Default -group:*  also alle Areas");
  Explanation(out, "        -file:areastat.lst");
  EndLine(out);

  // Later entries are indented by nine spaces instead of repeating the program name. "txrcfg2" (7
  // characters) plus the two spaces before STAT also make 9, so every batch word starts in the
  // same column.
  Put(out, kYellow, "         LINKSTAT");
  Put(out, kLightGreen, "  -group:aBCde -file:linkstat.lst");
  EndLine(out);
  Explanation(out, "analog zu STAT wird hier eine Statistik");
  Explanation(out, "der Links erzeugt");
  EndLine(out);

  Put(out, kYellow, "         RESETSTAT");
  Put(out, kGrey, "  setzt alles Statistik-Zähler auf 0");
  EndLine(out);
  EndLine(out);

  Put(out, kYellow, "         COMPILE");
  Put(out, kGrey, "    prüft und compiliert die *.INI und *.CFG von Tavrix");
  EndLine(out);
  Put(out, kYellow, "         MAILBOX");
  Put(out, kGrey, "    exportiert die Areadaten in die Mailbox-CFG");
  EndLine(out);
  // All fragments are flushed once, after the last line.
  out.Flush();
}
