// A terminal emulator screen (libvterm) on its own: bytes in, cells out. Shared by the
// end-to-end tests and the keystrokes bench.
#pragma once
#include <vterm.h>

#include <cstdint>
#include <string>

struct VtView {
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
  int Rows = 0, Cols = 0;
  bool AltScreen = false;   // the program has the alternate screen now
  int Bells = 0;            // bells heard
  std::string Replies;      // bytes the emulator sends back (keys, answers to queries)
  std::string Unfinished;   // the start of a UTF-8 character whose rest has not come yet

  VtView(int rows, int cols);
  ~VtView();
  VtView(const VtView&) = delete;
  VtView& operator=(const VtView&) = delete;

  // Bytes as the program wrote them, in pieces of any size.
  void Feed(const std::string& bytes);
  void Resize(int rows, int cols);

  std::string CellText(int col, int row) const;  // UTF-8; a blank cell is " "
  std::string CellGlyph(int col, int row) const; // UTF-8; empty for a cell never written
  int CellFg(int col, int row) const;            // palette index, -1 for the default colour
  int CellBg(int col, int row) const;
  bool CellBold(int col, int row) const;
  // The colours as the eye sees them, 0xRRGGBB, reverse video applied.
  void CellRgb(int col, int row, uint32_t& fg, uint32_t& bg) const;
  void PenRgb(uint32_t& fg, uint32_t& bg) const;  // of the next glyph written
  std::string RowText(int row) const;            // the whole row, trailing blanks cut
  bool Contains(const std::string& utf8) const;  // on some row
  std::string Dump() const;                      // every row, for failure messages
  void Cursor(int& col, int& row) const;
};
