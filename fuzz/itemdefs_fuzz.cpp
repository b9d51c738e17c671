// The definitions reader on any bytes, checked against a plain model of the
// format: lines end at CR (a LF after it belongs to it), character 26 or the
// end ends the file, three lines an item. Oracles: it stops with a report
// (ExitDefinitions) exactly where the model finds a bad type, otherwise it counts
// the model's items and keeps their texts within the capacities; binding
// reports any count but 80.
#include <string>
#include <vector>

#include "editor/itemdefs_screen.h"
#include "base/halt.h"
#include "fuzz/data_fuzz_support.h"
#include "fuzz/fuzz_check.h"

namespace {

struct ModelItem {
  std::string Name, Help, Type;
};

bool ModelTypeValid(const std::string& line) {
  static const char* const words[] = {"INT",  "SSTR", "MSTR",   "LSTR",     "BOO",  "CHAR",
                                      "BAUD", "PATH", "TIME",   "ATTRIB",   "USERTIME", "WORD"};
  std::string kw = line.substr(0, line.find(' '));
  for (auto& c : kw)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  for (const char* w : words)
    if (kw == w) return true;
  return false;
}

// Items up to and including the first with a bad type.
std::vector<ModelItem> Model(const std::string& file) {
  size_t end = file.find('\x1A');
  std::string text = file.substr(0, end);
  size_t pos = 0;
  auto line = [&](size_t cap) {
    std::string l;
    while (pos < text.size() && text[pos] != '\r') {
      if (l.size() < cap) l.push_back(text[pos]);
      ++pos;
    }
    if (pos < text.size()) {
      ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return l;
  };
  std::vector<ModelItem> items;
  while (pos < text.size()) {
    ModelItem it;
    it.Name = line(35);
    it.Help = line(80);
    it.Type = line(35);
    items.push_back(it);
    if (!ModelTypeValid(it.Type)) break;
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InScratchDir here;
  FreshScreen();
  AllocStringsRecord();
  PutFile("VLM-STR.DAT", data, size);
  const std::vector<ModelItem> model = Model(std::string(reinterpret_cast<const char*>(data), size));
  const bool badType = !model.empty() && !ModelTypeValid(model.back().Type);

  int code = -1;
  try {
    ReadItemDefs();
  } catch (const FuzzHalt& h) {
    code = h.Code;
  }
  FUZZ_CHECK(code == (badType ? ExitDefinitions : -1));
  FUZZ_CHECK(ItemCount == int32_t(model.size()));
  for (int32_t k = 1; k <= std::min<int32_t>(ItemCount, MaxItems); ++k) {
    const ItemDef& d = ItemTable[k];
    FUZZ_CHECK(d.Name.Length() <= 35 && d.Help.Length() <= 80);
    if (code == -1 || k < ItemCount) {
      FUZZ_CHECK(d.Name.View() == model[k - 1].Name);
      FUZZ_CHECK(d.Help.View() == model[k - 1].Help);
      FUZZ_CHECK(static_cast<int>(d.Type) < ItemTypeCount);
      if (d.Type != ItemType::Int) FUZZ_CHECK(d.Min == 0 && d.Max == 0);
    }
  }
  if (code != -1) return 0;
  try {
    BindItemsToSlots();
  } catch (const FuzzHalt& h) {
    code = h.Code;
  }
  FUZZ_CHECK(code == (ItemCount == 80 ? -1 : ExitDefinitions));
  for (int k = 1; k <= 80; ++k)
    FUZZ_CHECK(ItemTable[k].Target >= &Strings->Prompts[0] && ItemTable[k].Target <= &Strings->Prompts[79]);
  return 0;
}
