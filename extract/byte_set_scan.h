#pragma once
// Finds the bytes of a block that belong to a small set: one byte with
// memchr, any set with nibble tables and SIMD shuffles where the processor has
// them (SSSE3 or AVX2), byte by byte otherwise.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tovrik {

class ByteSet {
public:
    ByteSet() = default;
    void add(unsigned char b);
    bool contains(unsigned char b) const { return member_[b]; }
    bool empty() const { return count_ == 0; }

    // Calls f(position) for every byte of text in the set, in rising order;
    // f returns where to go on looking (position + 1, or further on to skip).
    template <class F>
    void for_each_in(std::string_view text, F&& f) const;

private:
    // Positions of set bytes among the 64 bytes at p: bit i for p[i]. May
    // report bytes outside the set too; callers check contains().
    std::uint64_t candidates64(const unsigned char* p) const;

    std::array<bool, 256> member_{};
    int count_ = 0;
    // Nibble tables: a byte b may be a member when lowNibble_[b & 15] & highNibble_[b >> 4].
    alignas(32) std::array<std::uint8_t, 32> lowNibble_{};
    alignas(32) std::array<std::uint8_t, 32> highNibble_{};
};

template <class F>
void ByteSet::for_each_in(std::string_view text, F&& f) const {
    if (count_ == 0) return;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i + 64 <= size) {
        std::uint64_t bits = candidates64(data + i);
        std::size_t resume = i + 64;
        while (bits) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(bits));
            bits &= bits - 1;
            if (!member_[data[at]]) continue;
            const std::size_t from = f(at);
            if (from > at + 1) {  // skip: drop the bits below `from`, or leave this chunk
                if (from >= i + 64) {
                    resume = from;
                    break;
                }
                bits &= ~std::uint64_t{0} << (from - i);
            }
        }
        i = resume;
    }
    while (i < size) {
        if (member_[data[i]]) i = f(i);
        else ++i;
    }
}

}  // namespace tovrik
