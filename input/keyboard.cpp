// The keyboard buffer: key presses from the terminal (or a test script), looked at
// and taken in order by the KeyCode reads and the line editor.
#include "input/keyboard.h"

#include <deque>

#include "screen/halt.h"
#include "screen/terminal.h"

namespace {

struct KeyboardState {
  std::deque<KeyPress> Keys;  // presses not yet taken, oldest first
};
KeyboardState Keyboard;

constexpr size_t FetchChunk = 64;  // presses taken from the terminal per fetch

// Moves what the terminal has into the buffer; timeoutMs as TermFetchKeys takes it.
size_t FetchFromTerminal(int timeoutMs) {
  KeyPress got[FetchChunk];
  size_t n = TermFetchKeys(got, FetchChunk, timeoutMs);
  for (size_t i = 0; i < n; ++i) Keyboard.Keys.push_back(got[i]);
  return n;
}

// Blocks until a key is waiting. Headless nothing can ever come: the process ends.
void AwaitKey() {
  if (!Keyboard.Keys.empty()) return;
  FetchFromTerminal(0);  // keys already typed are taken without a present
  // A fetch that may wait presents the screen first.
  while (Keyboard.Keys.empty()) {
    if (FetchFromTerminal(-1) == 0 && !TermIsReal()) Halt(KeysExhaustedExit);
  }
}

}  // namespace

KeyCode KeyCodeOf(KeyPress k) {
  if (k.Char != 0) return k.Char;
  return static_cast<KeyCode>(128 + (k.Scan & 0x7F));
}

void PushKey(KeyPress k) { Keyboard.Keys.push_back(k); }

void PushKeyCode(KeyCode c) {
  if (c >= 128 && c != NoKey)
    PushKey(KeyPress{0, static_cast<uint8_t>(c - 128)});
  else
    PushKey(KeyPress{c, 0});
}

void ClearKeys() { Keyboard.Keys.clear(); }

size_t KeysWaiting() { return Keyboard.Keys.size(); }

bool KeyPressed() {
  if (Keyboard.Keys.empty()) FetchFromTerminal(0);
  return !Keyboard.Keys.empty();
}

KeyPress PeekKey() {
  AwaitKey();
  return Keyboard.Keys.front();
}

KeyPress TakeKey() {
  AwaitKey();
  KeyPress k = Keyboard.Keys.front();
  Keyboard.Keys.pop_front();
  return k;
}

KeyCode PollKeyCode() { return KeyPressed() ? KeyCodeOf(Keyboard.Keys.front()) : NoKey; }

KeyCode WaitKeyCode() { return KeyCodeOf(PeekKey()); }

KeyCode ReadKeyCode() { return KeyCodeOf(TakeKey()); }
