// A board directory for the command tests: the two files written from tables, read back
// whole, and the names in the directory.
#pragma once
#include <functional>
#include <string>

#include "cli/boardfiles.h"
#include "tests/cli/run_support.h"
#include "tests/e2e/hardening_support.h"

// A definitions file of count items, CR LF line ends; item k is "Item k", "Help k" and type(k).
inline std::string DefsText(int count, const std::function<std::string(int)>& type = nullptr) {
  std::string text;
  for (int k = 1; k <= count; ++k)
    text += "Item " + std::to_string(k) + "\r\nHelp " + std::to_string(k) + "\r\n" + (type ? type(k) : "sstr") + "\r\n";
  return text;
}

// STRINGS.DAT as the editor creates it: the defaults, zero bytes behind each text.
inline std::string DefaultStrings() {
  return StringsFile([](int k) { return DefaultSlotText(k); }, '\0');
}

// A scratch board: the shipped VLM-STR.DAT and, unless told otherwise, the default STRINGS.DAT.
struct Board : Scratch {
  explicit Board(bool withStrings = true) {
    WriteBytes(*this / "VLM-STR.DAT", ReadBytes(std::string(VLM_SAMPLES_DIR) + "/VLM-STR.DAT"));
    if (withStrings) WriteBytes(*this / "STRINGS.DAT", DefaultStrings());
  }
  std::string Strings() const { return ReadBytes(*this / "STRINGS.DAT"); }
  void SetStrings(const std::string& bytes) const { WriteBytes(*this / "STRINGS.DAT", bytes); }
  // Runs vlmstr -C on this board from another directory.
  RunResult Run(std::vector<std::string> args, const std::vector<std::string>& env = {}) const {
    args.insert(args.begin(), {"-C", Path});
    return Vlmstr(args, "/", env);
  }
};

// The slot bytes of a STRINGS.DAT image: length byte then 80 characters.
inline std::string SlotBytes(const std::string& file, int slot) { return file.substr(6 + 81 * slot, 81); }

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
