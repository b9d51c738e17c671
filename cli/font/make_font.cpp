// Writes the code page 437 glyphs of 8x16 pixels as a C++ table, read at build time from
// installed bitmap fonts (PCF, gzip-compressed): the code page 437 face first, and for a
// code it has no glyph for, the same character (its Unicode code point) from a
// Unicode-indexed face. Every code but the blanks must come out with ink, else the build
// stops.
//
//   make_font OUT.cpp CP437.pcf.gz UNICODE.pcf.gz
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/cp437.h"

namespace {

constexpr int Width = 8, Height = 16;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "make_font: %s\n", what.c_str());
  std::exit(1);
}

std::string ReadGzip(const char* path) {
  gzFile f = gzopen(path, "rb");
  if (!f) Fail(std::string(path) + ": cannot be opened");
  std::string bytes;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
  if (n < 0) Fail(std::string(path) + ": cannot be read");
  gzclose(f);
  return bytes;
}

// One glyph as the font holds it: its metrics and its rows of bits.
struct Glyph {
  int Left, Right, Ascent, Descent;  // bearings and extent from the baseline
  std::vector<std::vector<bool>> Rows;
};

// A PCF font: the glyph of each encoded character, and the font's ascent.
struct PcfFont {
  std::string Path;
  std::string Data;
  int Ascent = 0, Descent = 0;
  std::vector<Glyph> Glyphs;
  int MinByte2 = 0, MaxByte2 = -1, MinByte1 = 0, MaxByte1 = -1;
  std::vector<uint16_t> Index;  // glyph of each character, 0xFFFF for none

  // The glyph of character code (byte1 * 256 + byte2), if any.
  const Glyph* Find(uint32_t code) const {
    const int b1 = static_cast<int>(code >> 8), b2 = static_cast<int>(code & 0xFF);
    if (b1 < MinByte1 || b1 > MaxByte1 || b2 < MinByte2 || b2 > MaxByte2) return nullptr;
    const size_t at = static_cast<size_t>((b1 - MinByte1) * (MaxByte2 - MinByte2 + 1) + (b2 - MinByte2));
    if (at >= Index.size() || Index[at] == 0xFFFF || Index[at] >= Glyphs.size()) return nullptr;
    return &Glyphs[Index[at]];
  }
};

// A reader of one table: its format says the byte order.
struct Table {
  const PcfFont* Font;
  size_t At, End;
  uint32_t Format;

  void Need(size_t n) const {
    if (At + n > End) Fail(Font->Path + ": a table runs past its end");
  }
  uint32_t U32() {
    Need(4);
    const auto* p = reinterpret_cast<const uint8_t*>(Font->Data.data() + At);
    At += 4;
    return (Format & 4) ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                        : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
  }
  uint16_t U16() {
    Need(2);
    const auto* p = reinterpret_cast<const uint8_t*>(Font->Data.data() + At);
    At += 2;
    return (Format & 4) ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
  }
  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(Font->Data[At++]);
  }
};

