// The line editor under random fields, limits, preset texts and key streams.
// Input: flags, start column, end column, row, limit, preset length, the preset, then
// one key per byte (0-23 name a key without a character or a control key, 24-255 type
// themselves, or with flag 32 come as pasted characters); an Enter ends the stream.
// Oracles:
//  - the line the reader receives and the final cursor agree with a plain model of the keys;
//  - the scroll shows the cursor: 1 <= scroll, 0 <= cursor - scroll <= visible width, and
//    the view never starts right of what the end of the line needs, and in a field of 10
//    or more it keeps 5 cells each side of the cursor where the text allows;
//  - the field's cells hold the line from the scroll on, blank-padded, in the input colour;
//    no cell outside the field changes;
//  - the engine state (every slot's cursor and attribute, the current slot, cursor
//    following), the current window and the settings are back as before the read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "input/keyboard.h"
#include "input/lineeditor.h"
#include "screen/console.h"
#include "screen/engine.h"
#include "base/halt.h"
#include "screen/terminal.h"
#include "screen/windows.h"

namespace {

constexpr size_t MaxKeys = 3000;

const KeyPress KeyTable[24] = {
    {0, ScanHome},      {0, ScanPgUp},      {0, ScanLeft},      {0, ScanRight},
    {0, ScanEnd},       {0, ScanPgDn},      {0, ScanDel},       {0, ScanCtrlLeft},
    {0, ScanCtrlRight}, {0, ScanCtrlEnd},   {CharBackspace, 0}, {CharCtrlT, 0},
    {CharEsc, 0},       {CharCtrlBackspace, 0},
    {0, ScanUp},        {0, ScanDown},      {0, ScanIns},       {0, ScanF1},
    {0, 0},             {CharTab, 0},       {CharCtrlA, 0},     {10, 0},  // a bare scan 0; line feed
    {7, 0},             {0, ScanLeft},                                     // bell, Left again
};

[[noreturn]] void NoHalt(int code) {
  std::fprintf(stderr, "unexpected Halt(%d)\n", code);
  std::abort();
}

bool Letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The keys' effect on the text and the cursor, written out plainly.
struct Model {
  std::string Line;
  int Cursor = 1;  // 1 .. size + 1
  int Limit = 80;

  int Size() const { return static_cast<int>(Line.size()); }
  bool LetterAt(int pos) const { return pos >= 1 && pos <= Size() && Letter(static_cast<unsigned char>(Line[pos - 1])); }
  bool WordStart() const { return !LetterAt(Cursor - 1) && LetterAt(Cursor); }
  void Del() {
    if (Cursor <= Size()) Line.erase(static_cast<size_t>(Cursor - 1), 1);
  }
  void Insert(unsigned char c) {
    if (Size() < Limit && Size() < 255) {
      Line.insert(Line.begin() + (Cursor - 1), static_cast<char>(c));
      ++Cursor;
    }
  }
  void Key(KeyPress k) {
    if (k.Pasted) {  // text, whatever its code: a control code is no character to insert
      if (k.Char >= 32 && k.Char != 127) Insert(k.Char);
      return;
    }
    if (k.Char == 0) {
      switch (k.Scan) {
        case ScanHome: case ScanPgUp: Cursor = 1; break;
        case ScanEnd: case ScanPgDn: Cursor = Size() + 1; break;
        case ScanLeft: if (Cursor > 1) --Cursor; break;
        case ScanRight: if (Cursor <= Size()) ++Cursor; break;
        case ScanDel: Del(); break;
        case ScanCtrlLeft:
          if (Cursor > 1) {
            --Cursor;
            while (Cursor > 1 && !WordStart()) --Cursor;
          }
          break;
        case ScanCtrlRight:
          if (Cursor <= Size()) {
            ++Cursor;
            while (Cursor <= Size() && !WordStart()) ++Cursor;
          }
          break;
        case ScanCtrlEnd: Line.resize(static_cast<size_t>(Cursor - 1)); break;
        default: break;
      }
      return;
    }
    unsigned char c = k.Char;
    if (c == CharBackspace) {
      if (Cursor > 1) {
        --Cursor;
        Del();
      }
    } else if (c == CharCtrlT || c == CharCtrlBackspace) {
      while (LetterAt(Cursor)) Del();
      while (Cursor <= Size() && !LetterAt(Cursor)) Del();
    } else if (c == CharEsc) {
      Line.clear();
      Cursor = 1;
    } else if (c >= 32) {
      Insert(c);
    }
  }
};

uint8_t ShownAs(uint8_t c) { return c == 7 ? 0xF9 : c == 10 ? 0x08 : c == 13 ? 0x0E : c; }

struct Reader {
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
  uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HaltHook = &NoHalt;
  SetColourTextMode();
  InitWindows();
  ClearKeys();

  Reader in{data, size};
  uint8_t flags = in.Byte();
  Window main{};
  bool inMain = flags & 1;
  if (inMain) OpenWindow(main, 1, 1, 80, 20, 0, 0);
  Window& w = inMain ? main : DefaultWindow;
  if (flags & 8) w.InputAttr = 0x1E;
  const int width = w.Width, height = w.Height;

