// The pipe-code utilities and the number reader on any text. The text lies in
// a heap block of exactly its size, so any read past its end is caught.
// Oracles: stripping never makes a text wider, a stripped text is as long as
// it is wide, the results stay within 255 characters, the preview stays within
// its 50 columns of one row (for text
// without the characters that move the cursor), and decimal text reads back to its value.
#include <cstring>
#include <memory>

#include "data/numbers.h"
#include "data/pipetext.h"
#include "editor/preview.h"
#include "fuzz/data_fuzz_support.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int16_t width = int16_t(data[0] | (data[1] << 8));
  std::unique_ptr<char[]> block(new char[size - 2 ? size - 2 : 1]);
  std::memcpy(block.get(), data + 2, size - 2);
  const std::string_view t(block.get(), size - 2);
  const std::string_view capped = t.substr(0, 255);

  const uint8_t visible = VisibleLength(t);
  const std::string stripped = StripColourCodes(t);
  FUZZ_CHECK(VisibleLength(stripped) <= visible);
  FUZZ_CHECK(stripped.size() == visible);
  FUZZ_CHECK(visible <= capped.size());

  const std::string padded = PadToWidth(t, width);
  FUZZ_CHECK(padded.size() <= 255);
  if (width >= 0 && width <= 255 && capped.size() <= size_t(width) && visible <= width)
    FUZZ_CHECK(padded.size() == std::min<size_t>(255, capped.size() + size_t(width - visible)));
  const std::string centred = CentreLine(t);
  FUZZ_CHECK(centred.size() <= 255);
  FUZZ_CHECK(centred.size() >= std::min<size_t>(255, capped.size()));

  FreshScreen();
  SetAttr(8);
  ShowPipeText(t, 8, 0);
  // Bell, line feed and carriage return act on the cursor as on any console output.
  if (t.find_first_of(std::string_view("\x07\x0A\x0D", 3)) == std::string_view::npos) {
    for (int c = 50; c < 80; ++c) FUZZ_CHECK(CellChar(c, 0) == ' ' && CellAttr(c, 0) == 7);
    for (int c = 0; c < 80; ++c) FUZZ_CHECK(CellChar(c, 1) == ' ' && CellAttr(c, 1) == 7);
  }

  const int32_t v = TextToInt(t);
  FUZZ_CHECK(TextToInt(IntToText(v)) == v);
  FUZZ_CHECK(RangeNumber(IntToText(v)) == v);
  const int32_t r = RangeNumber(t);
  if (r != 0) FUZZ_CHECK(TextToInt(t.substr(0, 35)) == r);  // RangeNumber reads 35 characters
  const NumberRead n = ReadNumber(t);
  FUZZ_CHECK(n.Used <= t.size());
  return 0;
}
