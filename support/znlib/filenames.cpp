/*
 * Splits, completes and shortens file names whose parts are separated by '/', '\' or ':'.
 * ExtensionDot decides what counts as an extension for the three extension functions; JUSTFILENAME
 * and JUSTPATHNAME split at the last delimiter; CLEANPATHNAME cuts each part through ToShortForm;
 * FULLPATHNAME puts the working directory in front.
 */
#include "support/znlib/filenames.h"

#include <filesystem>
#include <system_error>

#include "support/znlib/strlimit.h"

namespace znstring {
namespace {

constexpr std::string_view kPathDelimiters = "/\\:";
constexpr size_t kMaxComponentLength = 64;

bool IsDirectorySeparator(char c) { return c == '/' || c == '\\'; }

// The position of the extension's dot, or npos when the name has none.
size_t ExtensionDot(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return dot;
  // Only '/' and '\' within the 64 characters behind the dot cancel it; a ':' does not, so "X.Y:Z"
  // has the extension "Y:Z".
  std::string_view behind = name.substr(dot + 1, kMaxComponentLength);
  for (char c : behind)
    if (IsDirectorySeparator(c)) return std::string_view::npos;
  return dot;
}

std::string ToShortForm(std::string_view component) {
  component = component.substr(0, kMaxComponentLength);
  size_t dot = ExtensionDot(component);
  if (dot == std::string_view::npos) return std::string(component.substr(0, 8));
  // The part in front of the dot keeps at most 8 characters and the extension 3: "FILENAME.TEXT"
  // becomes "FILENAME.TEX".
  std::string r(component.substr(0, dot < 8 ? dot : 8));
  r += '.';
  r.append(component.substr(dot + 1, 3));
  return r;
}

std::string CurrentDirectory() {
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ec ? std::string("/") : cwd.string();
}

}  // namespace

std::string DEFAULTEXTENSION(std::string_view Name, std::string_view Ext) {
  if (ExtensionDot(Name) != std::string_view::npos) return std::string(Name);
  return LimitLength(std::string(Name).append(".").append(Ext));
}

std::string FORCEEXTENSION(std::string_view Name, std::string_view Ext) {
  size_t dot = ExtensionDot(Name);
  if (dot == std::string_view::npos) return DEFAULTEXTENSION(Name, Ext);
  return LimitLength(std::string(Name.substr(0, dot + 1)).append(Ext));
}

std::string JUSTEXTENSION(std::string_view Name) {
  size_t dot = ExtensionDot(Name);
  return dot == std::string_view::npos ? std::string() : std::string(Name.substr(dot + 1));
}

std::string JUSTFILENAME(std::string_view Path) {
  size_t d = Path.find_last_of(kPathDelimiters);
  std::string_view name = d == std::string_view::npos ? Path : Path.substr(d + 1);
  return std::string(name.substr(0, kMaxComponentLength));
}

std::string JUSTPATHNAME(std::string_view Path) {
  size_t d = Path.find_last_of(kPathDelimiters);
  if (d == std::string_view::npos) return "";
  // A delimiter at the start stays alone ("/x" gives "/"), and returning here keeps Path[d - 1]
  // below inside the text.
  if (d == 0) return std::string(1, Path[0]);
  // "C:\" and "C:" keep their delimiter; "DIR\" and "/dir/" lose it.
  if (IsDirectorySeparator(Path[d]) && Path[d - 1] != ':') return std::string(Path.substr(0, d));
  return std::string(Path.substr(0, d + 1));
}

std::string CLEANPATHNAME(std::string_view Path) {
  std::string result;
  size_t d;
  while ((d = Path.find_last_of(kPathDelimiters)) != std::string_view::npos) {
    // Components are taken from the right, each with its delimiter in front: "C:\LONGDIRECTORY\F"
    // builds "\F", then "\LONGDIRE\F", then ":\LONGDIRE\F", and finally "C" is put in front.
    result = Path[d] + ToShortForm(Path.substr(d + 1)) + result;
    Path = Path.substr(0, d);
  }
  return ToShortForm(Path) + result;
}

std::string FULLPATHNAME(std::string_view Name) {
  if (!Name.empty() && Name[0] == '/') return LimitLength(std::string(Name));
  std::string full = CurrentDirectory();
  if (full.empty() || full.back() != '/') full += '/';
  return LimitLength(full.append(Name));
}

}  // namespace znstring