  int start = 1 + in.Byte() % width;
  int endByte = in.Byte();
  int row = 1 + in.Byte() % height;
  int end;
  if (flags & 2) {  // from the window cursor
    WinGotoXY(static_cast<uint8_t>(start), static_cast<uint8_t>(row));
    if (flags & 16) SetLineSpan(0, 5, 5);  // a start column of 0 counts as not set
    end = width;
  } else {
    end = start + endByte % (width + 1 - start);  // start .. width: every drawn cell inside the window
    SetLineSpan(static_cast<int16_t>(start), static_cast<int16_t>(end), static_cast<int16_t>(row));
  }
  int limitByte = in.Byte();
  int limit = (flags & 4) ? 255 + limitByte : limitByte - 3;
  LineMaxLength = static_cast<int16_t>(limit);
  std::string preset;
  for (int n = in.Byte(); n > 0 && in.Pos < in.Size; --n) preset.push_back(static_cast<char>(in.Byte()));
  SetPresetLine(preset);
  SetAttr(0x2A);

  Model m;
  m.Line = preset;
  m.Limit = limit;
  for (size_t n = 0; in.Pos < in.Size && n < MaxKeys; ++n) {
    uint8_t b = in.Byte();
    KeyPress k = b < 24 ? KeyTable[b] : KeyPress{b, 0, (flags & 32) != 0};
    PushKey(k);
    m.Key(k);
  }
  PushKey({CharEnter, 0});

  std::vector<uint8_t> before(ScreenBuffer, ScreenBuffer + sizeof ScreenBuffer);
  const EngineState engineBefore = Engine;
  Window* const currentBefore = CurrentWindow;

  std::string got = ReadConsoleLine(255);

  FUZZ_CHECK(got == m.Line);
  FUZZ_CHECK(LastLineOutcome.Cursor == m.Cursor);
  FUZZ_CHECK(KeysWaiting() == 0);

  const int visible = end - start - 1;
  const int scroll = LastLineOutcome.Scroll;
  const int len = static_cast<int>(m.Line.size());
  FUZZ_CHECK(scroll >= 1);
  if (visible > 0) {
    FUZZ_CHECK(m.Cursor - scroll >= 0 && m.Cursor - scroll <= visible);
    FUZZ_CHECK(scroll <= std::max(1, len - visible + 1));
  }
  if (visible >= 10) {  // room for a margin of 5 on both sides
    FUZZ_CHECK(scroll <= std::max(1, m.Cursor - 5));
    FUZZ_CHECK(scroll >= std::min(m.Cursor - visible + 5, len - visible + 1));
  }

  // Screen column and row of window column c, row r.
  auto cellIndex = [&](int c, int r) { return (w.Y1 + r) * ScreenColumns + (w.X1 + c); };
  std::vector<bool> inField(ScreenCells, false);
  for (int i = 0; i < visible; ++i) {
    int cell = cellIndex(start + i, row);
    inField[static_cast<size_t>(cell)] = true;
    int pos = scroll + i;
    uint8_t want = pos <= len ? ShownAs(static_cast<uint8_t>(m.Line[static_cast<size_t>(pos - 1)])) : ' ';
    FUZZ_CHECK(ScreenBuffer[cell * 2] == want);
    FUZZ_CHECK(ScreenBuffer[cell * 2 + 1] == static_cast<uint8_t>(w.InputAttr));
  }
  for (int cell = 0; cell < ScreenCells; ++cell)
    if (!inField[static_cast<size_t>(cell)]) {
      FUZZ_CHECK(ScreenBuffer[cell * 2] == before[static_cast<size_t>(cell) * 2]);
      FUZZ_CHECK(ScreenBuffer[cell * 2 + 1] == before[static_cast<size_t>(cell) * 2 + 1]);
    }
  if (visible > 0) {
    int col = -1, r = -1;
    TermCursor(col, r);
    FUZZ_CHECK(col == w.X1 + start + m.Cursor - scroll && r == w.Y1 + row);
  }

  FUZZ_CHECK(CurrentWindow == currentBefore);
  FUZZ_CHECK(Engine.CurrentSlot == engineBefore.CurrentSlot && Engine.TopSlot == engineBefore.TopSlot);
  FUZZ_CHECK(Engine.CursorFollow == engineBefore.CursorFollow);
  for (int s = 0; s < SlotCount; ++s) {
    FUZZ_CHECK(Engine.Slots[s].CursorX == engineBefore.Slots[s].CursorX);
    FUZZ_CHECK(Engine.Slots[s].CursorY == engineBefore.Slots[s].CursorY);
    FUZZ_CHECK(Engine.Slots[s].Attr == engineBefore.Slots[s].Attr);
  }
  FUZZ_CHECK(DataAreaStack.Depth == 0);
  FUZZ_CHECK(LineStartCol == 0 && LineMaxLength == 80 && PresetLine.Length() == 0);
  FUZZ_CHECK(LineEndCol == end && LineRow == row);

  if (inMain) CloseWindow();
  return 0;
}
