#include "ui/escape_sequence.h"

#include <vector>

#include "ui/keys.h"

namespace ui {
namespace {

// No key sends a longer one; anything longer is line noise.
constexpr size_t kLongestSequence = 16;

bool IsParameterByte(char c) { return c >= 0x20 && c <= 0x3F; }
bool IsFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

// The numbers between '[' or 'O' and the final byte ("5;5" gives 5 and 5);
// false when anything but digits and ';' stands there.
bool Parameters(const std::string& body, std::vector<int>& numbers) {
  numbers.assign(1, 0);
  for (char c : body) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = numbers.back() * 10 + (c - '0');
      if (numbers.back() > 1000) return false;
    } else {
      return false;
    }
  }
  return true;
}

constexpr int kAltModifier = 3;
constexpr int kCtrlModifier = 5;

// "ESC [ n ~": the editing keys and the function keys of a VT220.
uint16_t TildeKey(int number, int modifier) {
  switch (number) {
    case 1: case 7: return kbHome;
    case 2: return kbIns;
    case 3: return kbDel;
    case 4: case 8: return kbEnd;
    case 5: return modifier == kCtrlModifier ? kbCtrlPgUp : kbPgUp;
    case 6: return modifier == kCtrlModifier ? kbCtrlPgDn : kbPgDn;
    case 13: if (modifier == kAltModifier) return kbAltF3; break;
    default: break;
  }
  if (number >= 11 && number <= 15) return static_cast<uint16_t>(kbF1 + (number - 11));
  if (number >= 17 && number <= 21) return static_cast<uint16_t>(kbF6 + (number - 17));
  return kbNoKey;
}

// A final letter as xterm and its like send it, after '[' or 'O'.
uint16_t LetterKey(char letter, int modifier) {
  switch (letter) {
    case 'A': return kbUp;
    case 'B': return kbDown;
    case 'C': return kbRight;
    case 'D': return kbLeft;
    case 'H': return kbHome;
    case 'F': return kbEnd;
    case 'P': return kbF1;
    case 'Q': return kbF2;
    case 'R': return modifier == kAltModifier ? kbAltF3 : kbF3;
    case 'S': return kbF4;
    default: return kbNoKey;
  }
}

}  // namespace

SequenceState ClassifySequence(const std::string& afterEsc) {
  if (afterEsc.empty() || (afterEsc[0] != '[' && afterEsc[0] != 'O')) return SequenceState::None;
  if (afterEsc.size() > kLongestSequence) return SequenceState::None;
  size_t at = 1;
  // The Linux console's F1 to F5: "[[A" to "[[E".
  if (afterEsc[0] == '[' && afterEsc.size() > 1 && afterEsc[1] == '[') at = 2;
  for (; at < afterEsc.size(); ++at) {
    const char c = afterEsc[at];
    if (IsFinalByte(c)) return at + 1 == afterEsc.size() ? SequenceState::Complete : SequenceState::None;
    if (!IsParameterByte(c)) return SequenceState::None;
  }
  return SequenceState::Incomplete;
}

uint16_t KeyOfSequence(const std::string& afterEsc) {
  if (ClassifySequence(afterEsc) != SequenceState::Complete) return kbNoKey;
  const char final = afterEsc.back();
  if (afterEsc.starts_with("[[")) {
    return afterEsc.size() == 3 && final >= 'A' && final <= 'E' ? static_cast<uint16_t>(kbF1 + (final - 'A'))
                                                                  : uint16_t{kbNoKey};
  }
  std::vector<int> numbers;
  if (!Parameters(afterEsc.substr(1, afterEsc.size() - 2), numbers)) return kbNoKey;
  const int modifier = numbers.size() > 1 ? numbers[1] : 0;
  if (afterEsc[0] == 'O') return final == 'M' ? uint16_t{kbEnter} : LetterKey(final, modifier);
  if (final == '~') return TildeKey(numbers[0], modifier);
  if (final == 'Z') return kbShiftTab;
  // A bare "[P" to "[S" is no key; with a modifier they are F1 to F4.
  if (final >= 'P' && final <= 'S' && numbers.size() < 2) return kbNoKey;
  return LetterKey(final, modifier);
}

}  // namespace ui
