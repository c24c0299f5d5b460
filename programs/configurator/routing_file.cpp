#include "programs/configurator/routing_file.h"

#include "platform/atomic_file.h"

bool WriteRoutingTemplate(const std::string& fileName) {
  const char* const lines[] = {
      "; Tavrix   Netmail-Routing-File",
      "; -----------------------------",
      "; Eingaben in folgender Form  (Top-Down Reihenfolge beachten)",
      "; ",
      "; <route-to AKA>   <AKA> <AKA> <AKA> ....",
      "; ",
      "; Beispiel:",
      "; ",
      "; 2:123/8765.0    2:123/8765 2:123/* 2:124/6?? 2:124/6???",
      "; 2:123/8000      2:*",
      "; --------------  ---------------------------------------",
      "; an diesen Node           Msgs die an eine dieser",
      "; wird die Msg             Nodenummer gerichtet sind",
      "; geschickt                werden geroutet",
      "; ",
  };
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  // Each line gets a newline, the file is replaced atomically, and true means the write returned
  // 0.
  return platform::ReplaceFileAtomically(fileName, text) == 0;
}
