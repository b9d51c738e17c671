// The line mode's command reader: any bytes on standard input, read as a session reads
// them, on a scratch board made once from the shipped definitions. The oracle: every line
// of the answer ends with a line feed and is printable UTF-8 (no byte the user typed
// reaches the terminal raw), every answer ends with its status line, the output stays far
// below the input for long lines (they are never echoed), and the exit code is 0 or 1.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/cli_fuzz_support.h"
#include "fuzz/fuzz_check.h"
#include "line/linemode.h"

namespace {

int BoardDir = -1;  // the scratch board every run works in

// Copies the shipped definitions into a scratch directory.
void MakeBoard() {
  char dir[] = "/tmp/vlmstr-linefuzz.XXXXXX";
  FUZZ_CHECK(::mkdtemp(dir) != nullptr);
  BoardDir = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int in = ::open(VLM_SAMPLES_DIR "/VLM-STR.DAT", O_RDONLY | O_CLOEXEC);
  const int out = ::openat(BoardDir, "VLM-STR.DAT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_CHECK(in >= 0 && out >= 0);
  char buf[8192];
  ssize_t n;
  while ((n = ::read(in, buf, sizeof buf)) > 0) FUZZ_CHECK(::write(out, buf, static_cast<size_t>(n)) == n);
  ::close(in);
  ::close(out);
}

bool IsStatusLine(const std::string& line) {
  return line.rfind("[ok, ", 0) == 0 || line.rfind("[failed, ", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("LANG", "C.UTF-8", 1);
  MakeBoard();
  CaptureStream(Out, "out");
  CaptureStream(Err, "err");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input as standard input, read to its end.
  const int in = ::memfd_create("in", MFD_CLOEXEC);
  FUZZ_CHECK(in >= 0);
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(in, data + done, size - done);
    FUZZ_CHECK(n > 0);
    done += static_cast<size_t>(n);
  }
  FUZZ_CHECK(::lseek(in, 0, SEEK_SET) == 0);
  const int saved = ::dup(STDIN_FILENO);
  FUZZ_CHECK(::dup2(in, STDIN_FILENO) == STDIN_FILENO);
  ::close(in);
  const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_CHECK(::fchdir(BoardDir) == 0);
  // Each run starts from the defaults: what a save of the last one wrote is gone.
  ::unlink("STRINGS.DAT");
  const int code = RunLineMode();
  FUZZ_CHECK(::fchdir(here) == 0);
  ::close(here);
  FUZZ_CHECK(::dup2(saved, STDIN_FILENO) == STDIN_FILENO);
  ::close(saved);
  FUZZ_CHECK(code == 0 || code == 1);
  const std::string out = TakeCaptured(Out);
  TakeCaptured(Err);
  const std::vector<std::string> lines = SplitOutputLines(out);
  FUZZ_CHECK(!lines.empty() && IsStatusLine(lines.back()));
  for (const std::string& line : lines) {
    FUZZ_CHECK(PrintableUtf8(line));
    // An answer quotes what it was given, within the line cap.
    FUZZ_CHECK(line.size() <= 4 * 64 * 1024 + 200);
  }
  return 0;
}
