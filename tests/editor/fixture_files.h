// Scratch directories and the two data files for the editor's tests: a definitions
// file built from a table of items, and STRINGS.DAT bytes built from slot texts.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace editortest {

// The committed fixtures next to this header.
inline std::string FixtureDir() { return std::filesystem::path(__FILE__).parent_path() / "fixtures"; }

// A fresh directory under /tmp, removed with everything in it at the end.
struct ScratchDir {
  std::string Path;
  ScratchDir() {
    char tmpl[] = "/tmp/vlmstr-test.XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    Path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::string operator/(const std::string& name) const { return Path + "/" + name; }
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct ItemLines {
  std::string Name, Help, TypeLine;
};

// A definitions file of count items: "Item k", "Help for item k", "lstr", with the
// given items replaced. Lines end with CR LF.
inline std::string DefinitionsText(const std::map<int, ItemLines>& replaced = {}, int count = 80) {
  std::string s;
  for (int k = 1; k <= count; ++k) {
    ItemLines item{"Item " + std::to_string(k), "Help for item " + std::to_string(k), "lstr"};
    if (auto it = replaced.find(k); it != replaced.end()) item = it->second;
    s += item.Name + "\r\n" + item.Help + "\r\n" + item.TypeLine + "\r\n";
  }
  return s;
}

constexpr size_t StringsFileSize = 6486;

// STRINGS.DAT of version 1.3 with the given slot texts (slot number to text); the rest empty.
inline std::string StringsBytes(const std::map<int, std::string>& slots) {
  std::string b(StringsFileSize, '\0');
  const unsigned char version[6] = {0x81, 0x66, 0x66, 0x66, 0x66, 0x26};
  for (int i = 0; i < 6; ++i) b[i] = static_cast<char>(version[i]);
  for (auto& [k, text] : slots) {
    size_t at = 6 + 81 * static_cast<size_t>(k);
    b[at] = static_cast<char>(text.size());
    b.replace(at + 1, text.size(), text);
  }
  return b;
}

// The text of slot k in STRINGS.DAT bytes.
inline std::string SlotText(const std::string& file, int k) {
  size_t at = 6 + 81 * static_cast<size_t>(k);
  if (file.size() < at + 81) return "<short file>";
  return file.substr(at + 1, static_cast<unsigned char>(file[at]));
}

}  // namespace editortest
