// What the boxes share: opening with a title, hints on the bottom frame row, text and
// whole prompts written in place, and closing.
#include "screen/console.h"

#include "editor/boxes.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "screen/engine.h"
#include "screen/windows.h"

namespace {

// A frame-row text stops short of the last inner column: writing there would wrap the
// cursor below the frame and scroll the box.
std::string_view FrameText(std::string_view text) {
  size_t room = CurrentWindow->Width > 2 ? static_cast<size_t>(CurrentWindow->Width - 2) : 0;
  return text.substr(0, std::min(text.size(), room));
}

}  // namespace

void OpenBox(int16_t left, int16_t top, int16_t right, int16_t bottom, std::string_view title) {
  OpenWindow(Editor.BoxWindow, left, top, right, bottom, AttrDarkGrey, AttrBlack);
  WinGotoXY(2, 0);
  SetAttr(AttrWhite);
  Con << FrameText(title);
}

void BoxHint(std::string_view hint) {
  WinGotoXY(2, static_cast<uint8_t>(CurrentWindow->Height + 1));
  SetAttr(AttrLightGrey);
  Con << FrameText(hint);
}

void BoxText(uint8_t column, uint8_t row, uint8_t attr, std::string_view text) {
  WinGotoXY(column, row);
  SetAttr(attr);
  Con << text;
}

void BoxCells(const std::vector<PipeCell>& cells, uint8_t row, int rows) {
  const size_t width = static_cast<size_t>(CurrentWindow->Width);
  for (int r = 0; r < rows; ++r) {
    size_t from = static_cast<size_t>(r) * width;
    if (from >= cells.size()) break;
    size_t to = std::min(cells.size(), from + width);
    WinGotoXY(1, static_cast<uint8_t>(row + r));
    std::string run;
    for (size_t i = from; i < to; ++i) {
      run.push_back(static_cast<char>(cells[i].Char));
      if (i + 1 == to || cells[i + 1].Attr != cells[i].Attr) {
        SetAttr(cells[i].Attr);
        Con << run;
        run.clear();
      }
    }
  }
}

void CloseBox() {
  SelectWindow(Editor.BoxWindow);
  CloseWindow();
  SelectWindow(Editor.MainWindow);
}

KeyCode WaitCloseKey(KeyCode own) {
  for (;;) {
    KeyCode k = ReadKeyCode();
    if (k == KeyEsc || k == KeyEnter || k == own) return k;
  }
}
