// resolve's full-screen form: the conflicting items of a STRINGS.DAT that git left
// conflicted, each with its base, ours and theirs in their colours, as F4 lists changes;
// a key takes one side.
#pragma once
#include <string_view>
#include <vector>

#include "data/merge.h"

// Shows the list until F10 (every conflict has a side: true) or Esc (false: nothing is
// to be written); the sides taken are in conflicts. The caller has taken the terminal.
// path is the file as the list's title names it.
bool ConflictScreen(std::string_view path, std::vector<ItemConflict>& conflicts);
