#include "shared/config/unsafe_config.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/case_lookup.h"
#include "platform/file_system.h"
#include "platform/foreign_write.h"
#include "support/znlib/znstring.h"

namespace {

// The files of a home the programs read as configuration: what they name
// decides what runs, which bases are written and who is a link.
constexpr const char* kHomeConfigFiles[] = {
    "tavrix.ini",   "tavrix.cfg",   "txrzip.ini",   "txrlink.ini", "txrlink.txr",
    "txrarea.ini",  "txrarea.txr",  "txrgroup.ini", "txruplnk.ini", "TXRUPLNK.CFG",
    "TXRAKA.CFG",   "txralias.cfg", "txrroute.cfg", "txrlng.txr",
};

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

// What is wrong with the file or folder `what` names, as `found` tells,
// and the mend; '' when no one else may change it. runAsOwner: a folder of
// the node's user, which the programs then run as.
std::string ForeignWriteText(const std::string& what, const std::string& path, const platform::ForeignWrite& found,
                             bool runAsOwner) {
  const std::string running = std::to_string(platform::RunningUserId());
  using Who = platform::ForeignWrite::Who;
  switch (found.who) {
    case Who::NoOne:
    case Who::Missing:
      return "";
    case Who::OtherOwner:
      return what + " " + path + " gehört Benutzer " + platform::UserNameOrId(found.owner) + "; Abhilfe: " +
             (runAsOwner ? RunAsOwnerText(found.owner) : "chown " + running + " " + path + " (oder root als Eigentümer)");
    case Who::OtherGroup:
      return what + " " + path + " ist für Gruppe " + std::to_string(found.group) + " beschreibbar (Modus " +
             Octal(found.mode) + "); Abhilfe: chmod g-w " + path;
    case Who::Everyone:
      return what + " " + path + " ist für alle beschreibbar (Modus " + Octal(found.mode) +
             "); Abhilfe: chmod go-w " + path;
  }
  return "";
}

std::string ForeignWriteText(const std::string& what, const std::string& path, bool runAsOwner) {
  return ForeignWriteText(what, path, platform::ForeignWriteOf(path), runAsOwner);
}

// ForeignWriteText of `folder` and of each folder above it, the first one
// another user may change; those above may be writable by everyone or a
// group when their sticky bit lets no one else rename the folder below.
std::string ForeignFolderChainText(std::string folder) {
  for (bool first = true;; first = false) {
    const platform::ForeignWrite found = platform::ForeignWriteOf(folder);
    const bool sticky = !first && (found.mode & S_ISVTX) && found.who != platform::ForeignWrite::Who::OtherOwner;
    if (!sticky) {
      if (std::string cause = ForeignWriteText("Verzeichnis", folder, found, false); !cause.empty()) return cause;
    }
    const std::string above = znstring::JUSTPATHNAME(folder);
    if (above.empty() || above == folder) return "";
    folder = above;
  }
}

std::string ConfigRefusal(const std::string& cause) {
  return "Unsichere Konfiguration, Programm nicht ausgeführt: " + cause +
         ". Andere Benutzer als dieser und root dürfen weder eine Konfigurationsdatei ändern noch ihr Verzeichnis "
         "noch ein Verzeichnis, in das die Programme schreiben.";
}

}  // namespace

std::string UnsafeConfigText(const std::string& path) {
  std::string folder = znstring::JUSTPATHNAME(path);
  if (folder.empty()) folder = "./";
  std::string cause = ForeignWriteText("Verzeichnis", folder, true);
  if (cause.empty()) cause = ForeignWriteText("Datei", path, false);
  return cause.empty() ? "" : ConfigRefusal(cause);
}

std::string UnsafeHomeText(const std::string& homeDir) {
  for (const char* name : kHomeConfigFiles) {
    if (std::string refusal = UnsafeConfigText(platform::ResolvePath(homeDir + name)); !refusal.empty())
      return refusal;
  }
  return "";
}

std::string UnsafeWriteFolderText(const std::string& key, const std::string& dir) {
  if (dir.empty()) return "";
  std::string folder = dir;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string cause = ForeignWriteText("Verzeichnis", folder, true);
  return cause.empty() ? "" : ConfigRefusal(key + ": " + cause);
}

std::string UnsafeProgramText(const std::string& program) {
  std::string cause = ForeignFolderChainText(znstring::JUSTPATHNAME(program));
  if (cause.empty()) cause = ForeignFolderChainText(znstring::JUSTPATHNAME(platform::CanonicalPath(program)));
  if (cause.empty()) cause = ForeignWriteText("Datei", program, false);
  if (cause.empty()) return "";
  return "Programm " + program + " nicht gestartet: " + cause +
         ". Programme werden nur aus Verzeichnissen gestartet, die außer diesem Benutzer und root niemand ändern kann.";
}
