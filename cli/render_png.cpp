// Pictures of cells as PNG, through libpng's simplified writer.
#include "cli/render_png.h"

#include <png.h>

#include "cli/font.h"

// Indexed by a colour nibble of a cell's attribute, and handed whole to libpng as the colour map,
// so the order and the three-byte rows must stay.
const uint8_t PaletteRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {
constexpr uint8_t PreviewForeground = 8, PreviewBackground = 0;
constexpr size_t MaxColumns = 80;
}  // namespace

CellGrid PromptGrid(std::string_view prompt) {
  CellGrid grid{0, 1, PipeCells(prompt, PreviewForeground, PreviewBackground)};
  if (grid.Cells.size() > MaxColumns) grid.Cells.resize(MaxColumns);
  // Without this cell the picture would be 0 pixels wide; its attribute is 0 * 16 + 8 = 8.
  if (grid.Cells.empty()) grid.Cells.push_back(PipeCell{' ', PreviewBackground * 16 + PreviewForeground});
  grid.Columns = static_cast<int>(grid.Cells.size());
  return grid;
}

// The point must lie inside the picture, as nothing is checked here. With 80 columns, (17, 20) is
// row 1, column 2, so cell 82 at glyph pixel (1, 4); attribute 0x9E gives 14 for ink and 1 behind
// it.
uint8_t GridPixel(const CellGrid& grid, int x, int y) {
  const PipeCell& cell = grid.Cells[static_cast<size_t>(y / GlyphHeight * grid.Columns + x / GlyphWidth)];
  // The blink bit of an attribute is left out: the background has 8 colours.
  return GlyphInk(cell.Char, x % GlyphWidth, y % GlyphHeight) ? cell.Attr & 15 : (cell.Attr >> 4) & 7;
}

bool GridPng(const CellGrid& grid, std::string& png, std::string& error) {
  const int width = grid.Columns * GlyphWidth, height = grid.Rows * GlyphHeight;
  // One palette index a pixel, rows without padding, which is what the row stride of 0 below tells
  // libpng.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  size_t at = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[at++] = GridPixel(grid, x, y);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  png_alloc_size_t size = 0;
  // The first call measures, the second writes.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, PaletteRgb)) {
    png.resize(size);
    // Here size goes in as the buffer's capacity and comes back as the bytes written.
    if (png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, PaletteRgb)) {
      png.resize(size);
      return true;
    }
  }
  // Reached when either call fails; png may already be resized by then, so it counts only on true.
  error = image.message;
  png_image_free(&image);
  return false;
}
