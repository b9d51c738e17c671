// The PO reader on any bytes, and the writer on any prompts. Oracles:
//  - the input as a PO file: every finding and every place of a msgstr byte stands inside
//    the input (a line it has, a column of that line or just past its end); a file read
//    without errors, written out again, reads back to the same messages and header
//    fields, without errors;
//  - the input as 80 names, help lines, sources and prompts: where the writer takes them,
//    its file reads back without a finding, and its items give the board's prompts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/po.h"
#include "cli/poimport.h"
#include "fuzz/fuzz_check.h"

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

size_t Characters(std::string_view line) {
  size_t n = 0;
  for (char c : line) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

void CheckInside(const PoPlace& at, const std::vector<std::string_view>& lines) {
  FUZZ_CHECK(at.Line >= 1 && static_cast<size_t>(at.Line) <= lines.size());
  FUZZ_CHECK(at.Column >= 1 && static_cast<size_t>(at.Column) <= Characters(lines[at.Line - 1]) + 1);
}

bool SameMessages(const PoFile& a, const PoFile& b) {
  if (a.Messages.size() != b.Messages.size()) return false;
  for (size_t i = 0; i < a.Messages.size(); ++i) {
    const PoMessage &x = a.Messages[i], &y = b.Messages[i];
    if (x.HasContext != y.HasContext || x.Context != y.Context || x.Id != y.Id || x.Str != y.Str) return false;
  }
  return true;
}

void CheckRead(std::string_view input) {
  const PoFile po = ReadPo(input);
  const std::vector<std::string_view> lines = Lines(input);
  for (const PoFinding& f : po.Findings) {
    CheckInside(f.At, lines);
    FUZZ_CHECK(!f.Message.empty());
  }
  for (const PoMessage& m : po.Messages) {
    CheckInside(m.Start, lines);
    for (size_t i = 0; i < m.Str.size(); ++i) CheckInside(m.StrPlace(i), lines);
  }
  if (PoHasErrors(po)) return;

  std::string again = PoHeaderText(po.Header);
  for (const PoMessage& m : po.Messages) FUZZ_CHECK(AppendPoEntry(again, m, {m.Context, m.Id, "ref:1", PoPlatformFlags(m.Id)}));
  const PoFile back = ReadPo(again);
  FUZZ_CHECK(back.Findings.empty());
  FUZZ_CHECK(SameMessages(po, back));
  FUZZ_CHECK(back.Header.Language == po.Header.Language);
  FUZZ_CHECK(back.Header.Source == po.Header.Source);
}

void CheckWrite(const uint8_t* data, size_t size) {
  if (size == 0) return;
  size_t next = 0;
  auto byte = [&] { return static_cast<char>(data[next++ % size]); };
  auto text = [&](int most) {
    std::string s;
    for (int n = static_cast<uint8_t>(byte()) % (most + 1); n > 0; --n) s += byte();
    return s;
  };
  std::vector<PoItem> items;
  std::vector<std::string> names, sources;
  for (int item = 1; item <= 80; ++item) {
    PoItem it{item, text(35), text(80), item * 3 - 2, text(80), ""};
    // Now and then the board keeps the source, or changes a byte of it.
    const uint8_t how = static_cast<uint8_t>(byte());
    it.Prompt = how % 3 == 0 ? it.Source : how % 3 == 1 ? text(80) : it.Source + byte();
    if (it.Prompt.size() > 80) it.Prompt.resize(80);
    names.push_back(it.Name);
    sources.push_back(it.Source);
    items.push_back(it);
  }
  const bool templateOnly = data[0] & 1;
  std::string out, error;
  if (!WritePo({"de", PoDefaultsSource}, items, templateOnly, out, error)) {
    FUZZ_CHECK(!error.empty() && out.empty());
    return;
  }
  const PoFile po = ReadPo(out);
  FUZZ_CHECK(po.Findings.empty());
  FUZZ_CHECK(po.Messages.size() == items.size());
  std::vector<PoPrompt> prompts;
  std::vector<PoFinding> findings;
  FUZZ_CHECK(PoPrompts(po, names, {"the built-in defaults", "built-in default", "the header", sources}, false, prompts, findings));
  for (const PoFinding& f : findings) FUZZ_CHECK(!f.IsError);
  FUZZ_CHECK(prompts.size() == items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(prompts[i].Item == items[i].Item);
    FUZZ_CHECK(prompts[i].Source == items[i].Source);
    FUZZ_CHECK(prompts[i].Prompt == (templateOnly ? items[i].Source : items[i].Prompt));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input itself, not a copy, so that a read past its end is caught.
  CheckRead(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckWrite(data, size);
  return 0;
}
