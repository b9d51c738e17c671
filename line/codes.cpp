// codes: the pipe codes a prompt may carry, from the one table of them, under the headings
// and in the words of the editor's keys-and-codes box; one code a line, for a listener.
#include <string>

#include "data/pipetext.h"
#include "line/linecommands.h"
#include "line/linesession.h"

bool LineCodes(std::string_view) {
  for (const PipeKind kind : {PipeKind::Foreground, PipeKind::Background, PipeKind::Board}) {
    Say(PipeKindHeadings[static_cast<int>(kind)]);
    for (const PipeCodeFamily& f : PipeCodes) {
      if (f.Kind != kind) continue;
      if (kind == PipeKind::Board) {
        Say(BoardCodesText(f) + " " + std::string(f.Word));
        continue;
      }
      for (int b = f.Low; b <= f.High; ++b)
        Say(std::string("|") + f.First + char(b) + " " + std::string(ColourName(PipeCodeNumber(f, char(b)))));
    }
  }
  return true;
}
