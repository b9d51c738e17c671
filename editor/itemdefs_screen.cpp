// The editor's start-up steps on VLM-STR.DAT: the file read headless (data/defs_read.h),
// the item table filled from it, and its progress line and one fatal message written at
// the console's cursor.
#include "editor/itemdefs_screen.h"

#include <cstring>
#include <string>

#include "data/defs_read.h"
#include "data/git_tree.h"
#include "data/itemtable.h"
#include "data/sample_defs.h"
#include "screen/console.h"
#include "base/cp437.h"
#include "base/halt.h"
#include "screen/windows.h"

namespace {

// A line of a message, with bytes that would ring or move the cursor shown as look-alikes.
void WriteMessageLine(std::string line) {
  for (char& c : line) c = static_cast<char>(InertGlyph(static_cast<uint8_t>(c)));
  Con << line << LineEnd;
}

}  // namespace

void HaltWithCheckHint(int code) {
  Con << CheckHint << LineEnd;
  Halt(code);
}

void ReadItemDefs() {
  DefsReadOptions options;
  options.EditorOnly = true;
  const DefsFile defs = ReadDefinitions(DefinitionsFileName, options);
  FillItemTable(defs);

  // The progress line: the count stands where each item's number overwrote the one before.
  if (defs.Editor.Reading) {
    WinGotoXY(1, 3);
    Con << "\xFE Reading Item ";
    if (ItemCount > 0) {
      WinGotoXY(16, 3);
      Con << ItemCount << " ...";
    }
  }
  // The count is BindItemsToSlots' to report.
  if (defs.Editor.Stop == DefsStop::None || defs.Editor.Stop == DefsStop::ItemCount) return;
  for (const std::string& line : DefsStopLines(defs.Editor)) WriteMessageLine(line);
  // After the refusal's own lines and the hint: where a missing file can come from, and
  // what git did to lines that lost their CR.
  Con << CheckHint << LineEnd;
  if (defs.Editor.Stop == DefsStop::NotFound) Con << SampleDefinitionsHint() << LineEnd;
  if (defs.LfOnly && InGitWorkTree())
    for (const std::string& line : GitLineEndLines(DefinitionsFileName)) WriteMessageLine(line);
  Halt(ExitDefinitions);
}

void BindItemsToSlots() {
  AllocStringsRecord();
  BindItemTable(*Strings);
  if (ItemCount == RequiredItems) return;
  Con << LineEnd;
  for (const std::string& line : ItemCountLines(ItemCount)) Con << line << LineEnd;
  HaltWithCheckHint(ExitDefinitions);
}
