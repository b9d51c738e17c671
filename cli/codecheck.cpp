/*
 * Compares the pipe codes of a prompt with those of its reference. CodesOf scans a text once and
 * sorts what it finds into end codes, cursor positions, placeholders by number and a count of line
 * breaks. CompareCodes does this for both texts and turns the differences into findings, while
 * KeptCodes scans the reference alone and lists what must stay. Nothing is kept between calls.
 */
#include "cli/codecheck.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "data/pipetext.h"
#include "data/preview_width.h"

namespace {

// The kinds of code this check compares; every other code is left alone.
enum class Kind : uint8_t { End, Placeholder, Cursor, LineBreak, Other };

// The first character decides only within the Board kind; an unknown pair or a code of another
// kind is Other, which CodesOf steps over.
Kind KindOf(char a, char b) {
  const PipeCodeFamily* family = FindPipeCode(a, b);
  if (!family || family->Kind != PipeKind::Board) return Kind::Other;
  switch (family->First) {
    case '*': return Kind::End;
    case '~': return Kind::Placeholder;
    case 'G': return Kind::Cursor;
    case 'C': return Kind::LineBreak;
    default: return Kind::Other;
  }
}

struct Code {
  size_t Column;     // 1-based column of its "|"
  std::string Text;  // the code; a cursor position with its numbers and ";"
};

// The codes of the prompt that the check compares, by kind.
struct Codes {
  std::vector<Code> Ends, Cursors;
  // The map's order by number is also the order in which placeholders are reported.
  std::map<int, std::vector<Code>> Placeholders;  // by number
  int LineBreaks = 0;
};

Codes CodesOf(std::string_view text) {
  Codes codes;
  for (size_t i = 0; i < text.size();) {
    if (!BeginsCode(text, i)) {
      ++i;
      continue;
    }
    const char a = text[i + 1], b = text[i + 2];
    switch (KindOf(a, b)) {
      case Kind::End: codes.Ends.push_back({i + 1, std::string(text.substr(i, 3))}); break;
      case Kind::Placeholder:
        // The lookup can be dereferenced untested because KindOf has just found a family for the
        // same pair.
        codes.Placeholders[PipeCodeNumber(*FindPipeCode(a, b), b)].push_back({i + 1, std::string(text.substr(i, 3))});
        break;
      case Kind::Cursor: {
        // Starts right after "|G" so that the first digit counts too: "|G12;5Name" gives the text
        // "|G12;5".
        size_t end = i + 2;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
        codes.Cursors.push_back({i + 1, std::string(text.substr(i, end - i))});
        break;
      }
      case Kind::LineBreak: ++codes.LineBreaks; break;
      case Kind::Other: break;
    }
    // Three is enough for a cursor position as well, since what is left of it is only digits and
    // ";".
    i += 3;
  }
  return codes;
}

// Callers word a count of zero themselves, so n is at least 1 here.
std::string Times(size_t n) {
  return n == 1 ? "once" : n == 2 ? "twice" : std::to_string(n) + " times";
}

// Two lists that must be the same, in order: the first place they part.
void CompareInOrder(const std::vector<Code>& prompt, const std::vector<Code>& reference, const char* what,
                    const std::string& ref, std::vector<CodeFinding>& out) {
  // Runs to the end of the longer list but stops at the first difference, because one extra code
  // would shift each pair after it. With |** |*# against |*#, only the |** is reported.
  for (size_t k = 0; k < prompt.size() || k < reference.size(); ++k) {
    if (k < prompt.size() && k < reference.size()) {
      if (prompt[k].Text == reference[k].Text) continue;
      out.push_back({true, prompt[k].Column,
                     std::string(what) + " " + prompt[k].Text + " where " + ref + " has " + reference[k].Text});
    } else if (k < prompt.size()) {
      out.push_back({true, prompt[k].Column, std::string(what) + " " + prompt[k].Text + " that " + ref + " does not have"});
    } else {
      out.push_back({true, 0, std::string(what) + " " + reference[k].Text + " of " + ref + " is missing"});
    }
    return;
  }
}

}  // namespace

std::vector<std::string> KeptCodes(std::string_view reference) {
  const Codes codes = CodesOf(reference);
  std::vector<Code> all(codes.Ends.begin(), codes.Ends.end());
  all.insert(all.end(), codes.Cursors.begin(), codes.Cursors.end());
  for (const auto& [number, list] : codes.Placeholders) all.insert(all.end(), list.begin(), list.end());
  // Puts the three groups back into text order. No two codes share a column, so an unstable sort
  // will do, and dropping repeats afterwards keeps each first appearance.
  std::sort(all.begin(), all.end(), [](const Code& a, const Code& b) { return a.Column < b.Column; });
  std::vector<std::string> out;
  for (const Code& c : all)
    if (std::find(out.begin(), out.end(), c.Text) == out.end()) out.push_back(c.Text);
  return out;
}

std::vector<CodeFinding> CompareCodes(std::string_view prompt, std::string_view reference,
                                      std::string_view referenceName) {
  const Codes p = CodesOf(prompt), r = CodesOf(reference);
  const std::string ref(referenceName);
  std::vector<CodeFinding> out;
  CompareInOrder(p.Ends, r.Ends, "the end code", ref, out);
  std::map<int, std::string> placeholders;  // every number either side has, and its code
  for (const Codes* side : {&p, &r})
    for (const auto& [number, codes] : side->Placeholders) placeholders[number] = codes.front().Text;
  // Stands in for a number that one side lacks. It is declared outside the lambda because the
  // lambda answers a reference to it.
  const std::vector<Code> none;
  auto of = [&](const Codes& side, int number) -> const std::vector<Code>& {
    const auto it = side.Placeholders.find(number);
    return it == side.Placeholders.end() ? none : it->second;
  };
  for (const auto& [number, code] : placeholders) {
    const std::vector<Code>&have = of(p, number), &want = of(r, number);
    if (have.size() == want.size()) continue;
    // With three in the prompt and one in the reference, the finding points at have[1], the first
    // beyond the wanted count. When there are too few, there is no place to point at and the
    // column is 0.
    const std::string theirs = want.empty() ? ref + " does not have it" : ref + " has it " + Times(want.size());
    if (have.size() > want.size())
      out.push_back({true, have[want.size()].Column, code + " appears " + Times(have.size()) + "; " + theirs});
    else
      out.push_back({true, 0, code + (have.empty() ? " is missing" : " appears " + Times(have.size())) + "; " + theirs});
  }
  CompareInOrder(p.Cursors, r.Cursors, "the cursor position", ref, out);
  if (p.LineBreaks != r.LineBreaks)
    out.push_back({false, 0, std::to_string(p.LineBreaks) + (p.LineBreaks == 1 ? " line break" : " line breaks") +
                                 " (|CR) where " + ref + " has " + std::to_string(r.LineBreaks)});
  // The lengths are signed, so a prompt shorter than its reference gives a negative difference and
  // no warning. A difference of exactly PreviewColumns passes as well.
  const int shown = VisibleLength(prompt), theirs = VisibleLength(reference);
  if (shown - theirs > PreviewColumns)
    out.push_back({false, 0, "it shows " + std::to_string(shown) + " characters, " + std::to_string(shown - theirs) +
                                 " more than " + ref + " (more than the preview's " + std::to_string(PreviewColumns) +
                                 " columns)"});
  return out;
}
