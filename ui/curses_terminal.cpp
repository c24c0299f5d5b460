#include "ui/curses_terminal.h"

#include <clocale>
#include <langinfo.h>
#include <string>

#include <curses.h>

#include "platform/cp437.h"
#include "ui/escape_sequence.h"
#include "ui/keys.h"

namespace ui {
namespace {

// PC colour numbers to curses colour numbers.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool g_colors = false;

constexpr int kLightGray = 7;
constexpr int kGreen = 2;

// One pair per background and foreground colour: 64, as many as xterm and
// its like have (pair numbers 0..63). Pair 0 cannot be set and is light gray
// on black, so that combination takes it and black on black the number
// it would have had.
short PairOf(uint8_t attr) {
  const int number = ((attr >> 4) & 7) * 8 + (attr & 7);
  if (number == kLightGray) return 0;
  return static_cast<short>(number == 0 ? kLightGray : number);
}

void InitColors() {
  if (!has_colors() || start_color() != OK || COLOR_PAIRS < 64) return;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 8; ++fg) {
      const short pair = PairOf(static_cast<uint8_t>(bg << 4 | fg));
      if (pair != 0) init_pair(pair, kCursesColor[fg], kCursesColor[bg]);
    }
  g_colors = true;
}

attr_t CursesAttr(uint8_t attr) {
  attr_t a = (attr & 0x08) ? A_BOLD : A_NORMAL;
  if (g_colors) return a | static_cast<attr_t>(COLOR_PAIR(PairOf(attr)));
  // Without colours: light backgrounds show reversed; green, which marks
  // the focused entry, button or menu item, stands out in plain video
  // underlined.
  const int bg = (attr >> 4) & 7;
  if (bg == kGreen) return a | A_UNDERLINE;
  if (bg != 0) a |= A_REVERSE;
  return a;
}

uint16_t KeyFromCurses(int key) {
  switch (key) {
    case KEY_UP: return kbUp;
    case KEY_DOWN: return kbDown;
    case KEY_LEFT: return kbLeft;
    case KEY_RIGHT: return kbRight;
    case KEY_HOME: case KEY_FIND: return kbHome;
    case KEY_END: case KEY_SELECT: return kbEnd;
    case KEY_PPAGE: return kbPgUp;
    case KEY_NPAGE: return kbPgDn;
    case KEY_IC: return kbIns;
    case KEY_DC: return kbDel;
    case KEY_BTAB: return kbShiftTab;
    case KEY_BACKSPACE: return kbBack;
    case KEY_ENTER: return kbEnter;
    default: break;
  }
  if (key >= KEY_F(1) && key <= KEY_F(10)) return static_cast<uint16_t>(kbF1 + (key - KEY_F(1)));
  // xterm reports Alt-F3 as the 51st function key.
  if (key == KEY_F(51)) return kbAltF3;
  const char* name = keyname(key);
  if (name) {
    std::string n(name);
    if (n == "kPRV5") return kbCtrlPgUp;
    if (n == "kNXT5") return kbCtrlPgDn;
  }
  return kbNoKey;
}

uint16_t KeyFromChar(wint_t ch) {
  switch (ch) {
    case '\r': return kbEnter;
    case '\n': return kbCtrlEnter;  // Ctrl-Enter sends a line feed
    case '\t': return kbTab;
    case 0x08: case 0x7F: return kbBack;
    case 0x1B: return kbEsc;
    default: break;
  }
  int byte = platform::UnicodeToCp437(static_cast<char32_t>(ch));
  if (byte < 0) return kbNoKey;
  return static_cast<uint16_t>(byte);
}

uint16_t AltOf(uint16_t key) {
  if (key == kbSpace) return kbAltSpace;
  if (key == '-') return kbAltMinus;
  if (key == kbF3) return kbAltF3;
  if (key < 0x100) return AltKeyOf(static_cast<uint8_t>(key));
  return kbNoKey;
}

// How long the rest of a key's sequence may take to arrive after its
// first bytes (a slow link splits them).
constexpr int kSequenceWaitMs = 50;

// The bytes of a sequence that began with ESC and then '[' or 'O', read
// until it is whole; false when it broke off (no more bytes in time, or a
// key curses decoded itself, which is put back).
bool ReadSequence(std::string& sequence) {
  timeout(kSequenceWaitMs);
  bool whole = true;
  while (ClassifySequence(sequence) == SequenceState::Incomplete) {
    wint_t next = 0;
    const int kind = get_wch(&next);
    if (kind == KEY_CODE_YES) ungetch(static_cast<int>(next));
    if (kind != OK || next >= 0x80) {
      whole = false;
      break;
    }
    sequence += static_cast<char>(next);
  }
  timeout(-1);
  return whole && ClassifySequence(sequence) == SequenceState::Complete;
}

// What an ESC that curses did not decode starts: Esc alone, Alt with the
// key behind it, or the key of a sequence the terminal description does
// not name. kbNoKey for a sequence of no key: it is dropped, never Esc.
uint16_t KeyAfterEsc() {
  timeout(0);
  wint_t next = 0;
  const int kind = get_wch(&next);
  timeout(-1);
  if (kind == ERR) return kbEsc;
  if (kind == OK && (next == '[' || next == 'O')) {
    std::string sequence(1, static_cast<char>(next));
    if (ReadSequence(sequence)) return KeyOfSequence(sequence);
    // ESC and 'O' alone is Alt-O.
    return sequence == "O" ? AltOf('O') : uint16_t{kbNoKey};
  }
  const uint16_t inner = kind == KEY_CODE_YES ? KeyFromCurses(static_cast<int>(next)) : KeyFromChar(next);
  const uint16_t alt = AltOf(inner);
  if (alt != kbNoKey) return alt;
  // No Alt key: Esc, and the key behind it is read next.
  if (kind == KEY_CODE_YES)
    ungetch(static_cast<int>(next));
  else
    unget_wch(static_cast<wchar_t>(next));
  return kbEsc;
}

}  // namespace

