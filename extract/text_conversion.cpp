#include "extract/text_conversion.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace tovrik {

#ifdef _WIN32

namespace {

unsigned code_page(Encoding encoding) { return encoding == Encoding::Utf8 ? CP_UTF8 : 932; }

}  // namespace

std::optional<std::string> convert_text(std::string_view text, Encoding from, Encoding to) {
    if (from == to || text.empty()) return std::string(text);
    const int length = static_cast<int>(text.size());
    const int wideLength = MultiByteToWideChar(code_page(from), MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (wideLength <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(code_page(from), MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), wideLength);
    // Best-fit mappings would turn a missing character into a look-alike that
    // could match what the user did not ask for: a missing character fails.
    BOOL usedDefault = FALSE;
    const DWORD flags = to == Encoding::Utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL* defaultUsed = to == Encoding::Utf8 ? nullptr : &usedDefault;
    const int outLength = WideCharToMultiByte(code_page(to), flags, wide.data(), wideLength, nullptr, 0, nullptr, defaultUsed);
    if (outLength <= 0 || usedDefault) return std::nullopt;
    std::string out(static_cast<std::size_t>(outLength), '\0');
    WideCharToMultiByte(code_page(to), flags, wide.data(), wideLength, out.data(), outLength, nullptr, defaultUsed);
    if (usedDefault) return std::nullopt;
    return out;
}

#else

std::optional<std::string> convert_text(std::string_view text, Encoding from, Encoding to) {
    if (from == to || text.empty()) return std::string(text);
    iconv_t cd = iconv_open(encoding_name(to), encoding_name(from));
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A character iconv had to replace counts as missing, like an invalid one.
    if (result == static_cast<std::size_t>(-1) || result > 0 || inLeft > 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

#endif

}  // namespace tovrik
