// Terminal key decoding: bytes from the terminal to PC key presses.
// A pure function over the bytes, a state record and the time, so the lone-Esc
// timeout and split sequences are testable without a terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "base/keypress.h"

constexpr int EscTimeoutMs = 25;
// A bracketed paste (ESC [ 200 ~ ... ESC [ 201 ~) that has had no byte for this long is
// over: the next bytes are keys again.
constexpr int PasteIdleMs = 2000;

struct KeyDecoder {
  uint8_t Pending[64];   // bytes of an unfinished escape sequence, paste end or UTF-8 character
  size_t PendingLen;     // how many of them
  int64_t PendingSince;  // time (ms) the first pending byte arrived
  bool InPaste;          // inside a bracketed paste: bytes are text, given as Pasted presses
  int64_t PasteLastMs;   // time (ms) the paste's latest byte arrived
  uint8_t PasteBlanks;   // line ends of the paste not yet given: blanks once text follows
  bool PasteAfterCr;     // the paste's last byte was CR, so an LF now ends the same line
};

void InitKeyDecoder(KeyDecoder& d);

// Feeds bytes that arrived at time nowMs; appends every key they complete to out, and
// the characters of a bracketed paste as Pasted presses. Memory stays bounded however
// long a paste or a sequence runs.
void DecodeKeyBytes(KeyDecoder& d, const uint8_t* bytes, size_t n, int64_t nowMs, std::vector<KeyPress>& out);

// No more bytes have come by nowMs: resolves what is pending once it is EscTimeoutMs old
// (a lone Esc becomes Esc; an unfinished sequence is dropped). Inside a paste, nothing.
void DecodeKeyTimeout(KeyDecoder& d, int64_t nowMs, std::vector<KeyPress>& out);

// Milliseconds until DecodeKeyTimeout must run (0 when due), or -1 when nothing is pending
// or a paste is under way (what a paste holds waits for its next bytes, not for a clock).
int KeyDecodeWaitMs(const KeyDecoder& d, int64_t nowMs);