TCursesTerminal::TCursesTerminal() {
  // The cells are always sent as UTF-8; a terminal started without a UTF-8
  // locale still gets it.
  std::setlocale(LC_ALL, "");
  if (std::string(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
  set_escdelay(25);
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  mousemask(BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON3_CLICKED, nullptr);
  mouseinterval(200);
  InitColors();
  width_ = COLS;
  height_ = LINES;
  cells_ = std::make_unique<TCell[]>(static_cast<size_t>(width_ * height_));
}

TCursesTerminal::~TCursesTerminal() { endwin(); }

void TCursesTerminal::Put(int x, int y, TCell cell) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cells_[static_cast<size_t>(y * width_ + x)] = cell;
}

TCell TCursesTerminal::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return TCell{};
  return cells_[static_cast<size_t>(y * width_ + x)];
}

void TCursesTerminal::SetCursor(int x, int y, bool visible) {
  cursorX_ = x;
  cursorY_ = y;
  cursorVisible_ = visible;
}

void TCursesTerminal::Flush() {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // The bottom-right cell would scroll some terminals; leave it.
      if (y == height_ - 1 && x == width_ - 1) continue;
      TCell c = cells_[static_cast<size_t>(y * width_ + x)];
      attrset(CursesAttr(c.attr));
      mvaddstr(y, x, platform::Cp437GlyphToUtf8(c.ch).c_str());
    }
  }
  attrset(A_NORMAL);
  curs_set(cursorVisible_ ? 1 : 0);
  move(cursorVisible_ ? cursorY_ : height_ - 1, cursorVisible_ ? cursorX_ : 0);
  refresh();
}

bool TCursesTerminal::Next(TEvent& event) {
  for (;;) {
    wint_t ch = 0;
    int kind = get_wch(&ch);
    if (kind == ERR) return false;
    if (kind == KEY_CODE_YES) {
      if (ch == KEY_MOUSE) {
        MEVENT m;
        if (getmouse(&m) != OK) continue;
        if (m.bstate & BUTTON3_CLICKED)
          event = TEvent::Mouse({m.x, m.y}, mbRightButton);
        else
          event = TEvent::Mouse({m.x, m.y}, mbLeftButton, (m.bstate & BUTTON1_DOUBLE_CLICKED) != 0);
        return true;
      }
      if (ch == KEY_RESIZE) continue;
      uint16_t key = KeyFromCurses(static_cast<int>(ch));
      if (key == kbNoKey) continue;
      event = TEvent::Key(key);
      return true;
    }
    uint16_t key = KeyFromChar(ch);
    if (key == kbEsc) key = KeyAfterEsc();
    if (key == kbNoKey) continue;
    event = TEvent::Key(key);
    return true;
  }
}

}  // namespace ui
