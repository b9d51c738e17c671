// Pipe-code text: preview with colour codes applied, measuring, stripping, padding, centring.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "data/numbers.h"

constexpr int PreviewColumns = 47;

// Writes text at the current window's cursor with its colour codes applied, within 47 columns.
void ShowPipeText(std::string_view text, uint8_t foreground, uint8_t background);
uint8_t VisibleLength(std::string_view text);
std::string StripColourCodes(std::string_view text);
std::string PadToWidth(std::string_view text, int16_t width);
std::string CentreLine(std::string_view text);
