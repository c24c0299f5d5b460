#pragma once
// Echo lists: text files of an uplink that name the areas it carries, one a
// line, the tag first and its description behind it; ';' starts a comment.
// The configuration program's imports read their lists line by line alike.
#include <string>

// The line without its comment (from ';' on), tabs and CRs as blanks, trimmed.
std::string ListLine(const std::string& raw);

// Finds tag (upper case) as the first word of a line of the list's content;
// desc receives the rest of that line (at most 80 characters, '' when none).
bool EchoListDescription(const std::string& content, const std::string& tag, std::string& desc);
