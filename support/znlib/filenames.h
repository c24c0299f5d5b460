#pragma once
// File-name surgery. Path delimiters are '/', '\' and ':', so the functions
// serve both the names of this system and DOS-style names from configuration
// files of other programs.
//
// A name has an extension when it contains a dot and the first 64 characters
// behind its last dot hold no '/' or '\' (a dot in a directory name is none).
#include <string>
#include <string_view>

namespace znstring {

std::string DEFAULTEXTENSION(std::string_view Name, std::string_view Ext);
std::string FORCEEXTENSION(std::string_view Name, std::string_view Ext);
std::string JUSTEXTENSION(std::string_view Name);
// The text behind the last delimiter, at most 64 characters.
std::string JUSTFILENAME(std::string_view Path);
// The text in front of the last delimiter: "/x" is "/", "C:\FILE" is "C:\",
// "C:\DIR\FILE" is "C:\DIR", "C:FILE" is "C:", "FILE" is ''.
std::string JUSTPATHNAME(std::string_view Path);
// Every component cut to 8.3 form, delimiters kept.
std::string CLEANPATHNAME(std::string_view Path);
// A name starting with '/' is complete; any other gets the current directory
// in front.
std::string FULLPATHNAME(std::string_view Name);

}  // namespace znstring
