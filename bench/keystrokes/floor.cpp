// The floor of the first-frame time: a static program that writes the frame it is given
// (argv[1]) in one write and ends at the first key. Nothing can show that frame sooner.
#include <termios.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // Output as the editor sends it: no line-feed translation on the way.
  termios t;
  if (tcgetattr(STDOUT_FILENO, &t) == 0) {
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(STDOUT_FILENO, TCSANOW, &t);
  }
  const char* p = argv[1];
  size_t n = std::strlen(p);
  while (n > 0) {
    const ssize_t w = write(STDOUT_FILENO, p, n);
    if (w <= 0) return 1;
    p += w;
    n -= static_cast<size_t>(w);
  }
  char key;
  return read(STDIN_FILENO, &key, 1) >= 0 ? 0 : 1;
}
