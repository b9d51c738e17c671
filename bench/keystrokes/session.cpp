#include "bench/keystrokes/session.h"

bool Settle(Session& s, const ScreenTest& expected, int idleMs, int deadlineMs) {
  s.Screen.ReplyFd = s.Child.Master;
  const int64_t start = NowNs(), deadline = start + int64_t{deadlineMs} * 1000000;
  bool shown = expected(VtSnapshot(s.Screen));
  for (;;) {
    const int64_t now = NowNs();
    if (now >= deadline) return false;
    int64_t waitNs = deadline - now;
    if (shown) {
      const int64_t quietFrom = s.LastByteNs > start ? s.LastByteNs : start;
      const int64_t quietLeft = quietFrom + int64_t{idleMs} * 1000000 - now;
      if (quietLeft <= 0) return true;
      if (quietLeft < waitNs) waitNs = quietLeft;
    }
    std::string chunk;
    const long n = ReadAvailable(s.Child, chunk, static_cast<int>((waitNs + 999999) / 1000000));
    if (n > 0) {
      s.LastByteNs = NowNs();
      s.Bytes += chunk.size();
      s.Output += chunk;
      VtFeed(s.Screen, chunk.data(), chunk.size());
      shown = expected(VtSnapshot(s.Screen));
    } else if (n < 0) {
      s.Closed = true;
      return false;
    }
  }
}
