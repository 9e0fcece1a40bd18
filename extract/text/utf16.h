#pragma once
// UTF-8 and UTF-16, for the Windows calls: paths are UTF-8 inside the
// program and UTF-16 in every call to Windows. A name Windows gives may hold
// a lone surrogate; it is kept as the three bytes UTF-8 would give it, so
// that every name read from Windows comes back to Windows unchanged.

#include <string>
#include <string_view>

namespace tovrik {

// Bytes that are not UTF-8 become U+FFFD, one for each byte.
std::u16string utf16_of(std::string_view utf8);
std::string utf8_of(std::u16string_view utf16);

// Appends code point c as UTF-8.
void append_utf8(std::string& out, char32_t c);

#ifdef _WIN32
// The same for the W functions of Windows, whose wchar_t is 16 bits.
inline std::wstring wide_of(std::string_view utf8) {
    const std::u16string text = utf16_of(utf8);
    return std::wstring(text.begin(), text.end());
}
inline std::string utf8_of(std::wstring_view text) {
    return utf8_of(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}
#endif

}  // namespace tovrik