uint32_t LittleU32(const std::string& d, size_t at) {
  if (at + 4 > d.size()) Fail("a PCF file is cut short");
  const auto* p = reinterpret_cast<const uint8_t*>(d.data() + at);
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

enum : uint32_t { Accelerators = 2, Metrics = 4, Bitmaps = 8, Encodings = 32, BdfAccelerators = 256 };

PcfFont ReadPcf(const char* path) {
  PcfFont font;
  font.Path = path;
  font.Data = ReadGzip(path);
  if (font.Data.compare(0, 4, "\1fcp") != 0) Fail(font.Path + ": not a PCF font");
  const uint32_t count = LittleU32(font.Data, 4);
  std::optional<Table> tables[512];
  for (uint32_t i = 0; i < count && i < 64; ++i) {
    const size_t entry = 8 + 16 * i;
    const uint32_t type = LittleU32(font.Data, entry), size = LittleU32(font.Data, entry + 8),
                   offset = LittleU32(font.Data, entry + 12);
    if (type >= 512 || offset + size > font.Data.size() || size < 4) continue;
    Table t{&font, offset, offset + size, LittleU32(font.Data, offset)};
    t.At += 4;
    tables[type] = t;
  }
  for (uint32_t type : {Metrics, Bitmaps, Encodings})
    if (!tables[type]) Fail(font.Path + ": a table is missing");
  std::optional<Table> accel = tables[BdfAccelerators] ? tables[BdfAccelerators] : tables[Accelerators];
  if (!accel) Fail(font.Path + ": no accelerator table");
  accel->Need(8);
  accel->At += 8;
  font.Ascent = static_cast<int32_t>(accel->U32());
  font.Descent = static_cast<int32_t>(accel->U32());

  Table m = *tables[Metrics];
  const bool compressed = m.Format & 0x100;
  const uint32_t glyphs = compressed ? m.U16() : m.U32();
  for (uint32_t i = 0; i < glyphs; ++i) {
    Glyph g{};
    if (compressed) {
      g.Left = m.U8() - 0x80;
      g.Right = m.U8() - 0x80;
      m.U8();  // the advance
      g.Ascent = m.U8() - 0x80;
      g.Descent = m.U8() - 0x80;
    } else {
      g.Left = static_cast<int16_t>(m.U16());
      g.Right = static_cast<int16_t>(m.U16());
      m.U16();
      g.Ascent = static_cast<int16_t>(m.U16());
      g.Descent = static_cast<int16_t>(m.U16());
      m.U16();
    }
    font.Glyphs.push_back(g);
  }

  Table b = *tables[Bitmaps];
  if (b.U32() != glyphs) Fail(font.Path + ": bitmaps and metrics disagree");
  std::vector<uint32_t> offsets(glyphs);
  for (uint32_t& o : offsets) o = b.U32();
  uint32_t sizes[4];
  for (uint32_t& s : sizes) s = b.U32();
  const size_t bits = b.At;
  const uint32_t pad = 1u << (b.Format & 3), unit = 1u << ((b.Format >> 4) & 3);
  const bool msbFirst = b.Format & 8, msByteFirst = b.Format & 4;
  b.Need(sizes[b.Format & 3]);
  for (uint32_t i = 0; i < glyphs; ++i) {
    Glyph& g = font.Glyphs[i];
    const int w = g.Right - g.Left, h = g.Ascent + g.Descent;
    if (w < 0 || h < 0 || w > 64 || h > 64) Fail(font.Path + ": a glyph of strange size");
    const uint32_t stride = (static_cast<uint32_t>(w) + 7) / 8 + pad - 1;
    const uint32_t rowBytes = stride / pad * pad;
    for (int y = 0; y < h; ++y) {
      std::vector<bool> row(static_cast<size_t>(w));
      for (int x = 0; x < w; ++x) {
        uint32_t byte = static_cast<uint32_t>(x) / 8;
        // Within a scan unit the bytes may stand in the other order.
        if (unit > 1 && !msByteFirst) byte = byte / unit * unit + (unit - 1 - byte % unit);
        const size_t at = bits + offsets[i] + static_cast<size_t>(y) * rowBytes + byte;
        if (at >= b.End) Fail(font.Path + ": a glyph runs past the bitmaps");
        const uint8_t v = static_cast<uint8_t>(font.Data[at]);
        row[static_cast<size_t>(x)] = msbFirst ? (v >> (7 - x % 8)) & 1 : (v >> (x % 8)) & 1;
      }
      g.Rows.push_back(std::move(row));
    }
  }

  Table e = *tables[Encodings];
  font.MinByte2 = static_cast<int16_t>(e.U16());
  font.MaxByte2 = static_cast<int16_t>(e.U16());
  font.MinByte1 = static_cast<int16_t>(e.U16());
  font.MaxByte1 = static_cast<int16_t>(e.U16());
  e.U16();  // the default character
  const int n = (font.MaxByte2 - font.MinByte2 + 1) * (font.MaxByte1 - font.MinByte1 + 1);
  if (n < 0 || n > 65536) Fail(font.Path + ": a strange encoding table");
  for (int i = 0; i < n; ++i) font.Index.push_back(e.U16());
  return font;
}

// The glyph in an 8x16 cell, its baseline where the font puts it: one byte per row,
// the leftmost pixel in the high bit.
std::vector<uint8_t> CellOf(const PcfFont& font, const Glyph& g) {
  if (font.Ascent + font.Descent != Height) Fail(font.Path + ": not a font of 16 rows");
  std::vector<uint8_t> rows(Height, 0);
  for (int y = 0; y < static_cast<int>(g.Rows.size()); ++y) {
    const int row = font.Ascent - g.Ascent + y;
    for (int x = 0; x < static_cast<int>(g.Rows[static_cast<size_t>(y)].size()); ++x) {
      if (!g.Rows[static_cast<size_t>(y)][static_cast<size_t>(x)]) continue;
      const int column = g.Left + x;
      if (row < 0 || row >= Height || column < 0 || column >= Width)
        Fail(font.Path + ": a glyph reaches outside its 8x16 cell");
      rows[static_cast<size_t>(row)] |= static_cast<uint8_t>(0x80 >> column);
    }
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: make_font OUT.cpp CP437.pcf.gz UNICODE.pcf.gz");
  const PcfFont face = ReadPcf(argv[2]);
  const PcfFont unicode = ReadPcf(argv[3]);
  std::string out =
      "// Made at build time by cli/font/make_font.cpp from the installed fonts\n"
      "// " + std::string(argv[2]) + " and\n// " + argv[3] +
      " (for the codes the first lacks). Do not edit.\n"
      "#include \"cli/font.h\"\n\nconst uint8_t Cp437Glyphs[256][16] = {\n";
  for (int code = 0; code < 256; ++code) {
    std::vector<uint8_t> rows(Height, 0);
    // Code 0 shows as a blank, as on the screen.
    if (code != 0) {
      const Glyph* g = face.Find(static_cast<uint32_t>(code));
      const PcfFont* from = &face;
      if (!g) {
        g = unicode.Find(Cp437ToUnicode(static_cast<uint8_t>(code)));
        from = &unicode;
      }
      if (!g) Fail("no glyph for code " + std::to_string(code) + " in either font");
      rows = CellOf(*from, *g);
      bool ink = false;
      for (uint8_t r : rows) ink = ink || r != 0;
      const bool blank = code == 32 || code == 255;
      if (ink == blank) Fail("the glyph of code " + std::to_string(code) + (blank ? " has ink" : " has no ink"));
    }
    out += "    {";
    for (int y = 0; y < Height; ++y) {
      char b[8];
      std::snprintf(b, sizeof b, "0x%02X%s", rows[static_cast<size_t>(y)], y + 1 < Height ? ", " : "");
      out += b;
    }
    out += "},\n";
  }
  out += "};\n";
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0)
    Fail(std::string(argv[1]) + ": cannot be written");
  return 0;
}
