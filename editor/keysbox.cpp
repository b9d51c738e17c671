// F9: the keys of the item list and the pipe codes, each colour code in its colour.
#include "screen/console.h"

#include <vector>

#include "data/pipetext.h"
#include "editor/boxes.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "editor/pageview.h"
#include "screen/windows.h"

namespace {

// Screen rows 2 to 20 over the whole page (inner 78 x 17).
constexpr int16_t BoxTop = 2, BoxBottom = 20;
// Four columns of codes.
constexpr uint8_t CodeColumns[4] = {2, 21, 40, 59};

// The list's keys by their lines: on the left the list's own (names from column 2, words
// from 20), on the right the box keys (names from 45, words from 53). Keys that share their
// words stand as one name; a second key with words of its own follows the first one's
// words on the line, each in cells as wide as the names' column.
void DrawKeys() {
  constexpr int LinesPerSide = 6;
  constexpr uint8_t NameColumn[2] = {2, 45}, WordsColumn[2] = {20, 53};
  for (int line = 1; line <= 2 * LinesPerSide; ++line) {
    const int side = (line - 1) / LinesPerSide;
    const uint8_t row = static_cast<uint8_t>(1 + (line - 1) % LinesPerSide);
    const size_t width = static_cast<size_t>(WordsColumn[side] - NameColumn[side]);
    std::string names, words;
    std::vector<std::pair<size_t, std::string_view>> later;  // further keys' names, by place in words
    for (const ListKey& key : ListKeys) {
      if (key.BoxLine != line) continue;
      if (names.empty()) {
        names = key.BoxName;
        words = key.BoxWords;
      } else if (key.BoxWords.empty()) {
        names += ' ';
        names += key.BoxName;
      } else {
        words.resize((words.size() / width + 1) * width, ' ');
        later.emplace_back(words.size(), key.BoxName);
        words += key.BoxName;
        words.resize((words.size() / width + 1) * width, ' ');
        words += key.BoxWords;
      }
    }
    BoxText(NameColumn[side], row, AttrWhite, names);
    BoxText(WordsColumn[side], row, AttrLightGrey, words);
    for (const auto& [place, name] : later)
      BoxText(static_cast<uint8_t>(WordsColumn[side] + place), row, AttrWhite, name);
  }
}

// Each colour code of the table in its colour, by number in columns of four.
void DrawColourCodes() {
  BoxText(2, 7, AttrWhite, PipeKindHeadings[static_cast<int>(PipeKind::Foreground)]);
  BoxText(2, 12, AttrWhite, PipeKindHeadings[static_cast<int>(PipeKind::Background)]);
  for (const PipeCodeFamily& f : PipeCodes) {
    if (f.Kind == PipeKind::Board) continue;
    for (int b = f.Low; b <= f.High; ++b) {
      const int c = PipeCodeNumber(f, char(b));
      const std::string code = std::string("|") + f.First + char(b) + " " + std::string(ColourName(c));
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
  BoxText(2, 15, AttrWhite, PipeKindHeadings[static_cast<int>(PipeKind::Board)]);
  size_t i = 0;
  for (const PipeCodeFamily& f : PipeCodes) {
    if (f.Kind != PipeKind::Board) continue;
    const std::string code = BoardCodesText(f);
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
