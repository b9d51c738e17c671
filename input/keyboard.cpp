// The keyboard buffer: key presses from the key source (or a test script), looked at
// and taken in order by the KeyCode reads and the line editor.
#include "input/keyboard.h"

#include <deque>

#include "base/halt.h"
#include "base/keysource.h"

namespace {

struct KeyboardState {
  std::deque<KeyPress> Keys;  // presses not yet taken, oldest first
};
KeyboardState Keyboard;

constexpr size_t FetchChunk = 64;  // presses taken from the source per fetch

// Moves what the source has into the buffer; timeoutMs as KeySource takes it.
size_t FetchFromSource(int timeoutMs) {
  if (KeySource == nullptr) return 0;
  KeyPress got[FetchChunk];
  size_t n = KeySource(got, FetchChunk, timeoutMs);
  for (size_t i = 0; i < n; ++i) Keyboard.Keys.push_back(got[i]);
  return n;
}

// Drops pasted characters in front of the next typed key, for the KeyCode reads.
void DropPasted(bool typedOnly) {
  if (!typedOnly) return;
  while (!Keyboard.Keys.empty() && Keyboard.Keys.front().Pasted) Keyboard.Keys.pop_front();
}

// Fetches what has come without waiting, until a press is in front (a typed one when
// typedOnly) or the source has nothing more. True when one is.
bool FetchWaiting(bool typedOnly) {
  DropPasted(typedOnly);
  while (Keyboard.Keys.empty()) {
    if (FetchFromSource(0) == 0) return false;
    DropPasted(typedOnly);
  }
  return true;
}

// Blocks until a press is in front. Headless nothing can ever come: the process ends.
void AwaitKey(bool typedOnly) {
  if (FetchWaiting(typedOnly)) return;  // keys already typed are taken without a present
  // A fetch that may wait presents the screen first.
  while (Keyboard.Keys.empty()) {
    if (FetchFromSource(-1) == 0) Halt(KeysExhaustedExit);
    DropPasted(typedOnly);
  }
}

}  // namespace

KeyCode KeyCodeOf(KeyPress k) {
  if (k.Char != 0) return k.Char;
  return CodeOfScan(k.Scan);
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

bool KeyPressed() { return FetchWaiting(false); }

KeyPress PeekKey() {
  AwaitKey(false);
  return Keyboard.Keys.front();
}

KeyPress TakeKey() {
  AwaitKey(false);
  KeyPress k = Keyboard.Keys.front();
  Keyboard.Keys.pop_front();
  return k;
}

KeyCode PollKeyCode() { return FetchWaiting(true) ? KeyCodeOf(Keyboard.Keys.front()) : NoKey; }

KeyCode WaitKeyCode() {
  AwaitKey(true);
  return KeyCodeOf(Keyboard.Keys.front());
}

KeyCode ReadKeyCode() {
  AwaitKey(true);
  KeyCode c = KeyCodeOf(Keyboard.Keys.front());
  Keyboard.Keys.pop_front();
  return c;
}
