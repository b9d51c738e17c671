// One key press as the PC keyboard gives it, and the codes of the keys the system
// knows: character codes, PC scan codes and the KeyCodes made of them.
#pragma once
#include <cstdint>

struct KeyPress {
  uint8_t Char;         // character code (code page 437); 0 for a key without a character
  uint8_t Scan;         // PC scan code, meaningful when Char is 0
  bool Pasted = false;  // a printable character of pasted text: text for the line being
                        // edited, never a key (Char is 32 to 126 or 128 to 255, Scan 0)
};

// Character codes of the keys with a character that the system acts on.
constexpr uint8_t CharCtrlA = 1, CharBackspace = 8, CharTab = 9, CharEnter = 13, CharCtrlT = 20, CharEsc = 27,
                  CharCtrlBackspace = 127;

// PC scan codes. A key with a character gives Char and no scan code here; these come
// with Char 0. Ctrl+2 (Ctrl+@) gives Char 0 with the scan code of the 2 key.
constexpr uint8_t ScanKey1 = 2, ScanKey2 = 3, ScanCtrlAt = ScanKey2;
constexpr uint8_t ScanAltBackspace = 14, ScanShiftTab = 15;
constexpr uint8_t ScanAltQ = 16, ScanAltA = 30, ScanAltZ = 44;  // first of each letter row
constexpr uint8_t ScanF1 = 59, ScanF2 = 60, ScanF10 = 68;       // F1 to F10 run 59 to 68
constexpr uint8_t ScanHome = 71, ScanUp = 72, ScanPgUp = 73, ScanLeft = 75, ScanRight = 77, ScanEnd = 79,
                  ScanDown = 80, ScanPgDn = 81, ScanIns = 82, ScanDel = 83;
constexpr uint8_t ScanShiftF1 = 84, ScanCtrlF1 = 94, ScanAltF1 = 104;  // each runs on to F10
constexpr uint8_t ScanCtrlLeft = 115, ScanCtrlRight = 116, ScanCtrlEnd = 117, ScanCtrlPgDn = 118,
                  ScanCtrlHome = 119;

// One unsigned byte a key press: the character code, or 128 + the scan code when
// the character code is 0. 255: no key waiting.
using KeyCode = uint8_t;
constexpr KeyCode NoKey = 255;
constexpr KeyCode CodeOfScan(uint8_t scan) { return static_cast<KeyCode>(128 + (scan & 0x7F)); }

// The codes the system acts on.
constexpr KeyCode KeyEnter = CharEnter, KeyEsc = CharEsc;
constexpr KeyCode KeyF1 = CodeOfScan(ScanF1), KeyF10 = CodeOfScan(ScanF10), KeyHome = CodeOfScan(ScanHome),
                  KeyUp = CodeOfScan(ScanUp), KeyPgUp = CodeOfScan(ScanPgUp), KeyLeft = CodeOfScan(ScanLeft),
                  KeyRight = CodeOfScan(ScanRight), KeyEnd = CodeOfScan(ScanEnd), KeyDown = CodeOfScan(ScanDown),
                  KeyPgDn = CodeOfScan(ScanPgDn);
// The 1 and 2 keys giving no character (130 and 131): the abort question and the colour
// picker take them as Left and Right.
constexpr KeyCode KeyNoChar1 = CodeOfScan(ScanKey1), KeyNoChar2 = CodeOfScan(ScanKey2);
