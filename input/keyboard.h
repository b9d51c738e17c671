// The keyboard buffer and the KeyCode reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include "screen/halt.h"
#include "screen/keypress.h"

// One unsigned byte a key press: the character code, or 128 + the scan code when
// the character code is 0. 255: no key waiting.
using KeyCode = uint8_t;
constexpr KeyCode NoKey = 255;

// The codes the system acts on.
constexpr KeyCode KeyEnter = 13, KeyEsc = 27;
constexpr KeyCode KeyF1 = 187, KeyF10 = 196, KeyHome = 199, KeyUp = 200, KeyPgUp = 201, KeyLeft = 203,
                  KeyRight = 205, KeyEnd = 207, KeyDown = 208, KeyPgDn = 209;

KeyCode KeyCodeOf(KeyPress k);

// Adds a key press at the end of the buffer (scripted keys in tests; the terminal at run time).
void PushKey(KeyPress k);
void PushKeyCode(KeyCode c);   // convenience: a code >= 128 (not 255) becomes Char 0 + Scan c-128
void ClearKeys();
size_t KeysWaiting();          // keys in the buffer now, without asking the terminal

// True when a key is waiting; asks the terminal without blocking.
bool KeyPressed();
// The next key, left waiting (presents the screen and blocks when none is waiting).
KeyPress PeekKey();
// The next key, taken (presents and blocks when none is waiting).
KeyPress TakeKey();

KeyCode PollKeyCode();
KeyCode WaitKeyCode();
KeyCode ReadKeyCode();

// Called when a blocking read finds no key and no terminal can give one (headless runs).
// The default ends the process with Halt(KeysExhaustedExit); tests' Halt hooks throw.
