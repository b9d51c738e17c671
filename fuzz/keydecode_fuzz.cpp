// The key decoder under any byte stream.
// Oracles:
//  - every key press is valid: a character, or character 0 with a scan code the PC
//    keyboard gives for a key we decode;
//  - splitting the stream at any points (same arrival time) gives the same keys;
//  - with random arrival times and timeouts every key is still valid, the wait is
//    within the Esc timeout, and a due timeout leaves nothing pending;
//  - a CSI built from the input (ESC [ parameters final) yields at most one key, never
//    text unless it is a key-by-character form (final 'u' or '~'), and leaves nothing
//    behind: the next byte typed is that byte;
//  - every pasted press is a printable character; the input between paste brackets gives
//    pasted presses only, whatever keys it holds, and the byte after the end is a key again.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "screen/keydecode.h"

namespace {

// Scan codes of keys without a character that the decoder may give (PC values). All are
// below 127, so 128 + the code is a key code other than 255 ("no key").
bool ValidScan(uint8_t s) {
  return s == ScanCtrlAt || s == ScanAltBackspace || s == ScanShiftTab ||
         (s >= ScanAltQ && s <= ScanAltQ + 9) ||  // Alt+Q..P
         (s >= ScanAltA && s <= ScanAltA + 8) ||  // Alt+A..L
         (s >= ScanAltZ && s <= ScanAltZ + 6) ||  // Alt+Z..M
         (s >= ScanF1 && s <= ScanF10) || s == ScanHome || s == ScanUp || s == ScanPgUp || s == ScanLeft ||
         s == ScanRight || (s >= ScanEnd && s <= ScanDel) ||  // End Down PgDn Ins Del
         (s >= ScanShiftF1 && s <= ScanAltF1 + 9) ||          // Shift/Ctrl/Alt+F1..F10
         (s >= ScanCtrlLeft && s <= ScanCtrlHome);            // Ctrl+Left Right End PgDn Home
}

void CheckKeys(const std::vector<KeyPress>& keys) {
  for (const KeyPress& k : keys) {
    FUZZ_CHECK(k.Char != 0 || ValidScan(k.Scan));
    if (k.Pasted) FUZZ_CHECK(k.Scan == 0 && k.Char >= 32 && k.Char != 127);
  }
}

bool SameKeys(const std::vector<KeyPress>& a, const std::vector<KeyPress>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Char != b[i].Char || a[i].Scan != b[i].Scan || a[i].Pasted != b[i].Pasted) return false;
  return true;
}

// A small deterministic generator seeded by the input, for split points and times.
struct Rng {
  uint64_t State;
  uint32_t Next() {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(State >> 33);
  }
};

uint64_t Hash(const uint8_t* data, size_t size) {
  uint64_t h = 1469598103934665603ULL;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ULL;
  return h;
}

void CheckWait(const KeyDecoder& d, int64_t now) {
  FUZZ_CHECK(d.PendingLen <= sizeof(d.Pending));
  int wait = KeyDecodeWaitMs(d, now);
  FUZZ_CHECK(wait >= -1 && wait <= EscTimeoutMs);
  FUZZ_CHECK((wait == -1) == (d.PendingLen == 0 || d.InPaste));
}

std::vector<KeyPress> DecodeWhole(const uint8_t* data, size_t size) {
  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  DecodeKeyBytes(d, data, size, 0, out);
  CheckWait(d, 0);
  DecodeKeyTimeout(d, 1000, out);
  FUZZ_CHECK(KeyDecodeWaitMs(d, 1000) == -1);
  return out;
}

std::vector<KeyPress> DecodeSplit(const uint8_t* data, size_t size, Rng& rng) {
  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  size_t pos = 0;
  while (pos < size) {
    size_t n = rng.Next() % 8;
    if (n > size - pos) n = size - pos;
    DecodeKeyBytes(d, data + pos, n, 0, out);
    CheckWait(d, 0);
    pos += n;
  }
  DecodeKeyTimeout(d, 1000, out);
  return out;
}

