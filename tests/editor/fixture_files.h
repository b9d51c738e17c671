// The two data files for the editor's tests: a definitions file built from a table of
// items; the board directory, the file helpers and STRINGS.DAT bytes come from the
// test-support kit (tests/support), included here.
#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/board.h"

namespace editortest {

// The committed fixtures next to this header.
inline std::string FixtureDir() { return std::filesystem::path(__FILE__).parent_path() / "fixtures"; }

struct ItemLines {
  std::string Name, Help, TypeLine;
};

// A definitions file of count items: "Item k", "Help for item k", "lstr", with the
// given items replaced. Lines end with CR LF.
inline std::string DefinitionsText(const std::map<int, ItemLines>& replaced = {}, int count = 80) {
  std::string s;
  for (int k = 1; k <= count; ++k) {
    ItemLines item{"Item " + std::to_string(k), "Help for item " + std::to_string(k), "lstr"};
    if (auto it = replaced.find(k); it != replaced.end()) item = it->second;
    s += item.Name + "\r\n" + item.Help + "\r\n" + item.TypeLine + "\r\n";
  }
  return s;
}

}  // namespace editortest
