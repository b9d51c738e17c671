// The editor's screen drawn headless: its own start-up and main loop, run on copies of the
// board's files until it waits for the first key.
#include "app/editor_screen.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "editor/editor.h"
#include "input/keyboard.h"
#include "screen/engine.h"
#include "screen/halt.h"

namespace {

// The end of the editor's run, thrown by the Halt hook.
struct EditorStopped {
  int Code;
};
[[noreturn]] void ThrowStop(int code) { throw EditorStopped{code}; }

bool WriteAll(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  return ::close(fd) == 0 && at == bytes.size();
}

// Removes the directory and the files the run left in it (it makes no directories).
void RemoveRunDirectory(const std::string& dir) {
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ::unlink((dir + "/" + e->d_name).c_str());
    ::closedir(d);
  }
  ::rmdir(dir.c_str());
}

}  // namespace

bool DrawEditorScreen(int page, const ScreenBoard& board, CellGrid& grid, int& exitCode, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vlmstr-screen-XXXXXX";
  if (!::mkdtemp(dir.data())) {
    error = dir + ": " + std::strerror(errno);
    exitCode = ExitFileError;
    return false;
  }
  const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool ready = back >= 0 && WriteAll(dir + "/VLM-STR.DAT", board.Definitions) &&
               (!board.HasStrings || WriteAll(dir + "/STRINGS.DAT", board.Strings)) && ::chdir(dir.c_str()) == 0;
  if (!ready) error = dir + ": " + std::strerror(errno);
  int code = ExitOk;
  if (ready) {
    ClearKeys();
    for (int p = 1; p < page; ++p) PushKeyCode(KeyPgDn);
    void (*hook)(int) = HaltHook;
    HaltHook = ThrowStop;
    try {
      RunEditor();
    } catch (const EditorStopped& stop) {
      code = stop.Code;
    }
    HaltHook = hook;
    if (::fchdir(back) != 0) {
      error = std::string("cannot go back to the board's directory: ") + std::strerror(errno);
      ready = false;
    }
  }
  if (back >= 0) ::close(back);
  RemoveRunDirectory(dir);
  if (!ready) {
    exitCode = ExitFileError;
    return false;
  }
  // Headless, the editor's first wait for a key ends its run: that is the screen it shows.
  if (code != KeysExhaustedExit) {
    error = "the editor stopped at its start with exit code " + std::to_string(code);
    exitCode = code == ExitOk ? ExitFileError : code;
    return false;
  }
  grid = CellGrid{ScreenColumns, ScreenRows, {}};
  for (int row = 0; row < ScreenRows; ++row)
    for (int column = 0; column < ScreenColumns; ++column)
      grid.Cells.push_back(PipeCell{CellChar(column, row), CellAttr(column, row)});
  return true;
}
