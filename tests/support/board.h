// A board for one test: a fresh directory under /tmp for VLM-STR.DAT and STRINGS.DAT,
// open to every user (0755), so that a program run as another user reaches it; removed
// with everything in it at the end. What it holds at the start is told by BoardFiles.
#pragma once
#include <optional>
#include <string>

#include "tests/support/files.h"
#include "tests/support/scratch.h"
#include "tests/support/strings_dat.h"

// The shipped sample of VLM-STR.DAT.
inline std::string SampleDefinitions() { return ReadFile(std::string(VLM_SAMPLES_DIR) + "/VLM-STR.DAT"); }

struct BoardFiles {
  std::optional<std::string> Definitions = {};  // VLM-STR.DAT's text; none: no file
  std::optional<std::string> Strings = {};      // STRINGS.DAT's bytes; none: no file
};

struct BoardDir : ScratchDir {
  explicit BoardDir(const BoardFiles& files = {}, const std::string& prefix = "vlmstr-board")
      : ScratchDir(prefix, 0755) {
    if (files.Definitions) SetDefinitions(*files.Definitions);
    if (files.Strings) SetStrings(*files.Strings);
  }
  void SetDefinitions(const std::string& text) const { WriteFile(*this / "VLM-STR.DAT", text); }
  void SetStrings(const std::string& bytes) const { WriteFile(*this / "STRINGS.DAT", bytes); }
  std::string Strings() const { return ReadFile(*this / "STRINGS.DAT"); }  // as it is now
};
