/*
 * A TScreenOutput for tests that keeps an 80x25 grid of characters and PC attribute bytes. Text
 * writes at the cursor. Control runs a small ANSI interpreter that handles cursor position, clear
 * screen, clear to line end, scroll region and colour. Line records plain lines with an "O:" or
 * "E:" prefix. IsTerminal returns the constructor flag, so one class can stand in for a terminal
 * or a pipe.
 */
#pragma once
// An 80x25 screen that understands the few ANSI sequences the console layer
// sends, so tests can look at what ended up in which cell and colour.
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/engine/report/screen_output.h"

class TFakeTerminal : public TScreenOutput {
 public:
  // Starts every cell blank in attribute 7, as the terminal would.
  explicit TFakeTerminal(bool terminal = true) : terminal_(terminal) { Clear(); }

  bool IsTerminal() const override { return terminal_; }
  void Control(const std::string& sequence) override { Interpret(sequence); }
  void Text(std::string_view cp437) override {
    for (char c : cp437) Put(c);
  }
  void Line(std::string_view cp437, bool error) override {
    lines.push_back((error ? "E:" : "O:") + std::string(cp437));
  }

  // Row and column are 1-based; the text of a row without trailing blanks.
  std::string Row(int row) const {
    std::string s(cells_[row - 1].begin(), cells_[row - 1].end());
    // A blank row gives "": find_last_not_of yields npos, and npos + 1 wraps to 0.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::string At(int column, int row, size_t length) const {
    return std::string(cells_[row - 1].begin(), cells_[row - 1].end()).substr(column - 1, length);
  }
  uint8_t AttributeAt(int column, int row) const { return attrs_[row - 1][column - 1]; }

  std::vector<std::string> lines;  // the plain lines, "O:" or "E:" in front

 private:
  static constexpr int kColumns = 80, kRows = 25;

  void Clear() {
    for (auto& r : cells_) r.fill(' ');
    for (auto& r : attrs_) r.fill(7);
  }
  void Put(char c) {
    // Characters past column 80 are dropped but still advance the cursor, so nothing wraps to the
    // next row.
    if (column_ <= kColumns) {
      cells_[row_ - 1][column_ - 1] = c;
      attrs_[row_ - 1][column_ - 1] = attribute_;
    }
    ++column_;
  }
  void NewLine() {
    column_ = 1;
    // Above the region's bottom the cursor only moves down. At the bottom, rows top..bottom shift
    // up by one and the bottom row's cells are blanked; rows outside the region stay put.
    if (row_ < bottom_) {
      ++row_;
      return;
    }
    for (int r = top_; r < bottom_; ++r) {
      cells_[r - 1] = cells_[r];
      attrs_[r - 1] = attrs_[r];
    }
    cells_[bottom_ - 1].fill(' ');
  }
  // Splits parameters at ';', counting an empty field as 0: "15;24" gives {15, 24}, "" gives {0},
  // ";5" gives {0, 5}, "5;" gives {5, 0}.
  static std::vector<int> Numbers(const std::string& body) {
    std::vector<int> n;
    size_t start = 0;
    while (start <= body.size()) {
      size_t end = body.find(';', start);
      if (end == std::string::npos) end = body.size();
      n.push_back(end > start ? std::stoi(body.substr(start, end - start)) : 0);
      start = end + 1;
    }
    return n;
  }
  // Maps an ANSI colour digit to PC attribute order, which swaps the red and blue bits: 31 gives
  // 4, 34 gives 1, 97 gives 7.
  static uint8_t PcColour(int ansi) {
    static const uint8_t kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPc[ansi % 10];
  }
  void Interpret(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '\n') {
        NewLine();
        ++i;
        continue;
      }
      // Only newline and ESC [ sequences act; any other byte in a control string is skipped, not
      // drawn.
      if (s[i] != '\x1b' || i + 1 >= s.size() || s[i + 1] != '[') {
        ++i;
        continue;
      }
      size_t end = i + 2;
      while (end < s.size() && !std::isalpha(static_cast<unsigned char>(s[end]))) ++end;
      const std::string body = s.substr(i + 2, end - i - 2);
      const char command = end < s.size() ? s[end] : 0;
      const std::vector<int> n = Numbers(body);
      switch (command) {
        case 'H':
          // A bare "ESC[H" homes the cursor; otherwise the first number is the row and the second
          // the column.
          row_ = body.empty() ? 1 : n[0];
          column_ = body.empty() ? 1 : n[1];
          break;
        case 'J': Clear(); break;
        case 'K':
          for (int c = column_; c <= kColumns; ++c) {
            cells_[row_ - 1][c - 1] = ' ';
            attrs_[row_ - 1][c - 1] = attribute_;
          }
          break;
        case 'r':
          top_ = body.empty() ? 1 : n[0];
          bottom_ = body.empty() ? kRows : n[1];
          break;
        case 'm': {
          // The first parameter is ignored; the second is foreground, the third background. For
          // example, "0;93;44" gives 8 | 6 | 1 << 4 = 0x1E.
          const int fg = n[1], bg = n[2];
          attribute_ = static_cast<uint8_t>((fg >= 90 ? 8 : 0) | PcColour(fg) | PcColour(bg) << 4);
          break;
        }
      }
      // A command this interpreter does not know is skipped whole.
      i = end + 1;
    }
  }

  bool terminal_;
  std::array<std::array<char, kColumns>, kRows> cells_{};
  std::array<std::array<uint8_t, kColumns>, kRows> attrs_{};
  // The cursor and scroll region are 1-based; the region starts as the full screen.
  int row_ = 1, column_ = 1, top_ = 1, bottom_ = kRows;
  uint8_t attribute_ = 7;
};
