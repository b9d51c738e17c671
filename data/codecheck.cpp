/*
 * Compares the codes of a prompt with those of a reference text and returns a finding for each
 * kind of difference. Both texts are first sorted by one scan into lists by kind, and the
 * comparison then works on these lists alone, apart from the visible lengths at the end. End codes
 * and cursor positions must agree in order, placeholders and line breaks only in number. Columns
 * in the findings are 1-based and refer to the prompt; 0 stands where there is no one place to
 * point to.
 */
#include "data/codecheck.h"

#include <cstdint>

#include "data/pipetext.h"

namespace {

// The kinds of code this check compares; every other code is left alone.
enum class Kind : uint8_t { End, Placeholder, Cursor, LineBreak, Other };

// Takes the two characters after the "|". Letters match in upper case only, so "cr" is Other.
Kind KindOf(char a, char b) {
  if (a == '*' && (b == '*' || b == '#' || b == '@')) return Kind::End;
  if (a == '~' && b >= '1' && b <= '3') return Kind::Placeholder;
  if (a == 'G' && b >= '0' && b <= '9') return Kind::Cursor;
  if (a == 'C' && b == 'R') return Kind::LineBreak;
  return Kind::Other;
}

struct Code {
  size_t Column;     // 1-based column of its "|"
  std::string Text;  // the code; a cursor position with its numbers and ";"
};

// The codes of the prompt that the check compares, by kind; placeholders by their digit.
struct Codes {
  // Each list is in text order, which the comparison in order and the pick of the first surplus
  // placeholder both depend on.
  std::vector<Code> Ends, Cursors;
  std::vector<Code> Placeholders[3];
  int LineBreaks = 0;
};

Codes CodesOf(std::string_view text) {
  Codes codes;
  for (size_t i = 0; i < text.size();) {
    if (!BeginsCode(text, i)) {
      ++i;
      continue;
    }
    // Reading two characters ahead relies on BeginsCode having accepted this position.
    const char a = text[i + 1], b = text[i + 2];
    switch (KindOf(a, b)) {
      case Kind::End: codes.Ends.push_back({i + 1, std::string(text.substr(i, 3))}); break;
      case Kind::Placeholder: codes.Placeholders[b - '1'].push_back({i + 1, std::string(text.substr(i, 3))}); break;
      case Kind::Cursor: {
        // Starts at the first digit and takes digits and ";" as far as they run, so "|G10;5;Name"
        // is kept as "|G10;5;" and positions with different numbers compare as different.
        size_t end = i + 2;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
        codes.Cursors.push_back({i + 1, std::string(text.substr(i, end - i))});
        break;
      }
      case Kind::LineBreak: ++codes.LineBreaks; break;
      case Kind::Other: break;
    }
    // Only three characters are skipped even for a longer cursor code: its remaining digits and
    // ";" cannot begin a code, so the scan steps over them singly.
    i += 3;
  }
  return codes;
}

std::string Times(size_t n) {
  return n == 1 ? "once" : n == 2 ? "twice" : std::to_string(n) + " times";
}

// Two lists that must be the same, in order: the first place they part.
void CompareInOrder(const std::vector<Code>& prompt, const std::vector<Code>& reference, const char* what,
                    const std::string& ref, std::vector<CodeFinding>& out) {
  // Runs to the end of the longer list, but returns after one finding: a single inserted code
  // would otherwise shift every later pair and report them all.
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

std::vector<CodeFinding> CompareCodes(std::string_view prompt, std::string_view reference,
                                      std::string_view referenceName) {
  const Codes p = CodesOf(prompt), r = CodesOf(reference);
  const std::string ref(referenceName);
  std::vector<CodeFinding> out;
  CompareInOrder(p.Ends, r.Ends, "the end code", ref, out);
  for (int k = 0; k < 3; ++k) {
    const std::vector<Code>&have = p.Placeholders[k], &want = r.Placeholders[k];
    if (have.size() == want.size()) continue;
    const std::string code = "|~" + std::to_string(k + 1);
    const std::string theirs = want.empty() ? ref + " does not have it" : ref + " has it " + Times(want.size());
    // The first want.size() occurrences are taken as matched, so the finding points at the next
    // one: with three here and one in the reference, that is have[1], the second. The index is
    // valid because have is the longer list.
    if (have.size() > want.size())
      out.push_back({true, have[want.size()].Column, code + " appears " + Times(have.size()) + "; " + theirs});
    else
      out.push_back({true, 0, code + (have.empty() ? " is missing" : " appears " + Times(have.size())) + "; " + theirs});
  }
  CompareInOrder(p.Cursors, r.Cursors, "the cursor position", ref, out);
  if (p.LineBreaks != r.LineBreaks)
    out.push_back({false, 0, std::to_string(p.LineBreaks) + (p.LineBreaks == 1 ? " line break" : " line breaks") +
                                 " (|CR) where " + ref + " has " + std::to_string(r.LineBreaks)});
  const int shown = VisibleLength(prompt), theirs = VisibleLength(reference);
  // Only a prompt longer than the reference is reported, and only past the full preview width:
  // with 47 columns, 100 characters against 53 pass, 101 do not.
  if (shown - theirs > PreviewColumns)
    out.push_back({false, 0, "it shows " + std::to_string(shown) + " characters, " + std::to_string(shown - theirs) +
                                 " more than " + ref + " (more than the preview's " + std::to_string(PreviewColumns) +
                                 " columns)"});
  return out;
}
