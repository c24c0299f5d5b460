#pragma once
// Key sequences a terminal sends that its description in TERM may not name:
// many terminals send Home, End and the function keys as VT220 or Linux
// console sequences ("ESC [1~", "ESC [4~", "ESC [11~", "ESC [H", "ESC [F")
// whatever TERM says, and curses then hands over the bytes one by one. The
// bytes that followed an ESC are read here: CSI sequences ("[" parameters,
// final byte) and SS3 sequences ("O" and one byte). A sequence that names no
// key is known as one, so that it is dropped and never taken as Esc.
#include <cstdint>
#include <string>

namespace ui {

enum class SequenceState {
  Incomplete,  // a sequence so far: more bytes belong to it
  Complete,    // a whole sequence (of a key or not)
  None,        // no sequence: ESC and a key (Alt), or bytes no terminal sends
};

// What the bytes read after an ESC ("[", "[1", "[1~", "OH") are.
SequenceState ClassifySequence(const std::string& afterEsc);

// The key a whole sequence names; kbNoKey for one no key of this program
// sends (it is ignored).
uint16_t KeyOfSequence(const std::string& afterEsc);

}  // namespace ui
