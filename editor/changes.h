// Moved under the board model, shared with the line mode.
#pragma once
#include "data/changes.h"
