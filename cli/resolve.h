// resolve's full-screen form is the editor's: the program's entry hands it over here, so
// that the command line includes nothing of the editor.
#pragma once
#include <string_view>
#include <vector>

#include "data/merge.h"

// Shows the conflicts on the full screen and lets a side be taken for each; true when
// every one has a side and they are to be written. Null: there is no full-screen form.
extern bool (*ResolveOnScreen)(std::string_view path, std::vector<ItemConflict>& conflicts);
