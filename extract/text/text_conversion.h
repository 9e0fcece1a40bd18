#pragma once
// Converts text between CP932 and UTF-8, for the few places that must: the
// conditions of a list file whose encoding differs from the CSV's, and text
// shown to the user. The data itself is never converted.

#include <optional>
#include <string>
#include <string_view>

#include "extract/text/text_encoding.h"

namespace tovrik {

// The text in the other encoding; nullopt when it holds a character the target
// lacks (𠮷 or 한 in CP932) or bytes that are not valid in the source.
std::optional<std::string> convert_text(std::string_view text, Encoding from, Encoding to);

// Text to show: the bytes decoded from the given encoding into UTF-8, a byte
// that is no character shown as U+FFFD, decoding going on after it.
std::string decode_for_display(std::string_view bytes, Encoding encoding);

// A file or folder name to show: names in the file system are bytes, mostly
// UTF-8, but those from Windows (archives, shares, USB sticks) are often
// CP932. A name that is valid UTF-8 is shown as it is, any other as CP932.
std::string display_name(std::string_view name);

// A path to show: each of its names decoded by itself, so a CP932 folder below
// UTF-8 ones shows right, and so does a UTF-8 one below it.
std::string display_path(std::string_view path, char separator = '/');

}  // namespace tovrik
