/*
 * Copies the text byte by byte, dropping NUL bytes and tracking whether the next byte starts a
 * line, so only a leading ^A or SEEN-BY: is changed.
 */
#include "programs/poster/post_text.h"

#include "support/znlib/znstring.h"

PostText PostableText(const std::string& text) {
  PostText out;
  out.Text.reserve(text.size());
  bool lineStart = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') {
      ++out.DroppedNuls;
      // A dropped NUL leaves lineStart as it was, so "\0\x01PID" still has its ^A defused.
      continue;
    }
    if (lineStart && c == '\x01') {
      out.Text += '@';
      ++out.DefusedLines;
      lineStart = false;
      continue;
    }
    if (lineStart && znstring::STUPCASE(text.substr(i, 8)) == "SEEN-BY:") {
      out.Text += ' ';
      ++out.DefusedLines;
    }
    out.Text += c;
    lineStart = c == '\r' || c == '\n';
  }
  return out;
}
