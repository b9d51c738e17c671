/*
 * Collects text in one buffer per stream and hands it to write(2) once 16 KiB have gathered or
 * Flush is called. The operators all end in the string_view one, which alone appends and checks
 * the size. Text below that threshold stays in memory until a Flush, and Out and Err reach their
 * descriptors independently of each other.
 */
#include "text/output.h"

#include <unistd.h>

#include <cerrno>

TextOut Out{1, {}, false, 0};
TextOut Err{2, {}, false, 0};

namespace {
constexpr size_t FlushAt = 16 * 1024;
}

TextOut& operator<<(TextOut& o, std::string_view s) {
  o.Buf.append(s);
  if (o.Buf.size() >= FlushAt) Flush(o);
  return o;
}

TextOut& operator<<(TextOut& o, const char* s) { return o << std::string_view(s); }

TextOut& operator<<(TextOut& o, char c) { return o << std::string_view(&c, 1); }

TextOut& operator<<(TextOut& o, long long n) { return o << std::to_string(n); }

bool Flush(TextOut& o) {
  size_t done = 0;
  while (done < o.Buf.size() && !o.Failed) {
    ssize_t n = ::write(o.Fd, o.Buf.data() + done, o.Buf.size() - done);
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      o.Failed = true;
      o.Errno = n < 0 ? errno : EIO;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // Dropped after a failure too: Failed stays set, and later text is discarded instead of piling
  // up.
  o.Buf.clear();
  return !o.Failed;
}

void Complain(std::string_view message) { Err << "vlmstr: " << message << '\n'; }

void Complain(std::string_view name, std::string_view message) {
  Err << "vlmstr: " << QuoteName(name) << ": " << message << '\n';
}
