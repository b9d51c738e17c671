// The floor of every measured time: a static program that writes the frame it is given
// (argv[1]) in one write; then, for each pair KEYS ANSWER after it, reads the bytes of KEYS
// and writes ANSWER in one write; and ends at the next key. Nothing can show the frame, or
// answer a key with those bytes, sooner.
//
//   keystrokes_floor FRAME [KEYS ANSWER]...
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace {

bool WriteAll(const char* p) {
  size_t n = std::strlen(p);
  while (n > 0) {
    const ssize_t w = write(STDOUT_FILENO, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Reads n bytes (the keys of one action), whatever pieces they come in.
bool ReadKeys(size_t n) {
  char buf[64];
  while (n > 0) {
    const ssize_t r = read(STDIN_FILENO, buf, n < sizeof buf ? n : sizeof buf);
    if (r <= 0) return false;
    n -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) return 2;
  // Output as the editor sends it: no line-feed translation on the way. The keys come
  // as they are typed, byte by byte, not a line at a time.
  termios t;
  if (tcgetattr(STDOUT_FILENO, &t) == 0) {
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(STDOUT_FILENO, TCSANOW, &t);
  }
  if (!WriteAll(argv[1])) return 1;
  for (int i = 2; i + 1 < argc; i += 2)
    if (!ReadKeys(std::strlen(argv[i])) || !WriteAll(argv[i + 1])) return 1;
  char key;
  return read(STDIN_FILENO, &key, 1) >= 0 ? 0 : 1;
}
