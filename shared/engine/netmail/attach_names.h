#pragma once
// The file names a file attach from another system lists in its subject. A
// remote system names no file of ours: of each name only the file part is
// taken, to be looked for in the inbound the packet came through, and a name
// that could lead elsewhere is dropped.
#include <string>
#include <vector>

// The names as the subject lists them, split at blanks, commas and
// semicolons.
std::vector<std::string> AttachNames(const std::string& subject);

// The file part of a name (behind the last '/', '\' or ':'); '' when the
// name is unsafe to take (control bytes, a ".." part) or has no file part.
std::string SafeFilePart(const std::string& name);
