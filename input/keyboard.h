// The keyboard buffer and the KeyCode reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include "base/keypress.h"

KeyCode KeyCodeOf(KeyPress k);

// Adds a key press at the end of the buffer (scripted keys in tests). At run time the presses
// come from the KeySource the terminal layer installs (base/keysource.h).
void PushKey(KeyPress k);
void PushKeyCode(KeyCode c);   // convenience: a code >= 128 (not 255) becomes Char 0 + Scan c-128
void ClearKeys();
size_t KeysWaiting();          // presses in the buffer now, pasted ones too, without asking the source

// The line editor's reads: typed keys and pasted characters alike, in order.
// True when a press is waiting; asks the source without blocking.
bool KeyPressed();
// The next press, left waiting (presents the screen and blocks when none is waiting).
KeyPress PeekKey();
// The next press, taken (presents and blocks when none is waiting).
KeyPress TakeKey();

// The KeyCode reads see typed keys only: pasted characters in front of the next key are
// dropped, so outside a line edit a paste does nothing.
KeyCode PollKeyCode();
KeyCode WaitKeyCode();
KeyCode ReadKeyCode();

// A blocking read that finds nothing waiting and no source that could give more (headless
// runs) ends the process with Halt(KeysExhaustedExit); tests' Halt hooks throw.
