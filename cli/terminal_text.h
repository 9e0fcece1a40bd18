#pragma once
// Names shown on a terminal are the file system's, and anyone may choose them.

#include <string>
#include <string_view>

namespace tovrik::cli {

// UTF-8 text with its control characters spelt out: C0 and DEL as \xHH, C1 as
// \u00HH (upper-case hex), so that a file name cannot send the terminal an
// escape sequence or ring its bell. Everything else stays as it is.
std::string show_controls(std::string_view utf8);

}  // namespace tovrik::cli
