/*
 * Converts UTF-8 words to CP932 through the shared text conversion. A word with no CP932 form
 * stops generation with that word in the message.
 */
#include "bench/cp932_encoder.h"

#include <optional>
#include <stdexcept>

#include "extract/text/text_conversion.h"

namespace tovrik::bench {

Cp932Encoder::Cp932Encoder() = default;

Cp932Encoder::~Cp932Encoder() = default;

std::string Cp932Encoder::encode(std::string_view utf8) {
    std::optional<std::string> cp932 = convert_text(utf8, Encoding::Utf8, Encoding::Cp932);
    if (!cp932) throw std::runtime_error("no CP932 form for \"" + std::string(utf8) + "\"");
    return *cp932;
}

}  // namespace tovrik::bench
