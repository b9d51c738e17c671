// The editor's colour attributes (background x 16 + foreground), named once.
#pragma once
#include <cstdint>

constexpr uint8_t AttrBlack = 0;         // black on black: the invisible frames
constexpr uint8_t AttrCyan = 3;          // start-up lines and the sign-off
constexpr uint8_t AttrLightGrey = 7;     // item names, the help line, plain text
constexpr uint8_t AttrDarkGrey = 8;      // messages, the preview's starting colour, box hints
constexpr uint8_t AttrLightBlue = 9;     // the ornament's half blocks, field values
constexpr uint8_t AttrWhite = 15;        // item numbers, typed input, "Press any key..."
constexpr uint8_t AttrWhiteOnBlue = 31;  // the banner's and key bar's text
constexpr uint8_t AttrWhiteOnCyan = 63;  // the highlight
constexpr uint8_t AttrBlackOnGrey = 112; // black shown where black on black would not show
