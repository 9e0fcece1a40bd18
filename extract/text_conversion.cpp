/*
 * Converts whole texts between CP932 and UTF-8 through the system: MultiByteToWideChar and
 * WideCharToMultiByte on Windows, iconv elsewhere. A character the target lacks makes the
 * conversion fail rather than be replaced. decode_for_display builds on this: it tries the whole
 * text first, then falls back to one character at a time, so only the bad characters become
 * U+FFFD. display_name and display_path apply it name by name and leave valid UTF-8 names as they
 * are.
 */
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
    // Empty text returns early because a zero length would give 0 from the sizing call below, and
    // that 0 reads as failure.
    if (from == to || text.empty()) return std::string(text);
    const int length = static_cast<int>(text.size());
    // The first call, with no buffer, only sizes the result. MB_ERR_INVALID_CHARS makes any
    // invalid source byte fail the call instead of becoming a default character.
    const int wideLength = MultiByteToWideChar(code_page(from), MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (wideLength <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(code_page(from), MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), wideLength);
    // Best-fit mappings would turn a missing character into a look-alike that
    // could match what the user did not ask for: a missing character fails.
    BOOL usedDefault = FALSE;
    const DWORD flags = to == Encoding::Utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    // For CP_UTF8 the used-default pointer must be null. There, WC_ERR_INVALID_CHARS makes a lone
    // surrogate fail instead.
    BOOL* defaultUsed = to == Encoding::Utf8 ? nullptr : &usedDefault;
    const int outLength = WideCharToMultiByte(code_page(to), flags, wide.data(), wideLength, nullptr, 0, nullptr, defaultUsed);
    if (outLength <= 0 || usedDefault) return std::nullopt;
    std::string out(static_cast<std::size_t>(outLength), '\0');
    WideCharToMultiByte(code_page(to), flags, wide.data(), wideLength, out.data(), outLength, nullptr, defaultUsed);
    if (usedDefault) return std::nullopt;
    return out;
}

#else

namespace {

// One iconv conversion, opened once per thread and direction: display text
// converts many small pieces.
class Converter {
public:
    Converter(Encoding from, Encoding to) : cd_(iconv_open(encoding_name(to), encoding_name(from))) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> convert(std::string_view text) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh start
        // The buffer holds four bytes per input byte plus slack. CP932 to UTF-8 gives at most
        // three bytes per byte, so one call does it all; should the buffer run out, inLeft stays
        // above 0 and the result is nullopt.
        std::string out(text.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        const std::size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
        // A character iconv had to replace counts as missing, like an invalid one.
        if (result == static_cast<std::size_t>(-1) || result > 0 || inLeft > 0) return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::optional<std::string> convert_text(std::string_view text, Encoding from, Encoding to) {
    if (from == to || text.empty()) return std::string(text);
    // Both converters open at a thread's first call and last as long as the thread. If iconv_open
    // failed, every call in that direction on that thread returns nullopt.
    thread_local Converter toUtf8(Encoding::Cp932, Encoding::Utf8), toCp932(Encoding::Utf8, Encoding::Cp932);
    Converter& converter = to == Encoding::Utf8 ? toUtf8 : toCp932;
    if (!converter.valid()) return std::nullopt;
    return converter.convert(text);
}

#endif

std::string decode_for_display(std::string_view bytes, Encoding encoding) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string shown;
    // UTF-8 needs no conversion: valid sequences are copied, and each byte that starts none
    // becomes one U+FFFD, so 'A' FF 'B' shows as A, U+FFFD, B.
    if (encoding == Encoding::Utf8) {
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t length = utf8::char_length(bytes, i);
            if (length == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80) shown += kReplacement;
            else shown += bytes.substr(i, length);
            i += length;
        }
        return shown;
    }
    // When the whole text converts, that is the answer. Only otherwise is it cut into characters,
    // and each one that fails on its own becomes one U+FFFD.
    if (std::optional<std::string> whole = convert_text(bytes, encoding, Encoding::Utf8)) return *whole;
    for (std::size_t i = 0; i < bytes.size();) {
        // Cutting at the encoding's character lengths means a two-byte character is converted or
        // replaced as one.
        const std::size_t length = char_length(encoding, bytes, i);
        std::optional<std::string> decoded = convert_text(bytes.substr(i, length), encoding, Encoding::Utf8);
        if (decoded) shown += *decoded;
        else shown += kReplacement;
        i += length;
    }
    return shown;
}

std::string display_name(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = utf8::char_length(name, i);
        // Any byte that starts no UTF-8 sequence makes the whole name read as CP932. A name whose
        // bytes are valid UTF-8 is shown as it is.
        if (length == 1 && static_cast<unsigned char>(name[i]) >= 0x80) return decode_for_display(name, Encoding::Cp932);
        i += length;
    }
    return std::string(name);
}

std::string display_path(std::string_view path, char separator) {
    std::string shown;
    std::size_t start = 0;
    for (;;) {
        // Each name between separators is judged on its own, so a CP932 folder name under UTF-8
        // ones still shows right. For example, "/a/" gives the pieces "", "a" and "", each
        // followed by its separator put back.
        const std::size_t end = path.find(separator, start);
        shown += display_name(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return shown;
        shown += separator;
        start = end + 1;
    }
}

}  // namespace tovrik
