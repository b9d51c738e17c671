// ANSI colours: the PC's colour numbers as SGR parameters and the SGR sequence that
// selects a colour attribute, for the terminal's frames and for the commands' output.
#pragma once
#include <charconv>
#include <cstdint>

// Appends n in decimal, to a string or to a sequence built on the stack.
template <typename Out>
void AppendNumber(Out& out, int n) {
  char b[12];
  const auto r = std::to_chars(b, b + sizeof b, n);
  out.append(b, r.ptr);
}

// The PC numbers its colours with blue in bit 0 and red in bit 2, ANSI the other way
// round: bits 0 and 2 swap.
constexpr int AnsiColourOf(int pc) { return (pc & 0x0A) | ((pc & 1) << 2) | ((pc >> 2) & 1); }

// SGR parameters.
constexpr int SgrBold = 1, SgrReverse = 7, SgrNormalIntensity = 22;
// Foreground 0 to 15: 30 to 37, and 90 to 97 for 8 to 15 on a terminal of 16 colours; on
// one of 8 colours 8 to 15 are 30 to 37 with bold.
constexpr int SgrForeground(int fg, bool sixteen) { return (sixteen && (fg & 8) ? 90 : 30) + AnsiColourOf(fg & 7); }
// Background 0 to 7: 40 to 47.
constexpr int SgrBackground(int bg) { return 40 + AnsiColourOf(bg & 7); }

// The SGR that resets every attribute, and the start of one that sets attributes from a
// reset: its parameters follow, each behind a ";", then "m".
inline constexpr char SgrReset[] = "\x1b[0m";
inline constexpr char SgrFromReset[] = "\x1b[0";

// Appends the parameters that select foreground fg and background bg after a reset, each
// behind a ";": bold first for a bright foreground on a terminal of 8 colours.
template <typename Out>
void AppendColourParams(Out& out, int fg, int bg, bool sixteen) {
  if (!sixteen && (fg & 8)) {
    out += ';';
    AppendNumber(out, SgrBold);
  }
  out += ';';
  AppendNumber(out, SgrForeground(fg, sixteen));
  out += ';';
  AppendNumber(out, SgrBackground(bg));
}

// Appends ESC [ 0 ; ... m: the colours of attribute attr (background x 16 + foreground,
// blink left out) from a reset.
template <typename Out>
void AppendColourSgr(Out& out, uint8_t attr, bool sixteen = true) {
  out += SgrFromReset;
  AppendColourParams(out, attr & 15, (attr >> 4) & 7, sixteen);
  out += 'm';
}
