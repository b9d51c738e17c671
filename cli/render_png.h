// Pictures of cells: a grid of code page 437 cells, each drawn as its 8x16 glyph in its
// colours, encoded as a PNG of 16 palette colours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/pipetext.h"  // PipeCell

// The 16 colours of the text screen as red, green and blue: 0 Black to 15 WHITE*, as the
// colour picker names them (ColourNames); 6 Brown is the PC's brown, not a dark yellow.
extern const uint8_t PaletteRgb[16][3];

// Cells row by row, Columns to a row.
struct CellGrid {
  int Columns;
  int Rows;
  std::vector<PipeCell> Cells;
};

// The cells of a prompt on one row, its colour codes applied as the editor's preview and
// show apply them (from the preview's dark grey on black), at most 80; an empty prompt is
// one blank cell, so that every picture has a pixel.
CellGrid PromptGrid(std::string_view prompt);

// The palette index of pixel (x, y) of the grid's picture.
uint8_t GridPixel(const CellGrid& grid, int x, int y);

// The PNG of the grid, 8 pixels a column and 16 a row. The same grid gives the same bytes:
// the file holds no time and no name. False with error set when libpng fails.
bool GridPng(const CellGrid& grid, std::string& png, std::string& error);
