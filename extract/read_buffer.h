#pragma once
// Room for bytes read from a file, grown without filling it first: a block
// read into it costs the read alone, and room taken for a long line costs
// memory only as far as the line is read into it.

#include <cstddef>
#include <cstring>
#include <memory>

namespace tovrik {

class ReadBuffer {
public:
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t capacity() const { return capacity_; }

    // Room for at least n bytes, the first `kept` of them as they were.
    void reserve(std::size_t n, std::size_t kept) {
        if (n <= capacity_) return;
        auto larger = std::make_unique_for_overwrite<char[]>(n);  // not zero-filled: the reads fill it
        if (kept > 0) std::memcpy(larger.get(), bytes_.get(), kept);
        bytes_ = std::move(larger);
        capacity_ = n;
    }

    // Gives the room back to the system.
    void release() {
        bytes_.reset();
        capacity_ = 0;
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
};

}  // namespace tovrik
