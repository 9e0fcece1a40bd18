#include "window/cp932_display.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace tovrik {

namespace {

constexpr char32_t Replacement_Mark = U'\uFFFD';

// Owns one iconv conversion from CP932 to UTF-32 in this machine's byte order.
class Cp932Converter {
public:
    Cp932Converter() : cd_(iconv_open(Utf32_Name, "CP932")) {}
    ~Cp932Converter() {
        if (valid()) iconv_close(cd_);
    }
    Cp932Converter(const Cp932Converter&) = delete;
    Cp932Converter& operator=(const Cp932Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false when it stopped at a byte it cannot decode.
    bool convert(const char*& in, size_t& inLeft, std::u32string& out) {
        char32_t buffer[256];
        while (inLeft > 0) {
            char* inPtr = const_cast<char*>(in);
            char* outPtr = reinterpret_cast<char*>(buffer);
            size_t outLeft = sizeof buffer;
            const size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            in = inPtr;
            out.append(buffer, (sizeof buffer - outLeft) / sizeof(char32_t));
            if (result == static_cast<size_t>(-1) && errno != E2BIG) {
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // start afresh after the bad byte
                return false;
            }
        }
        return true;
    }

private:
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    static constexpr const char* Utf32_Name = "UTF-32LE";
#else
    static constexpr const char* Utf32_Name = "UTF-32BE";
#endif
    iconv_t cd_;
};

}  // namespace

QString cp932_for_display(std::string_view bytes) {
    Cp932Converter converter;
    std::u32string text;
    if (!converter.valid()) {
        // No CP932 converter at all: show ASCII as it is and mark every other byte.
        for (const char byte : bytes) {
            const auto value = static_cast<unsigned char>(byte);
            text.push_back(value < 0x80 ? char32_t{value} : Replacement_Mark);
        }
        return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
    }
    const char* in = bytes.data();
    size_t inLeft = bytes.size();
    while (!converter.convert(in, inLeft, text)) {
        text.push_back(Replacement_Mark);
        ++in;
        --inLeft;
    }
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tovrik
