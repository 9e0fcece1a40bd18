#pragma once
// Names shown on a terminal are the file system's, and anyone may choose them.

#include <string>
#include <string_view>

namespace tovrik::cli {

// UTF-8 text with its control characters spelt out: C0 and DEL as \xHH, C1 as
// \u00HH, the bidirectional controls (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069) as \uHHHH (upper-case hex), so that a file name
// cannot send the terminal an escape sequence, ring its bell or reorder what
// is shown around it. Everything else stays as it is.
std::string show_controls(std::string_view utf8);

}  // namespace tovrik::cli