void DecodeTimed(const uint8_t* data, size_t size, Rng& rng) {
  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  int64_t now = static_cast<int64_t>(rng.Next() % 100000);
  size_t pos = 0;
  while (pos < size) {
    size_t n = 1 + rng.Next() % 6;
    if (n > size - pos) n = size - pos;
    DecodeKeyBytes(d, data + pos, n, now, out);
    CheckWait(d, now);
    pos += n;
    now += rng.Next() % 40;
    if (rng.Next() % 3 == 0) {
      bool due = KeyDecodeWaitMs(d, now) == 0;
      DecodeKeyTimeout(d, now, out);
      if (due) FUZZ_CHECK(d.PendingLen == 0);
      CheckWait(d, now);
    }
  }
  CheckKeys(out);
}

// ESC [ <parameter bytes from the input> <final from the input's last byte>.
void CheckCsi(const uint8_t* data, size_t size) {
  if (size == 0) return;
  std::vector<uint8_t> seq = {0x1B, '['};
  size_t params = size - 1 < 20 ? size - 1 : 20;
  for (size_t i = 0; i < params; ++i) seq.push_back(static_cast<uint8_t>(0x30 + data[i] % 16));
  uint8_t final = static_cast<uint8_t>(0x40 + data[size - 1] % 63);
  seq.push_back(final);

  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  DecodeKeyBytes(d, seq.data(), seq.size(), 0, out);
  FUZZ_CHECK(out.size() <= 1);
  bool byCharacter = final == 'u' || final == '~';
  for (const KeyPress& k : out) {
    FUZZ_CHECK(k.Char != 0 || ValidScan(k.Scan));
    if (!byCharacter) FUZZ_CHECK(k.Char == 0 || k.Char < 32 || k.Char == 127);
  }
  if (params == 0 && final == '[') return;  // the Linux console's ESC [ [ waits for one more byte
  FUZZ_CHECK(d.PendingLen == 0);
  size_t before = out.size();
  const uint8_t x = 'x';
  DecodeKeyBytes(d, &x, 1, 0, out);
  FUZZ_CHECK(out.size() == before + 1 && out.back().Char == 'x');
}

// ESC [ 200 ~ <the input> ESC [ 201 ~ x, fed in pieces: nothing but pasted text before the
// x, which is a key. Skipped when the input holds the end marker itself.
void CheckPaste(const uint8_t* data, size_t size, Rng& rng) {
  static const uint8_t Start[] = {0x1B, '[', '2', '0', '0', '~'}, End[] = {0x1B, '[', '2', '0', '1', '~'};
  for (size_t i = 0; i + sizeof End <= size; ++i)
    if (std::equal(End, End + sizeof End, data + i)) return;
  std::vector<uint8_t> bytes(data, data + size);
  bytes.insert(bytes.end(), End, End + sizeof End);
  bytes.push_back('x');

  KeyDecoder d;
  InitKeyDecoder(d);
  std::vector<KeyPress> out;
  DecodeKeyBytes(d, Start, sizeof Start, 0, out);  // as terminals send it: in one go
  FUZZ_CHECK(d.InPaste && out.empty());
  int64_t now = 0;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t n = 1 + rng.Next() % 16;
    if (n > bytes.size() - pos) n = bytes.size() - pos;
    DecodeKeyBytes(d, bytes.data() + pos, n, now, out);
    CheckWait(d, now);
    pos += n;
    now += rng.Next() % (PasteIdleMs / 2);  // slow, but never idle long enough to end it
  }
  FUZZ_CHECK(!d.InPaste && d.PendingLen == 0);
  FUZZ_CHECK(!out.empty() && !out.back().Pasted && out.back().Char == 'x');
  out.pop_back();
  FUZZ_CHECK(out.size() <= size);  // at most one character a byte
  for (const KeyPress& k : out) FUZZ_CHECK(k.Pasted);
  CheckKeys(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Rng rng{Hash(data, size)};
  std::vector<KeyPress> whole = DecodeWhole(data, size);
  CheckKeys(whole);
  std::vector<KeyPress> split = DecodeSplit(data, size, rng);
  FUZZ_CHECK(SameKeys(whole, split));
  DecodeTimed(data, size, rng);
  CheckCsi(data, size);
  CheckPaste(data, size, rng);
  return 0;
}
