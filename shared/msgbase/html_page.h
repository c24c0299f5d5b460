#pragma once
// The pages of the HTML export: one page per message and the three-line
// entry that points to it from the folder's index page. Every text taken from
// a message is escaped, so no message can put markup or script into a page.
#include <string>
#include <string_view>

class TMemMsg;

namespace htmlpage {

inline constexpr const char* IndexName = "AREAIDX.HTM";

// &, <, >, " and ' as character references.
std::string Escape(std::string_view text);
// The page of a message: sender, addressee and subject, then every line of
// the body (control lines at the start left out). Moves the message's cursor.
std::string MessagePage(TMemMsg& msg);
// The index entry of the page "00000005.HTM".
std::string IndexEntry(const std::string& pageName, const std::string& from,
                       const std::string& subject);

}  // namespace htmlpage
