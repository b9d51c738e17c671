// Pipe-code text: preview with colour codes applied, measuring, stripping, padding, centring.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "data/numbers.h"

constexpr int PreviewColumns = 47;

// One cell of a prompt with its colour codes applied: a character and its attribute.
struct PipeCell {
  uint8_t Char;
  uint8_t Attr;
};
// The cells text shows with its colour codes applied, starting in foreground and background.
// A character or code is taken only while fewer than limit cells are filled, so a board code
// begun at limit - 1 runs to limit + 2. The colours in force at the end go to endAttr.
std::vector<PipeCell> PipeCells(std::string_view text, uint8_t foreground, uint8_t background,
                                int limit = INT_MAX, uint8_t* endAttr = nullptr);

// Writes text at the current window's cursor with its colour codes applied, within 47 columns.
void ShowPipeText(std::string_view text, uint8_t foreground, uint8_t background);
// Whether the "|" at i begins a code as text is measured: two characters follow it, and
// they do not read as a negative number ("-1" to "-9").
bool BeginsCode(std::string_view text, size_t i);
uint8_t VisibleLength(std::string_view text);
std::string StripColourCodes(std::string_view text);
std::string PadToWidth(std::string_view text, int16_t width);
std::string CentreLine(std::string_view text);
