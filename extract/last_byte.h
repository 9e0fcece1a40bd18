#pragma once
// The last occurrence of a byte in a range: memrchr where the C library has
// it (glibc), a backward loop elsewhere (Windows). Searches for a line end
// from a block's end mostly stop after a few bytes.

#include <cstddef>
#include <cstring>

namespace tovrik {

inline const char* find_last_byte(const char* from, const char* to, char c) {
#ifdef __GLIBC__
    return static_cast<const char*>(memrchr(from, c, static_cast<std::size_t>(to - from)));
#else
    for (const char* p = to; p != from;)
        if (*--p == c) return p;
    return nullptr;
#endif
}

}  // namespace tovrik
