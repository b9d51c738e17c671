// How many columns of a prompt the editor's preview shows; the codes check of the
// commands measures against the same width.
#pragma once

// At most this many columns of a prompt are shown, and ">" when there is more.
constexpr int PreviewColumns = 47;
