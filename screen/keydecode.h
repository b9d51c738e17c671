// Terminal key decoding: bytes from the terminal to PC key presses.
// A pure function over the bytes, a state record and the time, so the lone-Esc
// timeout and split sequences are testable without a terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "screen/keypress.h"

constexpr int EscTimeoutMs = 25;

struct KeyDecoder {
  uint8_t Pending[64];   // bytes of an unfinished escape sequence or UTF-8 character
  size_t PendingLen;     // how many of them
  int64_t PendingSince;  // time (ms) the first pending byte arrived
};

void InitKeyDecoder(KeyDecoder& d);

// Feeds bytes that arrived at time nowMs; appends every key they complete to out.
void DecodeKeyBytes(KeyDecoder& d, const uint8_t* bytes, size_t n, int64_t nowMs, std::vector<KeyPress>& out);

// No more bytes have come by nowMs: resolves what is pending once it is EscTimeoutMs old
// (a lone Esc becomes Esc; an unfinished sequence is dropped).
void DecodeKeyTimeout(KeyDecoder& d, int64_t nowMs, std::vector<KeyPress>& out);

// Milliseconds until DecodeKeyTimeout must run (0 when due), or -1 when nothing is pending.
int KeyDecodeWaitMs(const KeyDecoder& d, int64_t nowMs);
