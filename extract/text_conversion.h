#pragma once
// Converts text between CP932 and UTF-8, for the few places that must: the
// conditions of a list file whose encoding differs from the CSV's, and text
// shown to the user. The data itself is never converted.

#include <optional>
#include <string>
#include <string_view>

#include "extract/text_encoding.h"

namespace tovrik {

// The text in the other encoding; nullopt when it holds a character the target
// lacks (𠮷 or 한 in CP932) or bytes that are not valid in the source.
std::optional<std::string> convert_text(std::string_view text, Encoding from, Encoding to);

}  // namespace tovrik
