/*
 * Converts paths read from DOS and OS/2 programs' configurations into paths for this system. A
 * path that starts with a drive letter is reported through MessageProc but is returned unchanged.
 */
#include "programs/installer/foreign_path.h"

#include <cctype>

#include "shared/config/config_dir.h"
#include "shared/fileio/message_proc.h"
#include "support/znlib/znstring.h"

bool HasDriveLetter(const std::string& path) {
  // The cast to unsigned char keeps std::isalpha defined for bytes above 127. "C:\x" gives true;
  // "C" and "1:" give false.
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

namespace {

void ReportDriveLetter(const std::string& path) {
  if (HasDriveLetter(path))
    MessageProc(-1, "Laufwerksbuchstabe unter Linux ohne Bedeutung, bitte Pfad anpassen: " + path, 4);
}

}  // namespace

std::string ForeignDir(const std::string& value, size_t capacity) {
  if (value.empty()) return value;
  const std::string dir = ConfigDir(value, capacity);
  ReportDriveLetter(dir);
  return dir;
}

std::string ForeignFile(const std::string& value, size_t capacity) {
  // An empty value stays empty because substr of an empty string is empty.
  std::string file = value.substr(0, capacity);
  for (char& c : file)
    if (c == '\\') c = '/';
  ReportDriveLetter(file);
  return file;
}

std::string ForeignDirOfFile(const std::string& value, size_t capacity) {
  if (value.empty()) return value;
  // The file name is converted at a fixed capacity of 255, so only the directory taken from it is
  // cut to capacity.
  const std::string file = ForeignFile(value, 255);
  if (file.back() == '/') return ConfigDir(file, capacity);
  return ConfigDir(znstring::JUSTPATHNAME(file), capacity);
}

std::string ForeignBasePath(const std::string& value, MsgBaseType baseTyp, size_t capacity) {
  if (value.empty()) return value;
  if (baseTyp == MsgBaseType::FidoMsg || baseTyp == MsgBaseType::Html) return ForeignDir(value, capacity);
  return ForeignFile(value, capacity);
}
