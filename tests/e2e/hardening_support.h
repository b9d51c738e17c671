// Files for the hardening tests: a scratch directory the editor runs in, and whole-file
// reads and writes to compare what the editor leaves behind.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

// A fresh directory that the editor runs in, open to every user, removed with everything in it.
struct Scratch {
  std::string Path;
  Scratch() {
    char tmpl[] = "/tmp/vlmstr-hard.XXXXXX";
    if (::mkdtemp(tmpl) != nullptr && ::chmod(tmpl, 0755) == 0) Path = tmpl;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::permissions(Path + "/STRINGS.DAT", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(Path, ec);
  }
  std::string operator/(const std::string& name) const { return Path + "/" + name; }
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return "";
  std::string bytes(static_cast<size_t>(f.tellg()), '\0');
  f.seekg(0);
  f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A STRINGS.DAT of version 1.3 whose slot k holds text(k), the bytes behind each text
// set to filler.
inline std::string StringsFile(const std::function<std::string(int)>& text, char filler) {
  std::string file("\x81\x66\x66\x66\x66\x26", 6);
  for (int k = 0; k < 80; ++k) {
    const std::string t = text(k);
    std::string slot(81, filler);
    slot[0] = static_cast<char>(t.size());
    slot.replace(1, t.size(), t);
    file += slot;
  }
  return file;
}
