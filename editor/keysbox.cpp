// F9: the keys of the item list and the pipe codes, each colour code in its colour.
#include "screen/console.h"

#include "data/pipetext.h"
#include "editor/boxes.h"
#include "editor/colours.h"
#include "editor/pageview.h"
#include "screen/windows.h"

namespace {

// Screen rows 2 to 20 over the whole page (inner 78 x 17).
constexpr int16_t BoxTop = 2, BoxBottom = 20;
// Four columns of codes.
constexpr uint8_t CodeColumns[4] = {2, 21, 40, 59};

struct KeyLine {
  const char* Keys;
  const char* Does;
};
// Two columns of keys: the list's own on the left, the boxes' on the right.
constexpr KeyLine LeftKeys[] = {{"Up Down Home End", "move"},        {"Enter", "edit from an empty line"},
                                {"F1, or a letter", "edit the text"}, {"PgUp PgDn", "turn the page"},
                                {"F10", "save and leave"},            {"Esc", "leave without saving"}};
constexpr KeyLine RightKeys[] = {{"F2", "default, put it back"}, {"F3", "find a text or number"},
                                 {"F4", "what changed"},         {"F5", "the whole prompt"},
                                 {"F9", "these keys and codes"}, {"Ctrl+Z", "undo    Ctrl+Y  redo"}};

std::string Trimmed(const char* s) {
  std::string t(s);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

void DrawKeys() {
  for (int i = 0; i < 6; ++i) {
    uint8_t row = static_cast<uint8_t>(1 + i);
    BoxText(2, row, AttrWhite, LeftKeys[i].Keys);
    BoxText(20, row, AttrLightGrey, LeftKeys[i].Does);
    BoxText(45, row, AttrWhite, RightKeys[i].Keys);
    BoxText(53, row, AttrLightGrey, RightKeys[i].Does);
  }
  // "Ctrl+Y" inside the last line is a key too.
  BoxText(61, 6, AttrWhite, "Ctrl+Y");
}

// Each colour code of the table in its colour, by number in columns of four.
void DrawColourCodes() {
  BoxText(2, 7, AttrWhite, "Colour codes, as the preview applies them");
  BoxText(2, 12, AttrWhite, "Background codes");
  for (const PipeCodeFamily& f : PipeCodes) {
    if (f.Kind == PipeKind::Board) continue;
    for (int b = f.Low; b <= f.High; ++b) {
      const int c = PipeCodeNumber(f, char(b));
      const std::string code = std::string("|") + f.First + char(b) + " " + Trimmed(ColourNames[c]);
      if (f.Kind == PipeKind::Foreground) {
        // Black on black would not show: it is written black on light grey, as the picker does.
        uint8_t attr = c == 0 ? AttrBlackOnGrey : static_cast<uint8_t>(c);
        BoxText(CodeColumns[c / 4], static_cast<uint8_t>(8 + c % 4), attr, code);
      } else {
        // White letters on each background, black ones on light grey.
        uint8_t attr = static_cast<uint8_t>(c * 16 + (c == 7 ? 0 : AttrWhite));
        BoxText(CodeColumns[c % 4], static_cast<uint8_t>(13 + c / 4), attr, " " + code + " ");
      }
    }
  }
}

// The board's codes of the table with their words: a family by an example of it, or by
// its codes one after the other.
void DrawBoardCodes() {
  BoxText(2, 15, AttrWhite, "The board's codes, stored as typed");
  size_t i = 0;
  for (const PipeCodeFamily& f : PipeCodes) {
    if (f.Kind != PipeKind::Board) continue;
    std::string code(f.Example);
    if (code.empty())
      for (int b = f.Low; b <= f.High; ++b) code += std::string(code.empty() ? "|" : " |") + f.First + char(b);
    uint8_t column = CodeColumns[i % 4], row = static_cast<uint8_t>(16 + i / 4);
    BoxText(column, row, AttrWhite, code);
    BoxText(static_cast<uint8_t>(column + code.size() + 1), row, AttrLightGrey, f.Word);
    ++i;
  }
}

}  // namespace

void KeysBox() {
  OpenBox(1, BoxTop, 80, BoxBottom, " Keys & codes ");
  DrawKeys();
  DrawColourCodes();
  DrawBoardCodes();
  BoxHint(" Esc: close ");
  WaitCloseKey(ReferenceKey);
  CloseBox();
}
