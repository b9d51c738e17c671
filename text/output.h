// Standard output and standard error for the commands: whole lines through write(2),
// without iostreams and without the window engine.
#pragma once
#include <string>
#include <string_view>

#include "base/quote.h"  // QuoteName: every name a message holds goes through it

// One output stream: text collected until a flush.
struct TextOut {
  int Fd;           // 1 or 2, or a file the command writes
  std::string Buf;  // bytes not yet written
  bool Failed;      // a write failed (a closed pipe, a full disk)
  int Errno;        // the reason of the first failed write
};
extern TextOut Out;  // results
extern TextOut Err;  // errors and the usage hint

TextOut& operator<<(TextOut& o, std::string_view s);
TextOut& operator<<(TextOut& o, const char* s);
TextOut& operator<<(TextOut& o, char c);
TextOut& operator<<(TextOut& o, long long n);
inline TextOut& operator<<(TextOut& o, int n) { return o << static_cast<long long>(n); }
inline TextOut& operator<<(TextOut& o, const std::string& s) { return o << std::string_view(s); }

// Writes what is collected; false when a write failed now or before (Errno says why).
bool Flush(TextOut& o);

// "vlmstr: " and the message, one line on standard error.
void Complain(std::string_view message);
// "vlmstr: NAME: message", the name quoted as QuoteName does.
void Complain(std::string_view name, std::string_view message);
