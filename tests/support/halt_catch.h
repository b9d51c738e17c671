// Test support: Halt throws instead of ending the process.
#pragma once
#include <stdexcept>
#include <initializer_list>
#include <string>
#include <utility>

struct HaltCalled : std::runtime_error {
  int Code;
  explicit HaltCalled(int code) : std::runtime_error("Halt(" + std::to_string(code) + ")"), Code(code) {}
};

// Installs the throwing hook (idempotent). Every test that may reach Halt calls it.
void CatchHalt();

// The screen's row (0-based) as text: 80 characters.
std::string ScreenRowText(int row);
// The screen's row attributes, one byte per cell.
std::string ScreenRowAttrs(int row);
// The row's attributes spelt with a legend of (attribute, letter) pairs; '?' for any other.
std::string AttrLegendRow(int row, std::initializer_list<std::pair<unsigned char, char>> legend);
