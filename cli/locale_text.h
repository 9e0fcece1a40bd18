#pragma once
// Status texts are UTF-8; the terminal may expect another encoding.

#include <string>

namespace tovrik::cli {

// Converts UTF-8 text to the encoding of the current locale (LC_CTYPE). Text
// that cannot be converted, and every text when the locale is plain ASCII, is
// left as UTF-8 rather than turned into question marks.
std::string to_locale(const std::string& utf8);

}  // namespace tovrik::cli
