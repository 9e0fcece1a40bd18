#pragma once
// Numbers distinct strings from 0, in the order they are first added. The
// strings are kept side by side in one buffer and found again through an
// open-addressed table of their numbers and hashes: a list of 100,000
// conditions costs no allocation for each.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrik {

class StringIndex {
public:
    // expected: about how many strings will be added (room is made for them).
    explicit StringIndex(std::size_t expected = 0);

    // The number of text, and whether text was added now (its number is then size() - 1).
    std::pair<std::uint32_t, bool> insert(std::string_view text);
    // insert of each text, one after another: text t is bytes[starts[t]] to
    // bytes[starts[t + 1]]. The table is looked at some texts ahead of the
    // one added: a long list's table is larger than the processor's caches.
    std::vector<std::pair<std::uint32_t, bool>> insert_all(std::string_view bytes, const std::vector<std::size_t>& starts);
    std::size_t size() const { return starts_.size() - 1; }
    std::string_view operator[](std::uint32_t number) const {
        return std::string_view(bytes_).substr(starts_[number], starts_[number + 1] - starts_[number]);
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t number = kFree;
    };
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    static std::uint32_t hash_of(std::string_view text);
    std::pair<std::uint32_t, bool> insert(std::string_view text, std::uint32_t hash);
    void make_room(std::size_t strings);

    std::string bytes_;
    std::vector<std::size_t> starts_{0};  // string n is bytes_[starts_[n]] to bytes_[starts_[n + 1]]
    std::vector<Slot> slots_;             // at most half full
};

}  // namespace tovrik
