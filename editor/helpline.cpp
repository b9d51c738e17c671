// The help line: status window row 1, 78 columns wide.
#include "screen/console.h"
#include <string>

#include "data/itemdefs.h"
#include "data/pipetext.h"
#include "editor/colours.h"
#include "editor/editor.h"
#include "screen/engine.h"
#include "screen/windows.h"

namespace {
constexpr size_t HelpColumns = 78;
}

void WriteHelpLine(std::string_view help) {
  std::string line = CentreLine(help);
  if (line.size() > HelpColumns) {
    // Centring for 80 columns may overshoot the 78: give up leading blanks first.
    size_t blanks = line.size() - help.size();
    size_t excess = line.size() - HelpColumns;
    line.erase(0, std::min(blanks, excess));
  }
  if (line.size() > HelpColumns) line.resize(HelpColumns);
  // A help text from the definitions file may hold bytes that would ring or move the cursor.
  for (char& c : line) c = static_cast<char>(InertGlyph(static_cast<uint8_t>(c)));
  if (line.size() < HelpColumns) {
    Con << line;
    return;
  }
  // Writing the row's last cell would wrap and scroll the one-row window blank, so
  // the last character goes in through the full-screen window at the same cell.
  Con << std::string_view(line).substr(0, HelpColumns - 1);
  uint16_t attr = CurrentSlotRef().Attr;
  int column = CurrentWindow->X1 + 1 + static_cast<int>(HelpColumns);  // 1-based screen column
  int row = CurrentWindow->Y1 + 1 + WinWhereY();                      // 1-based screen row
  PushDataArea();
  SelectWindow(DefaultWindow);
  WinGotoXY(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
  SetAttr(attr);
  Con << line.back();
  PopDataArea();
}

void ShowItemHelp(int16_t n) {
  SelectWindow(Editor.StatusWindow);
  WinGotoXY(1, 1);
  SetAttr(AttrLightGrey);
  WinClearEol();
  WriteHelpLine(ItemTable[n].Help.View());
  SelectWindow(Editor.MainWindow);
}
