// Shared by the command-line fuzz targets: a command's standard output or error caught
// whole in a memory file (the streams flush on their own once 16 KiB pile up), and the
// checks every line that reaches a terminal must pass.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/output.h"
#include "fuzz/fuzz_check.h"

// Sends the stream into a fresh memory file instead of its descriptor.
inline void CaptureStream(TextOut& o, const char* name) {
  o.Fd = memfd_create(name, MFD_CLOEXEC);
  FUZZ_CHECK(o.Fd >= 0);
}

// Everything written to a captured stream since the last take; empties it.
inline std::string TakeCaptured(TextOut& o) {
  FUZZ_CHECK(Flush(o));
  std::string all;
  char buf[16384];
  ssize_t n;
  for (off_t at = 0; (n = ::pread(o.Fd, buf, sizeof buf, at)) > 0; at += n) all.append(buf, static_cast<size_t>(n));
  FUZZ_CHECK(n == 0);
  FUZZ_CHECK(::ftruncate(o.Fd, 0) == 0 && ::lseek(o.Fd, 0, SEEK_SET) == 0);
  return all;
}

inline std::vector<std::string> SplitOutputLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    FUZZ_CHECK(end != std::string::npos);  // every line ends with a line feed
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// True when text is well-formed UTF-8 (no overlong forms, no surrogates) holding no control
// character: no C0, no DEL, no C1. Kept apart from the program's own decoder on purpose.
inline bool PrintableUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    uint32_t cp;
    size_t len;
    if (b0 < 0x80) cp = b0, len = 1;
    else if (b0 >= 0xC2 && b0 <= 0xDF) cp = b0 & 0x1Fu, len = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) cp = b0 & 0x0Fu, len = 3;
    else if (b0 >= 0xF0 && b0 <= 0xF4) cp = b0 & 0x07u, len = 4;
    else return false;
    if (i + len > text.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto b = static_cast<uint8_t>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3Fu);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
    i += len;
  }
  return true;
}

// A fuzzer's input cut into a pair of board files: a flags byte, the definitions file's
// length in two bytes (low first), the definitions file, then STRINGS.DAT.
struct BoardInput {
  uint8_t Flags;                 // the first byte; what each bit means is the target's
  std::string_view DefsFile;     // VLM-STR.DAT's bytes
  std::string_view StringsFile;  // STRINGS.DAT's bytes
};
inline BoardInput SplitBoardInput(const uint8_t* data, size_t size) {
  auto at = [&](size_t i) { return i < size ? data[i] : uint8_t{0}; };
  const size_t body = size > 3 ? size - 3 : 0;
  const size_t defsSize = std::min<size_t>(at(1) | at(2) << 8, body);
  const std::string_view defs(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 3), defsSize);
  return {at(0), defs, std::string_view(defs.data() + defsSize, body - defsSize)};
}
