/*
 * Decodes through decode_for_display into UTF-8, then makes the QString from those bytes.
 */
#include "window/cp932_display.h"

#include "extract/text_conversion.h"

namespace tovrik {

QString cp932_for_display(std::string_view bytes) {
    const std::string text = decode_for_display(bytes, Encoding::Cp932);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tovrik
