// STRINGS.DAT bytes for tests: the current version, then 80 slots of a length byte and
// 80 text bytes; and the text of a slot read back from such bytes.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "data/strings_file.h"

inline constexpr size_t StringsFileSize = sizeof(StringsRecord);

// The six version bytes of the current version (1.3).
inline std::string CurrentVersionBytes() {
  return std::string(reinterpret_cast<const char*>(CurrentVersion), sizeof CurrentVersion);
}

// The file offset of slot k's length byte.
inline constexpr size_t SlotOffset(int k) { return sizeof CurrentVersion + 81 * static_cast<size_t>(k); }

// STRINGS.DAT of the current version whose slot k holds text(k); the bytes behind each
// text are filler.
inline std::string StringsBytesOf(const std::function<std::string(int)>& text, char filler = '\0') {
  std::string b = CurrentVersionBytes();
  b.resize(StringsFileSize, filler);
  for (int k = 0; k < PromptCount; ++k) {
    const std::string t = text(k);
    b[SlotOffset(k)] = static_cast<char>(t.size());
    b.replace(SlotOffset(k) + 1, t.size(), t);
  }
  return b;
}

// STRINGS.DAT of the current version with the given slot texts (slot number to text); the
// other slots empty, every byte behind a text zero.
inline std::string StringsBytes(const std::map<int, std::string>& slots) {
  return StringsBytesOf([&](int k) {
    auto it = slots.find(k);
    return it == slots.end() ? std::string() : it->second;
  });
}

// The text of slot k in STRINGS.DAT bytes, as long as its length byte says.
inline std::string SlotText(const std::string& file, int k) {
  if (file.size() < SlotOffset(k) + 81) return "<short file>";
  return file.substr(SlotOffset(k) + 1, static_cast<unsigned char>(file[SlotOffset(k)]));
}
