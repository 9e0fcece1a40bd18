/*
 * Orders names case-insensitively over ASCII letters, then breaks ties between names that fold
 * equal by plain unsigned byte order, so "Abc" and "abc" still have a fixed order.
 */
#include "form/name_order.h"

#include <algorithm>

namespace tovrik::form {

namespace {
unsigned char folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Only ASCII A–Z fold; bytes of multibyte UTF-8 characters are 0x80 or more and compare
    // unchanged.
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}
}  // namespace

bool shown_before(std::string_view a, std::string_view b) {
    const bool foldedLess = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                         [](char x, char y) { return folded(x) < folded(y); });
    const bool foldedMore = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                         [](char x, char y) { return folded(x) < folded(y); });
    // Neither comparison holds only when both names fold equal; the byte order then puts upper
    // case first, since 'A' is 65 and 'a' is 97.
    if (foldedLess || foldedMore) return foldedLess;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

}  // namespace tovrik::form
