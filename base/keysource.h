// Where the keyboard buffer gets its key presses from. The terminal layer installs its own
// when it takes the terminal; with none (headless runs, tests) nothing comes but the presses
// pushed into the buffer.
#pragma once
#include <cstddef>

#include "base/keypress.h"

// Waits up to timeoutMs (-1: for ever, 0: not at all) for presses and stores up to max of
// them in out; answers how many. Waiting for ever, it answers 0 only when no press can
// ever come.
using KeySourceFetch = size_t (*)(KeyPress* out, size_t max, int timeoutMs);
inline KeySourceFetch KeySource = nullptr;
