// The reference prompts the editor compares with: the built-in defaults, or those of the
// file given with --reference. F2 shows and restores a prompt from here, F4 compares with it.
#pragma once
#include <string>
#include <string_view>

#include "data/strings_file.h"

// The reference, set once at start-up.
struct ReferenceState {
  bool Given = false;                  // --reference was given
  std::string Name;                    // the file it came from, as given
  std::string Texts[PromptCount];      // by slot, code page 437; empty where Has is false
  bool Has[PromptCount] = {};          // the file has that slot's prompt (a text export may list a few)
};

// Takes the prompts of a reference file (by slot; slots without one keep the default).
void SetReference(const ReferenceState& reference);
// Whether --reference was given.
bool ReferenceGiven();
// The reference's prompt of slot k: the file's where it has one, else the built-in default.
std::string_view ReferenceSlotText(int slot);
