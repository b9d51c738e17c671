/*
 * Turns Halt into a HaltCalled exception through a hook that stays installed, and reads screen
 * rows back cell by cell.
 */
#include "tests/support/halt_catch.h"
#include "screen/engine.h"
#include "base/halt.h"

static void ThrowHalt(int code) { throw HaltCalled(code); }

void CatchHalt() { HaltHook = &ThrowHalt; }

std::string ScreenRowText(int row) {
  std::string s;
  for (int c = 0; c < ScreenColumns; ++c) s.push_back(static_cast<char>(CellChar(c, row)));
  return s;
}

std::string ScreenRowAttrs(int row) {
  std::string s;
  for (int c = 0; c < ScreenColumns; ++c) s.push_back(static_cast<char>(CellAttr(c, row)));
  return s;
}

std::string AttrLegendRow(int row, std::initializer_list<std::pair<unsigned char, char>> legend) {
  std::string s;
  for (int c = 0; c < ScreenColumns; ++c) {
    // Stands for a cell whose attribute no pair lists; where two pairs share an attribute, the
    // later one wins.
    char ch = '?';
    for (auto& [a, l] : legend)
      if (a == CellAttr(c, row)) ch = l;
    s.push_back(ch);
  }
  return s;
}
