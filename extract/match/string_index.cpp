#include "extract/match/string_index.h"

#include <functional>

namespace tovrik {

StringIndex::StringIndex(std::size_t expected) {
    starts_.reserve(expected + 1);
    make_room(expected);
}

std::uint32_t StringIndex::hash_of(std::string_view text) {
    const std::size_t hash = std::hash<std::string_view>()(text);
    return static_cast<std::uint32_t>(hash ^ (static_cast<std::uint64_t>(hash) >> 32));
}

void StringIndex::make_room(std::size_t strings) {
    std::size_t size = 16;
    while (size < 2 * strings) size *= 2;
    if (size <= slots_.size()) return;
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.number == kFree) continue;
        std::size_t s = slot.hash & (slots_.size() - 1);
        while (slots_[s].number != kFree) s = (s + 1) & (slots_.size() - 1);
        slots_[s] = slot;
    }
}

std::pair<std::uint32_t, bool> StringIndex::insert(std::string_view text) {
    const std::uint32_t hash = hash_of(text);
    std::size_t s = hash & (slots_.size() - 1);
    for (; slots_[s].number != kFree; s = (s + 1) & (slots_.size() - 1))
        if (slots_[s].hash == hash && (*this)[slots_[s].number] == text) return {slots_[s].number, false};
    const auto number = static_cast<std::uint32_t>(size());
    slots_[s] = {hash, number};
    bytes_ += text;
    starts_.push_back(bytes_.size());
    make_room(size());
    return {number, true};
}

}  // namespace tovrik
