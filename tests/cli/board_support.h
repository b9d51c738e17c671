// A board directory for the command tests: the two files written from tables, read back
// whole, and the names in the directory.
#pragma once
#include <functional>
#include <string>

#include "text/boardfiles.h"
#include "data/changes.h"
#include "tests/pty/run.h"
#include "tests/support/board.h"

// A definitions file of count items, CR LF line ends; item k is "Item k", "Help k" and type(k).
inline std::string DefsText(int count, const std::function<std::string(int)>& type = nullptr) {
  std::string text;
  for (int k = 1; k <= count; ++k)
    text += "Item " + std::to_string(k) + "\r\nHelp " + std::to_string(k) + "\r\n" + (type ? type(k) : "sstr") + "\r\n";
  return text;
}

// STRINGS.DAT as the editor creates it: the defaults, zero bytes behind each text.
inline std::string DefaultStrings() {
  return StringsBytesOf([](int k) { return std::string(DefaultSlotText(k)); }, '\0');
}

// A scratch board: the shipped VLM-STR.DAT and, unless told otherwise, the default STRINGS.DAT.
struct Board : BoardDir {
  explicit Board(bool withStrings = true)
      : BoardDir({.Definitions = SampleDefinitions(),
                  .Strings = withStrings ? std::optional(DefaultStrings()) : std::nullopt},
                 "vlmstr-cli") {}
  // Runs vlmstr -C on this board from another directory.
  RunResult Run(std::vector<std::string> args, const std::vector<std::string>& env = {}) const {
    args.insert(args.begin(), {"-C", Path});
    return RunProgram(VLMSTR_PATH, args, {.Cwd = "/", .Env = env});
  }
  // The same as another user (root may).
  RunResult RunAs(int user, std::vector<std::string> args) const {
    args.insert(args.begin(), {"-C", Path});
    return RunProgram(VLMSTR_PATH, args, {.Cwd = "/", .User = user});
  }
};

// The slot bytes of a STRINGS.DAT image: length byte then 80 characters.
inline std::string SlotBytes(const std::string& file, int slot) { return file.substr(SlotOffset(slot), 81); }

// The file with slot's length byte and text set; the bytes behind the text kept.
inline std::string WithSlot(std::string file, int slot, const std::string& text) {
  file.replace(SlotOffset(slot), 1 + text.size(), static_cast<char>(text.size()) + text);
  return file;
}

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
