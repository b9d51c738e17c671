// The conflict list on the full screen: four rows an item (its number and name with the
// side taken, then base, ours and theirs as previews in their colours); o, t and b take a
// side, F10 ends when each has one, Esc ends without.
#include "editor/conflictbox.h"

#include <algorithm>
#include <string>

#include "base/cp437.h"
#include "editor/colours.h"
#include "editor/preview.h"
#include "input/keyboard.h"
#include "screen/console.h"
#include "screen/engine.h"
#include "screen/windows.h"

namespace {

// Screen rows 1 to 24: the count on row 1, four rows an item on rows 2 to 21, the notice
// on row 22, the keys on the bottom frame.
constexpr uint8_t CountRow = 1, ListRow = 2, NoticeRow = 22;
// The two multiply to 20 rows, which fill the space from ListRow to just above NoticeRow; raising
// either makes DrawItem blank the notice row.
constexpr int RowsPerItem = 4, ItemsShown = 5;
constexpr uint8_t SideColumn = 3, PreviewColumn = 12, TakenColumn = 44;

// Select keeps Top <= Selected < Top + ItemsShown, so the highlighted conflict is on view whenever
// the list is not empty.
struct ConflictScreenState {
  Window Box;    // the whole-screen window of the list
  int Selected;  // index of the highlighted conflict
  int Top;       // index shown first
};
ConflictScreenState Screen{};

void Text(uint8_t column, uint8_t row, uint8_t attr, std::string_view text) {
  WinGotoXY(column, row);
  SetAttr(attr);
  Con << text;
}

// A name with no byte that acts, padded to 23.
std::string Label(const ItemConflict& c) {
  std::string name = c.Name.empty() ? std::string() : c.Name;
  for (char& ch : name) ch = static_cast<char>(InertGlyph(static_cast<uint8_t>(ch)));
  // This only pads: the max keeps a longer name at its full length.
  name.resize(std::max<size_t>(name.size(), 23), ' ');
  return " " + name + " ";
}

const char* TakenWord(TakenSide side) {
  switch (side) {
    case TakenSide::Ours: return "takes ours";
    case TakenSide::Theirs: return "takes theirs";
    case TakenSide::Base: return "takes the base";
    case TakenSide::None: break;
  }
  return "no side yet";
}

// A null slot means the conflict has no base. The row is cleared first, as a shorter preview would
// leave the tail of the one scrolled away.
void DrawSide(uint8_t row, const char* word, const PromptSlot* slot, bool taken) {
  WinGotoXY(1, row);
  SetAttr(AttrLightGrey);
  WinClearEol();
  Text(SideColumn, row, taken ? AttrWhiteOnCyan : AttrLightGrey, word);
  WinGotoXY(PreviewColumn, row);
  SetAttr(AttrDarkGrey);
  if (slot) ShowPipeText(slot->View(), 8, 0);
  else Con << "(none: both sides added the file)";
}

void DrawItem(const std::vector<ItemConflict>& list, int index) {
  // With Top 5, index 7 starts on row 2 + 2 * 4 = 10 and its three sides follow on rows 11 to 13.
  const uint8_t row = static_cast<uint8_t>(ListRow + (index - Screen.Top) * RowsPerItem);
  for (int r = 0; r < RowsPerItem; ++r) {
    WinGotoXY(1, static_cast<uint8_t>(row + r));
    SetAttr(AttrLightGrey);
    WinClearEol();
  }
  // The check comes after the blanking, so places past the end of a short list are left as empty
  // rows.
  if (index >= static_cast<int>(list.size())) return;
  const ItemConflict& c = list[static_cast<size_t>(index)];
  WinGotoXY(1, row);
  SetAttr(AttrWhite);
  Con << (c.Item < 10 ? " " : "") << c.Item << ".";
  Text(5, row, index == Screen.Selected ? AttrWhiteOnCyan : AttrLightGrey, Label(c));
  Text(TakenColumn, row, c.Taken == TakenSide::None ? AttrDarkGrey : AttrWhite, TakenWord(c.Taken));
  DrawSide(static_cast<uint8_t>(row + 1), "base", c.HasBase ? &c.Base : nullptr, c.Taken == TakenSide::Base);
  DrawSide(static_cast<uint8_t>(row + 2), "ours", &c.Ours, c.Taken == TakenSide::Ours);
  DrawSide(static_cast<uint8_t>(row + 3), "theirs", &c.Theirs, c.Taken == TakenSide::Theirs);
}

void DrawList(const std::vector<ItemConflict>& list) {
  for (int i = Screen.Top; i < Screen.Top + ItemsShown; ++i) DrawItem(list, i);
}

void DrawCount(const std::vector<ItemConflict>& list) {
  const auto open = std::count_if(list.begin(), list.end(), [](const ItemConflict& c) { return c.Taken == TakenSide::None; });
  WinGotoXY(1, CountRow);
  SetAttr(AttrDarkGrey);
  WinClearEol();
  Con << static_cast<int>(list.size()) << (list.size() == 1 ? " conflict, " : " conflicts, ") << static_cast<int>(open)
      << " without a side.";
}

void Notice(std::string_view text) {
  WinGotoXY(1, NoticeRow);
  SetAttr(AttrDarkGrey);
  WinClearEol();
  Con << text;
}

// Moves the highlight to the nearest valid index and scrolls just far enough to show it. The list
// is redrawn even when nothing moved, and the key loop relies on that to show a side just taken.
// An empty list returns first, because clamp needs an upper bound that is not below 0.
void Select(const std::vector<ItemConflict>& list, int to) {
  if (list.empty()) return;
  Screen.Selected = std::clamp(to, 0, static_cast<int>(list.size()) - 1);
  if (Screen.Selected < Screen.Top) Screen.Top = Screen.Selected;
  // With Top 0 and five items shown, moving from 4 to 5 gives Top 5 - 5 + 1 = 1, so items 1 to 5
  // are on view.
  if (Screen.Selected >= Screen.Top + ItemsShown) Screen.Top = Screen.Selected - ItemsShown + 1;
  DrawList(list);
}

}  // namespace

