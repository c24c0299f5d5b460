/*
 * Builds the HTML text of the message export. Escape turns the five markup characters into
 * character references, and every text taken from a message passes through it. MessagePage puts
 * the fixed head, the escaped sender, addressee and subject, and one line per body line into one
 * page, with relative links back to the index. IndexEntry builds the link line for one page. Line
 * is the only way text enters a page, so every line ends in a single '\n'.
 */
#include "shared/msgbase/html_page.h"

#include "shared/msgbase/mem_msg.h"

namespace htmlpage {

namespace {

// Links are relative: the pages and their index lie in one folder, which a
// browser opens wherever it is ("file:///" would point at the root).
constexpr const char* kBackToIndex =
    "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <A HREF=\"AREAIDX.HTM\">Back to Index</A> ";

void Line(std::string& page, std::string_view text) {
  page += text;
  page += '\n';
}

}  // namespace

// Reserve covers the case with nothing to replace; each replacement makes the result longer, e.g.
// "a<b" (3 chars) becomes "a&lt;b" (6 chars).
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string MessagePage(TMemMsg& msg) {
  std::string page;
  Line(page, "<HTML>");
  Line(page, "<HEAD>");
  Line(page, "   <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">");
  Line(page, "   <META NAME=\"GENERATOR\" CONTENT=\"TXR\">");
  Line(page, "</HEAD>");
  Line(page, "<BODY>");
  Line(page, "<B>From:</B> " + Escape(msg.GetFrom()) + kBackToIndex);
  Line(page, "<BR><B>To&nbsp;&nbsp;:</B> " + Escape(msg.GetTo()));
  Line(page, "<HR WIDTH=\"100%\">");
  Line(page, "<BR><B>Subject: " + Escape(msg.GetSubject()) + "</B>");
  Line(page, "<HR WIDTH=\"100%\">");
  // The body starts at the offset GotoBody returns; the first NUL cuts it, so bytes of the buffer
  // after it never reach the page, and with no NUL find gives npos and the whole rest is kept.
  std::string_view body = msg.TextView().substr(msg.GotoBody());
  body = body.substr(0, body.find('\0'));
  // Lines end at CR, and an LF right after a CR is dropped as well: "a\r\nb" gives "<BR>a" and
  // "<BR>b". A body ending in CR leaves an empty view, so no empty line follows; an LF without a
  // CR stays inside its line.
  while (!body.empty()) {
    const size_t end = body.find(TMemMsg::CR);
    Line(page, "<BR>" + Escape(body.substr(0, end)));
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
    if (!body.empty() && body.front() == TMemMsg::LF) body.remove_prefix(1);
  }
  Line(page, std::string("<BR>") + kBackToIndex);
  Line(page, "</BODY>");
  Line(page, "</HTML>");
  return page;
}

std::string IndexEntry(const std::string& pageName, const std::string& from,
                       const std::string& subject) {
  // The shown number is the name up to its first dot ("00000005.HTM" gives "00000005"); a name
  // without a dot is shown whole.
  const std::string number = pageName.substr(0, pageName.find('.'));
  std::string entry;
  Line(entry, "<HTML>");
  Line(entry, "<BR><A HREF=\"" + pageName + "\">" + number + "</A> " + Escape(from) +
                  "&nbsp;->" + Escape(subject));
  Line(entry, "</HTML>");
  return entry;
}

}  // namespace htmlpage
