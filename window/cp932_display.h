#pragma once
// Column names stay CP932 bytes everywhere in the program; they are turned
// into Unicode only to be shown on screen.

#include <QString>
#include <string_view>

namespace tovrik {

// The text of CP932 bytes for display; a byte that does not decode shows as
// U+FFFD and decoding goes on with the next byte.
QString cp932_for_display(std::string_view bytes);

}  // namespace tovrik
