// One key press as the PC keyboard gives it.
#pragma once
#include <cstdint>

struct KeyPress {
  uint8_t Char;  // character code (code page 437); 0 for a key without a character
  uint8_t Scan;  // PC scan code, meaningful when Char is 0
};
