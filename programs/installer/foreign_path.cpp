#include "programs/installer/foreign_path.h"

#include <cctype>

#include "shared/config/config_dir.h"
#include "shared/config/message_proc.h"

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

std::string ForeignDir(const std::string& value, size_t capacity) {
  const std::string dir = ConfigDir(value, capacity);
  if (HasDriveLetter(dir))
    MessageProc(-1, "Laufwerksbuchstabe unter Linux ohne Bedeutung, bitte Pfad anpassen: " + dir, 4);
  return dir;
}
