// Pipe-code text: a "|" and the two characters after it, walked, applied and measured.
#include "data/pipetext.h"

#include <algorithm>

#include "base/pstring.h"
#include "base/cp437.h"

bool BeginsCode(std::string_view text, size_t i) {
  // Measuring goes by form, not by the table of known codes: "B4" has no leading digit, reads as 0
  // and counts as a code, and so does an unknown pair such as "xx". PipeCells shows such an
  // unknown code as three cells, so its cell count can exceed VisibleLength.
  return text[i] == '|' && i + 2 < text.size() && TextToInt(text.substr(i + 1, 2)) >= 0;
}

std::string BoardCodesText(const PipeCodeFamily& f) {
  std::string codes(f.Example);
  if (codes.empty())
    for (int b = f.Low; b <= f.High; ++b) codes += std::string(codes.empty() ? "|" : " |") + f.First + char(b);
  return codes;
}

std::string_view ColourName(int colour) {
  std::string_view name = ColourNames[colour];
  // For a name of blanks alone, npos + 1 wraps to 0 and the result is empty.
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

namespace {

std::string_view Capped(std::string_view text) {
  return text.size() > MaxTextLength ? text.substr(0, MaxTextLength) : text;
}

}  // namespace

std::vector<PipeCell> PipeCells(std::string_view text, uint8_t foreground, uint8_t background, int limit,
                                uint8_t* endAttr) {
  std::vector<PipeCell> cells;
  cells.reserve(std::min<size_t>(text.size(), limit > 0 ? static_cast<size_t>(limit) : 0));
  // The background sits in the high four bits: foreground 14 on background 1 gives 1 * 16 + 14 =
  // 30.
  uint8_t attr = static_cast<uint8_t>(background * 16 + foreground);
  auto put = [&](char c) { cells.push_back(PipeCell{InertGlyph(static_cast<uint8_t>(c)), attr}); };
  size_t i = 0;
  while (i < text.size() && static_cast<int>(cells.size()) < limit) {
    char c = text[i];
    // A "|" without two characters after it is an ordinary character.
    if (c != '|' || i + 2 >= text.size()) {
      put(c);
      ++i;
      continue;
    }
    char a = text[i + 1], b = text[i + 2];
    i += 3;
    const PipeCodeFamily* code = FindPipeCode(a, b);
    if (code && code->Kind == PipeKind::Foreground) {
      // A colour code fills no cell, it only changes the attribute of those after it: "|14" is in
      // the family numbered from 10, so '4' gives 10 + 4 = 14.
      foreground = PipeCodeNumber(*code, b);
    } else if (code && code->Kind == PipeKind::Background) {
      background = PipeCodeNumber(*code, b);
    } else {
      put('|');
      put(a);
      put(b);
    }
    attr = static_cast<uint8_t>(background * 16 + foreground);
  }
  // Codes behind the last cell taken have no effect here: "a|14" with limit 1 ends in the starting
  // colours.
  if (endAttr) *endAttr = attr;
  return cells;
}

uint8_t VisibleLength(std::string_view text) {
  text = Capped(text);
  unsigned n = 0;
  for (size_t i = 0; i < text.size();) {
    if (BeginsCode(text, i)) {
      i += 3;
    } else {
      ++n;
      ++i;
    }
  }
  return static_cast<uint8_t>(n);
}

std::string StripColourCodes(std::string_view text) {
  text = Capped(text);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (BeginsCode(text, i)) {
      i += 3;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string PadToWidth(std::string_view text, int16_t width) {
  text = Capped(text);
  int n = VisibleLength(text);
  std::string out(text.substr(0, width > 0 ? static_cast<size_t>(width) : 0));
  // Blanks are counted from the visible length, so codes take no width: "|14Hi" at width 10 gets 8
  // blanks, 13 characters in all.
  if (width - n >= 1) out.append(static_cast<size_t>(width - n), ' ');
  return CapText(std::move(out));
}

std::string CentreLine(std::string_view text) {
  text = Capped(text);
  // Centres on an 80-column line: 10 visible characters get 40 - 5 = 35 blanks, and from 80 on
  // none are added.
  int k = 40 - VisibleLength(text) / 2;
  std::string out;
  if (k >= 1) out.assign(static_cast<size_t>(k), ' ');
  out.append(text);
  return CapText(std::move(out));
}