// Sides are written straight into the caller's list as keys are pressed. Esc does not undo them,
// so only the returned false tells the caller to write nothing.
bool ConflictScreen(std::string_view path, std::vector<ItemConflict>& list) {
  InitWindows();
  SetColourTextMode();
  InitWindows();
  // A second call starts again at the first conflict, whatever the last one left selected.
  Screen = ConflictScreenState{};
  OpenWindow(Screen.Box, 1, 1, 80, 24, AttrDarkGrey, AttrBlack);
  std::string title = " Conflicts in ";
  for (char ch : path) title += static_cast<char>(InertGlyph(static_cast<uint8_t>(ch)));
  title += " ";
  if (title.size() > 76) title = title.substr(0, 75) + "> ";
  Text(2, 0, AttrWhite, title);
  Text(2, 23, AttrLightGrey, " Up/Down: choose   o: ours   t: theirs   b: base   F10: done   Esc: quit ");
  DrawCount(list);
  DrawList(list);
  bool done = false;
  for (;;) {
    const KeyCode k = ReadKeyCode();
    // Cleared before the key is handled, so a notice set below stays until the next key.
    Notice("");
    if (k == KeyEsc) break;
    if (k == KeyF10) {
      const auto open =
          std::count_if(list.begin(), list.end(), [](const ItemConflict& c) { return c.Taken == TakenSide::None; });
      // An empty list has no open conflict, so F10 ends it with true at once.
      if (open == 0) {
        done = true;
        break;
      }
      Notice(std::to_string(open) + (open == 1 ? " conflict has" : " conflicts have") +
             " no side yet*  Esc quits without writing.");
      continue;
    }
    const int count = static_cast<int>(list.size());
    TakenSide side = TakenSide::None;
    switch (k) {
      case KeyUp: Select(list, Screen.Selected - 1); break;
      case KeyDown: Select(list, Screen.Selected + 1); break;
      case KeyHome: Select(list, 0); break;
      case KeyEnd: Select(list, count - 1); break;
      case KeyPgUp: Select(list, Screen.Selected - ItemsShown); break;
      case KeyPgDn: Select(list, Screen.Selected + ItemsShown); break;
      case 'o': case 'O': side = TakenSide::Ours; break;
      case 't': case 'T': side = TakenSide::Theirs; break;
      case 'b': case 'B': side = TakenSide::Base; break;
      default: break;
    }
    // Movement and unknown keys leave side at None and stop here; the count test guards the index
    // into an empty list.
    if (side == TakenSide::None || count == 0) continue;
    ItemConflict& c = list[static_cast<size_t>(Screen.Selected)];
    // The refusal leaves any side taken earlier in place.
    if (side == TakenSide::Base && !c.HasBase) {
      Notice("No base: both sides added the file*");
      continue;
    }
    c.Taken = side;
    DrawCount(list);
    // On to the next conflict without a side, when there is one after it.
    int next = Screen.Selected;
    // The search does not wrap round. From index 2, with 3 already decided and 4 open, next
    // becomes 4; with none open further down, the highlight stays.
    for (int i = Screen.Selected + 1; i < count; ++i)
      if (list[static_cast<size_t>(i)].Taken == TakenSide::None) {
        next = i;
        break;
      }
    // Called even when next is the current index, since this redraw shows the new side.
    Select(list, next);
  }
  CloseWindow();
  return done;
}
