// The value preview: the cells of the prompt written in runs of one colour.
#include "editor/preview.h"

#include "screen/console.h"

#include <vector>

#include "data/pipetext.h"
#include "base/pstring.h"
#include "screen/windows.h"

namespace {

void Flush(std::string& run) {
  if (run.empty()) return;
  Con << run;
  run.clear();
}

}  // namespace

void ShowPipeText(std::string_view text, uint8_t foreground, uint8_t background) {
  text = text.substr(0, MaxTextLength);
  uint8_t endAttr = 0;
  const std::vector<PipeCell> cells = PipeCells(text, foreground, background, PreviewColumns, &endAttr);
  // Runs of one attribute at a time; the caller has set the starting one.
  uint8_t attr = static_cast<uint8_t>(background * 16 + foreground);
  std::string run;
  run.reserve(cells.size());
  for (const PipeCell& cell : cells) {
    if (cell.Attr != attr) {
      Flush(run);
      attr = cell.Attr;
      SetAttr(attr);
    }
    run.push_back(static_cast<char>(cell.Char));
  }
  Flush(run);
  SetAttr(endAttr);
  if (VisibleLength(text) >= PreviewColumns + 1) Con << '>';
}
