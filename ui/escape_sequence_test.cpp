/*
 * Checks the escape-sequence parser against what terminals send after ESC. ClassifySequence tells
 * whether the text after ESC is a whole sequence, the start of one, or none. KeyOfSequence turns a
 * whole sequence into a key code. Sequences of keys without a code must still come out Complete
 * with kbNoKey, so they are ignored as a whole.
 */
#include "ui/escape_sequence.h"

#include <gtest/gtest.h>

#include "ui/keys.h"

namespace ui {
namespace {

// What common terminals send after ESC, whatever TERM names.
TEST(EscapeSequence, KeysOfCommonTerminals) {
  // Each case pairs the text after ESC with the key it must give; kbNoKey marks a finished
  // sequence that is ignored.
  struct Case {
    const char* afterEsc;
    uint16_t key;
  } cases[] = {
      {"[1~", kbHome},   {"[4~", kbEnd},     {"[11~", kbF1},    {"[H", kbHome},      {"[F", kbEnd},
      {"[7~", kbHome},   {"[8~", kbEnd},     {"OH", kbHome},    {"OF", kbEnd},       {"OP", kbF1},
      {"[[A", kbF1},     {"[[E", kbF5},      {"[12~", kbF2},    {"[15~", kbF5},      {"[17~", kbF6},
      {"[21~", kbF10},   {"[2~", kbIns},     {"[3~", kbDel},    {"[5~", kbPgUp},     {"[6~", kbPgDn},
      {"[5;5~", kbCtrlPgUp}, {"[6;5~", kbCtrlPgDn}, {"[A", kbUp}, {"OB", kbDown},   {"[1;5C", kbRight},
      {"[D", kbLeft},    {"[Z", kbShiftTab}, {"[1;3R", kbAltF3}, {"[13;3~", kbAltF3}, {"OM", kbEnter},
      // Sequences of no key here: ignored.
      {"[99~", kbNoKey}, {"[P", kbNoKey},    {"[?1;2c", kbNoKey}, {"[<0;3;4M", kbNoKey}, {"OX", kbNoKey},
      {"[[Z", kbNoKey},  {"[200~", kbNoKey},
  };
  // Every entry must first be seen as finished; the message names the failing input.
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifySequence(c.afterEsc), SequenceState::Complete) << c.afterEsc;
    EXPECT_EQ(KeyOfSequence(c.afterEsc), c.key) << c.afterEsc;
  }
}

TEST(EscapeSequence, WhereASequenceEnds) {
  struct Case {
    const char* afterEsc;
    SequenceState state;
  } cases[] = {
      {"[", SequenceState::Incomplete},  {"[1", SequenceState::Incomplete},
      {"[[", SequenceState::Incomplete}, {"O", SequenceState::Incomplete},
      {"[1;5", SequenceState::Incomplete},
      // ESC and a letter is Alt with that letter.
      {"x", SequenceState::None},        {"", SequenceState::None},
      {"[1\x01", SequenceState::None},   {"[0000000000000000000", SequenceState::None},
  };
  // None of these gives a key: a prefix still waits for bytes, and None leaves ESC to stand alone
  // or as Alt.
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifySequence(c.afterEsc), c.state) << c.afterEsc;
    EXPECT_EQ(KeyOfSequence(c.afterEsc), kbNoKey) << c.afterEsc;
  }
}

}  // namespace
}  // namespace ui
