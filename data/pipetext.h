// Pipe-code text: the pipe codes the board knows, the cells of a prompt with its colour
// codes applied, measuring, stripping, padding, centring.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "data/numbers.h"

// What a pipe code does.
enum class PipeKind : uint8_t {
  Foreground,  // sets the foreground colour: the preview applies it
  Background,  // sets the background colour: the preview applies it
  Board,       // the board interprets it: it is stored and shown as typed
};

// A family of pipe codes: "|", First, then a character from Low to High. Each code has a
// number: Number for the family's first code, counting up from there (a colour code's
// number is its colour).
struct PipeCodeFamily {
  char First;
  char Low, High;
  PipeKind Kind;
  uint8_t Number;
  std::string_view Word;     // what the codes do, in a word or two
  std::string_view Example;  // a code as a prompt carries it, where the code alone says too little
};

// Every pipe code the board knows; codes are case-sensitive ("|b4" is none).
inline constexpr PipeCodeFamily PipeCodes[] = {
    {'0', '0', '9', PipeKind::Foreground, 0, "foreground", {}},
    {'1', '0', '5', PipeKind::Foreground, 10, "foreground", {}},
    {'B', '0', '7', PipeKind::Background, 0, "background", {}},
    {'C', 'R', 'R', PipeKind::Board, 0, "new line", {}},
    {'*', '*', '*', PipeKind::Board, 0, "input", {}},
    {'*', '#', '#', PipeKind::Board, 0, "choice", {}},
    {'*', '@', '@', PipeKind::Board, 0, "yes/no", {}},
    {'~', '1', '3', PipeKind::Board, 1, "value", {}},
    {'G', '0', '9', PipeKind::Board, 0, "position", "|G01;24;"},
};

// The names of the 16 text colours (a colour code's number) as the colour picker shows
// them, trailing blanks included: each covers the longer name shown before it. A name in
// capitals with "*" is the bright form of that colour.
inline constexpr const char* ColourNames[16] = {
    "Black  ", "Blue ",    "Green",   "Cyan ",    "Red    ", "Magenta", "Brown   ",  "White",
    "Gray  ",  "BLUE*  ",  "GREEN*",  "CYAN*  ",  "RED*     ", "MAGENTA*", "Yellow   ", "WHITE*",
};
// Colour c's name (0 to 15) without its trailing blanks.
std::string_view ColourName(int colour);

// The heading of each kind's codes in the keys-and-codes reference, by PipeKind.
inline constexpr std::string_view PipeKindHeadings[] = {
    "Colour codes, as the preview applies them",
    "Background codes",
    "The board's codes, stored as typed",
};
// How the reference shows a family of the board's codes: by its example, or by its codes
// one after the other ("|~1 |~2 |~3").
std::string BoardCodesText(const PipeCodeFamily& f);

// The family of the code "|" a b; nullptr for a code the board does not know.
constexpr const PipeCodeFamily* FindPipeCode(char a, char b) {
  for (const PipeCodeFamily& f : PipeCodes)
    if (a == f.First && b >= f.Low && b <= f.High) return &f;
  return nullptr;
}
// The number of the code "|" First b of family f.
constexpr uint8_t PipeCodeNumber(const PipeCodeFamily& f, char b) { return static_cast<uint8_t>(f.Number + (b - f.Low)); }

// One cell of a prompt with its colour codes applied: a character and its attribute.
struct PipeCell {
  uint8_t Char;
  uint8_t Attr;
};
// The cells text shows with its colour codes applied, starting in foreground and background.
// A character or code is taken only while fewer than limit cells are filled, so a board code
// begun at limit - 1 runs to limit + 2. The colours in force at the end go to endAttr.
// Bell, line feed and carriage return become their look-alike glyphs.
std::vector<PipeCell> PipeCells(std::string_view text, uint8_t foreground, uint8_t background,
                                int limit = INT_MAX, uint8_t* endAttr = nullptr);

// Whether the "|" at i begins a code as text is measured: two characters follow it, and
// they do not read as a negative number ("-1" to "-9").
bool BeginsCode(std::string_view text, size_t i);
uint8_t VisibleLength(std::string_view text);
std::string StripColourCodes(std::string_view text);
std::string PadToWidth(std::string_view text, int16_t width);
std::string CentreLine(std::string_view text);
