#include "shared/config/unsafe_config.h"

#include <cstdio>

#include "platform/foreign_write.h"
#include "support/znlib/znstring.h"

namespace {

std::string Octal(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode & 07777);
  return text;
}

// The mend for a folder of another user: the node is that user's, so the
// programs run as that user (as its cron does); taking the folder over
// would only shut that user out.
std::string RunAsOwnerText(unsigned owner) {
  const std::string name = platform::UserName(owner);
  return "die Programme als Benutzer " + platform::UserNameOrId(owner) + " starten" +
         (name.empty() ? "" : " (runuser -u " + name + " -- <Programm> ...)");
}

// What is wrong with the file or folder `what` names, and the mend; '' when
// no one else may change it.
std::string ForeignWriteText(const std::string& what, const std::string& path, bool folder) {
  const platform::ForeignWrite found = platform::ForeignWriteOf(path);
  const std::string running = std::to_string(platform::RunningUserId());
  using Who = platform::ForeignWrite::Who;
  switch (found.who) {
    case Who::NoOne:
    case Who::Missing:
      return "";
    case Who::OtherOwner:
      return what + " " + path + " gehört Benutzer " + platform::UserNameOrId(found.owner) + "; Abhilfe: " +
             (folder ? RunAsOwnerText(found.owner) : "chown " + running + " " + path + " (oder root als Eigentümer)");
    case Who::OtherGroup:
      return what + " " + path + " ist für Gruppe " + std::to_string(found.group) + " beschreibbar (Modus " +
             Octal(found.mode) + "); Abhilfe: chmod g-w " + path;
    case Who::Everyone:
      return what + " " + path + " ist für alle beschreibbar (Modus " + Octal(found.mode) +
             "); Abhilfe: chmod go-w " + path;
  }
  return "";
}

}  // namespace

std::string UnsafeConfigText(const std::string& path) {
  std::string folder = znstring::JUSTPATHNAME(path);
  if (folder.empty()) folder = "./";
  std::string cause = ForeignWriteText("Verzeichnis", folder, true);
  if (cause.empty()) cause = ForeignWriteText("Datei", path, false);
  if (cause.empty()) return "";
  return "Unsichere Konfiguration, Programm nicht ausgeführt: " + cause +
         ". Andere Benutzer als dieser und root dürfen keine Datei ändern, die Programme zum Ausführen nennt, "
         "noch ihr Verzeichnis.";
}
