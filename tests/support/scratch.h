// A scratch directory for one test: a fresh directory under /tmp, removed with
// everything in it at the end, whatever modes the test left on what it made.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

// Gives the owner every permission again on path and on all below it, so that removal
// can go in and delete. Symbolic links are neither followed nor changed.
inline void MakeRemovable(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || fs::is_symlink(st) || !fs::exists(st)) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  if (!fs::is_directory(st)) return;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) MakeRemovable(it->path());
}

struct ScratchDir {
  std::string Path;

  // /tmp/<prefix>.XXXXXX; mode, when given, is set on it (0755 lets another user in).
  explicit ScratchDir(const std::string& prefix = "vlmstr-test", mode_t mode = 0) {
    std::string tmpl = "/tmp/" + prefix + ".XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + tmpl);
    Path = tmpl;
    if (mode != 0 && ::chmod(Path.c_str(), mode) != 0) throw std::runtime_error("chmod failed for " + Path);
  }
  ~ScratchDir() {
    std::error_code ec;
    MakeRemovable(Path);
    std::filesystem::remove_all(Path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The path of a name inside the directory.
  std::string operator/(const std::string& name) const { return Path + "/" + name; }
};
