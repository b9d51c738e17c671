// Stream buffers that hand every output statement's characters to WindowWrite.
#include "screen/winout.h"

#include <iostream>
#include <streambuf>

#include "screen/engine.h"

namespace {

// A 128-character buffer, delivered when full and whenever the stream is flushed.
struct WindowStreamBuf : std::streambuf {
  char Buffer[128];

  WindowStreamBuf() { setp(Buffer, Buffer + sizeof Buffer); }

  void Deliver() {
    WindowWrite(pbase(), size_t(pptr() - pbase()));
    setp(Buffer, Buffer + sizeof Buffer);
  }

  int_type overflow(int_type c) override {
    Deliver();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    Deliver();
    return 0;
  }
};

// Never destroyed: std::cout may still be flushed while the process exits.
WindowStreamBuf& StandardOutputBuf() {
  static auto* buf = new WindowStreamBuf;
  return *buf;
}

std::ostream& MakeWinOutput() {
  static auto* out = new std::ostream(new WindowStreamBuf);
  out->setf(std::ios::unitbuf);
  return *out;
}

}  // namespace

std::ostream& WinOutput = MakeWinOutput();

void RouteStandardOutput() {
  std::cout.flush();
  std::cout.rdbuf(&StandardOutputBuf());
  std::cout.setf(std::ios::unitbuf);
  std::cout.clear();
}
