#pragma once
// The user's text file made fit to be the body of a message: it is plain
// text, so nothing in it may act as a control line of the message or cut
// it short. A NUL byte would end the text in the packet and lose the tear
// line and the Origin behind it; a line starting with ^A or "SEEN-BY:" would
// be taken by every tosser as a control line of our own.
#include <string>

struct PostText {
  std::string Text;
  size_t DroppedNuls = 0;  // NUL bytes left out
  size_t DefusedLines = 0; // ^A and SEEN-BY lines turned into plain text
};

// Text without NUL bytes; a line's leading ^A becomes '@', a leading
// "SEEN-BY:" (any case) gets a blank in front.
PostText PostableText(const std::string& text);
