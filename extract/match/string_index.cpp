/*
 * Keeps distinct strings in one byte buffer with their start offsets, and finds them through a
 * slot table of hashes and numbers probed linearly from the hash's low bits. A new string takes
 * the next number, and the table grows so it stays at most half full. insert_all hashes a batch
 * first and makes room once, so slots stay put while later ones are prefetched.
 */
#include "extract/match/string_index.h"

#include <functional>

namespace tovrik {

StringIndex::StringIndex(std::size_t expected) {
    starts_.reserve(expected + 1);
    make_room(expected);
}

// Folds the upper 32 bits into the lower so that both halves of a 64-bit hash reach the probe
// index; where size_t has 32 bits the shift gives 0.
std::uint32_t StringIndex::hash_of(std::string_view text) {
    const std::size_t hash = std::hash<std::string_view>()(text);
    return static_cast<std::uint32_t>(hash ^ (static_cast<std::uint64_t>(hash) >> 32));
}

void StringIndex::make_room(std::size_t strings) {
    // The size is the smallest power of two that is at least 16 and twice strings (20 strings: 64
    // slots), so a mask gives the index and a probe always ends on a free slot; the table never
    // shrinks.
    std::size_t size = 16;
    while (size < 2 * strings) size *= 2;
    if (size <= slots_.size()) return;
    std::vector<Slot> old(size);
    old.swap(slots_);
    // Moved slots keep their hash and number, so no string is hashed or compared again.
    for (const Slot& slot : old) {
        if (slot.number == kFree) continue;
        std::size_t s = slot.hash & (slots_.size() - 1);
        while (slots_[s].number != kFree) s = (s + 1) & (slots_.size() - 1);
        slots_[s] = slot;
    }
}

std::pair<std::uint32_t, bool> StringIndex::insert(std::string_view text) { return insert(text, hash_of(text)); }

std::vector<std::pair<std::uint32_t, bool>> StringIndex::insert_all(std::string_view bytes,
                                                                    const std::vector<std::size_t>& starts) {
    const std::size_t count = starts.empty() ? 0 : starts.size() - 1;
    auto text = [&](std::size_t t) { return bytes.substr(starts[t], starts[t + 1] - starts[t]); };
    std::vector<std::uint32_t> hashes(count);
    for (std::size_t t = 0; t < count; ++t) hashes[t] = hash_of(text(t));
    make_room(size() + count);  // no growth below, which would move the slots fetched
    bytes_.reserve(bytes_.size() + bytes.size());
    std::vector<std::pair<std::uint32_t, bool>> numbers(count);
    constexpr std::size_t kAhead = 8;
    for (std::size_t t = 0; t < count; ++t) {
        if (t + kAhead < count) __builtin_prefetch(&slots_[hashes[t + kAhead] & (slots_.size() - 1)]);
        numbers[t] = insert(text(t), hashes[t]);
    }
    return numbers;
}

std::pair<std::uint32_t, bool> StringIndex::insert(std::string_view text, std::uint32_t hash) {
    std::size_t s = hash & (slots_.size() - 1);
    for (; slots_[s].number != kFree; s = (s + 1) & (slots_.size() - 1))
        if (slots_[s].hash == hash && (*this)[slots_[s].number] == text) return {slots_[s].number, false};
    const auto number = static_cast<std::uint32_t>(size());
    slots_[s] = {hash, number};
    bytes_ += text;
    starts_.push_back(bytes_.size());
    // Grows after the append, so the next insert still has a free slot to end its probe.
    make_room(size());
    return {number, true};
}

}  // namespace tovrik
