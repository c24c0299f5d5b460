/*
 * Draws the banner and the usage screen of the processor through a TScreenOutput, colouring text
 * with attribute bytes that platform::AnsiTextAttribute turns into control sequences. A file-local
 * Writer wraps the output so that each piece of text is preceded by its colour. ShowUsage walks a
 * table of command rows, printing the program name before the first command only, and prints rows
 * without a command as plain text lines. Both screens start by clearing the screen. ShowUsage ends
 * in white and flushes, while ShowBanner leaves the normal colour set and does not flush.
 */
#include "programs/processor/usage.h"

#include <string>

#include "platform/console.h"
#include "shared/engine/report/screen_output.h"
#include "shared/fileio/base_globals.h"
#include "support/znlib/znstring.h"

namespace {

// Attribute bytes in the text-mode layout, background in the high nibble and foreground in the low
// one; kTitle and kSubtitle carry a blue background.
constexpr uint8_t kNormal = 0x07;
constexpr uint8_t kCyan = 0x03;
constexpr uint8_t kGreen = 0x0A;
constexpr uint8_t kYellow = 0x0E;
constexpr uint8_t kWhite = 0x0F;
constexpr uint8_t kTitle = 0x1E;
constexpr uint8_t kSubtitle = 0x1F;

// ShowUsage uses TextColour only for rows whose Command is empty; rows with a command go through
// Writer::Command with its default kNormal.
struct UsageLine {
  const char* Command;  // empty for a line of its own
  const char* Text;
  uint8_t TextColour;
};

// The first line of each group starts with the program's name, the others are
// indented as far.
constexpr UsageLine kCommands[] = {
    {"toss  ", " - Aufruf um Msg-Packets zu tossen", kNormal},
    {"     tossII", " - um im 2 Phasen Toss-Mode Msg-Packets in MsgBase einzusortieren", kNormal},
    {"     scan  ", " - um MsgBase nach zu exportierenden Msgs abzusuchen", kNormal},
    {"", "              (optionale Parameter /ALL sowie /HMB /JAM /Squish /Ezy /Msg)", kGreen},
    {"     pack  ", " - um Netmail zu packen -> TXRROUTE.CFG beachten", kNormal},
    {"     import", " - um Netmail in MessageBase (Mailbox) zu importieren", kNormal},
    {"     mgr   ", " - um Areamgr Requests zu bearbeiten", kNormal},
    {"     notify", " - Areamgr-Msg von Link simulieren und Mgr-Antwort senden", kNormal},
    {"", "              Aufruf:  NOTIFY  <Aka / *>  < %mgrbefehle >", kNormal},
    {"     relink", " - Areamgr Bestell Msgs für alle aktiven Echoareas erstellen", kNormal},
    {"     auto  ", " - führt toss tossii scan pack und mgr automatisch aus", kNormal},
    {"     clean ", " - löscht die 0 Byte ARCMail-Archive der Vortage (autom.)", kNormal},
    {"     sayerr", " - Fehlermeldungen (znsayerr.txr) an Links senden", kNormal},
    {"     bad   ", " - re-tossen der Msgs im Badarea", kNormal},
};

class Writer {
 public:
  explicit Writer(TScreenOutput& out) : out_(out) {}
  void Colour(uint8_t attribute) { out_.Control(platform::AnsiTextAttribute(attribute)); }
  void Text(const std::string& text) { out_.Text(text); }
  void Text(uint8_t attribute, const std::string& text) {
    Colour(attribute);
    out_.Text(text);
  }
  void ClearToEndOfLine() { out_.Control(platform::AnsiClearToEndOfLine()); }
  void EndLine() { out_.Line("", false); }
  // Prints "txr2 " in cyan only when first is set, then the command in yellow and the text, and
  // ends the line; the command strings carry their own padding so the texts line up.
  void Command(bool first, const std::string& command, const std::string& text,
               uint8_t textColour = kNormal) {
    if (first) Text(kCyan, "txr2 ");
    Text(kYellow, command);
    Text(textColour, text);
    EndLine();
  }

 private:
  TScreenOutput& out_;
};

}  // namespace

void ShowBanner(TScreenOutput& out) {
  Writer w(out);
  out.Control(platform::AnsiClearScreen());
  // The name and version are centred in 78 columns on the title colour.
  w.Text(kTitle, znstring::CENTER(ProgName + " v" + ProgVersion + " Linux", 78));
  w.EndLine();
  w.Colour(kNormal);
}

void ShowUsage(TScreenOutput& out) {
  Writer w(out);
  out.Control(platform::AnsiClearScreen());
  w.Colour(kTitle);
  // Clearing to the end of the line after switching to kTitle paints the rest of the row in the
  // title background, giving a full-width bar.
  w.ClearToEndOfLine();
  w.EndLine();
  w.Text(ProgName + " v" + ProgVersion);
  w.Text(kSubtitle, "     Mailprozessor (Fido kompatible)");
  w.ClearToEndOfLine();
  w.EndLine();
  w.Colour(kNormal);
  w.EndLine();

  // Only the first command row gets the "txr2 " prefix; the later rows are indented by the leading
  // spaces of their own Command strings.
  bool first = true;
  for (const UsageLine& line : kCommands) {
    // An empty Command string marks a continuation row; every entry of kCommands has a non-null
    // Command, so the dereference has a string to test.
    if (*line.Command) {
      w.Command(first, line.Command, line.Text);
      first = false;
    } else {
      w.Text(line.TextColour, line.Text);
      w.EndLine();
    }
  }

  w.EndLine();
  w.Text(kNormal, "  Packbefehle falls mit Parameter ");
  w.Text(kGreen, "/NOZIP");
  w.Text(kNormal, " getosst wurde");
  w.EndLine();
  // Both rows pass first as true, so each starts with "txr2 " as a group of its own.
  w.Command(true, "zip   ", " - packen von *.PKT im Outbound zu ARCMail-Archiven");
  w.Command(true, "unzip ", " - entpacken der ARCMail-Archive im Inbount");

  w.EndLine();
  w.Text(kNormal, "Mehrfachparameter zulässig");
  w.EndLine();
  w.Text(kCyan, "txr2 ");
  w.Text(kYellow, "toss mgr pack tossII");
  w.EndLine();
  // The screen is left in white for whatever is printed after the usage.
  w.Colour(kWhite);
  out.Flush();
}
