// The editor's screen drawn headless: its own start-up and main loop, run on copies of the
// board's files until it waits for the first key.
#include "app/editor_screen.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "editor/editor.h"
#include "input/keyboard.h"
#include "screen/engine.h"
#include "base/halt.h"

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

// The editor's run in a directory of its own: made with the board's files, gone again with
// the run, and the board's directory and the Halt hook back, however the run ends (running
// out of memory included: nothing here allocates).
struct RunDirectory {
  char Path[4096];  // the directory, empty until it is made
  int Back = -1;    // the board's directory, to go back to
  void (*Hook)(int) = HaltHook;

  ~RunDirectory() {
    HaltHook = Hook;
    if (Back >= 0) {
      if (::fchdir(Back) != 0) std::abort();  // the board's directory is open: this cannot fail
      ::close(Back);
    }
    if (!*Path) return;
    if (DIR* d = ::opendir(Path)) {
      while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ::unlinkat(dirfd(d), e->d_name, 0);
      ::closedir(d);
    }
    ::rmdir(Path);
  }
};

}  // namespace

bool DrawEditorScreen(int page, const ScreenBoard& board, CellGrid& grid, int& exitCode, std::string& error) {
  RunDirectory run;
  const char* tmp = std::getenv("TMPDIR");
  std::snprintf(run.Path, sizeof run.Path, "%s/vlmstr-screen-XXXXXX", tmp && *tmp ? tmp : "/tmp");
  const std::string made = run.Path;
  if (!::mkdtemp(run.Path)) {
    error = made + ": " + std::strerror(errno);
    run.Path[0] = 0;
    exitCode = ExitFileError;
    return false;
  }
  const std::string dir = run.Path;
  run.Back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (run.Back < 0 || !WriteAll(dir + "/VLM-STR.DAT", board.Definitions) ||
      (board.HasStrings && !WriteAll(dir + "/STRINGS.DAT", board.Strings)) || ::chdir(dir.c_str()) != 0) {
    error = dir + ": " + std::strerror(errno);
    exitCode = ExitFileError;
    return false;
  }
  ClearKeys();
  for (int p = 1; p < page; ++p) PushKeyCode(KeyPgDn);
  HaltHook = ThrowStop;
  int code = ExitOk;
  try {
    RunEditor();
  } catch (const EditorStopped& stop) {
    code = stop.Code;
  }
  // Out of memory in the editor is out of memory in the command.
  if (code == HeapOverflowExit) throw std::bad_alloc();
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
