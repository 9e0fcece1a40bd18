#pragma once
// Finds every occurrence of a set of literals (byte strings of any content,
// NUL bytes included) in a block. Each literal is anchored on a pair of its
// bytes, given by an AnchorPlan (literal_anchoring.h chooses it from a sample
// of the data); the block is scanned for anchor pairs (SIMD nibble tables on
// both bytes, then a bit table of the pairs), and each anchor found is checked
// against the literals anchored on it through a hash of their first bytes,
// then compared whole. The finder never changes once built.
//
// Occurrences are reported in rising order of their anchor's position, which
// is not the order of their starts: an occurrence never starts after its anchor
// and never starts more than the literal's length before it.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "extract/match/pair_set_scan.h"

namespace tovrik {

// How a finder is built: where each literal is anchored, and how often each
// pair of bytes is expected in the data.
struct AnchorPlan {
    // offsets[l]: the anchor pair of literal l starts at this byte of it (its
    // only byte for a literal of one byte).
    std::vector<std::uint32_t> offsets;
    // pairCounts[first << 8 | second]: expected count in data like the sample,
    // to share the pairs out among the SIMD buckets; empty: no sample.
    std::vector<double> pairCounts;
};

class LiteralFinder {
public:
    // literals must not be empty strings; plan.offsets has one offset each.
    LiteralFinder(const std::vector<std::string>& literals, const AnchorPlan& plan);

    // Calls report(literal index, start) for every occurrence in text. report
    // may return where to go on looking: 0 for on, or a position past the
    // occurrence's anchor before which occurrences are of no more interest.
    template <class Report>
    void find_all(std::string_view text, Report&& report) const;

    // Roughly the work of find_all on text, in bit tests: how plans are compared.
    double work_on(std::string_view text) const;

private:
    // Literals anchored on one pair at one offset and of one width (their
    // first min(length, 8) bytes from their start are the key).
    struct Probe {
        std::uint32_t offset = 0;  // of the anchor in the literal
        std::uint32_t width = 0;   // bytes of the key, 1 to 8; 0 ends a list of probes
        std::uint64_t mask = 0;
        std::uint32_t id = 0;      // numbers the probes, for the hash
        int second = 0;            // the anchor pair's second byte, or kAnyByte
        // A probe of one literal (the usual case) compares its key with that
        // literal's at once, without the hash: only is the literal, or kEnd.
        std::uint32_t only = 0;
        std::uint64_t onlyKey = 0;
    };
    static constexpr int kAnyByte = -1;
    struct Slot {
        std::uint64_t key;
        std::uint32_t probe;  // kEmpty: free
        std::uint32_t first;  // first literal of the chain
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr std::uint32_t kEnd = 0xFFFFFFFFu;

    static std::uint64_t hash(std::uint64_t key, std::uint32_t probe) {
        return (key ^ (std::uint64_t{probe} * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
    }
    // The first `width` bytes at p as a key (with the probe's mask applied);
    // bytes are kept in memory order, so the key is the same on any machine.
    static std::uint64_t load_key(const unsigned char* p, std::size_t available, std::uint32_t width) {
        std::uint64_t key = 0;
        std::memcpy(&key, p, available >= 8 ? 8 : width);
        return key;
    }
    const Slot* lookup(std::uint64_t key, std::uint32_t probe) const;
    // Builds the tables for literal l anchored at offsets[l].
    void anchor_at(const std::vector<std::uint32_t>& offsets);

    std::vector<std::string> literals_;
    // Bytes 8 to 15 of each literal of 9 to 16 bytes, masked; mask 0 for others.
    struct Tail {
        std::uint64_t bytes, mask;
    };
    std::vector<Tail> tails_;
    std::vector<std::uint32_t> next_;  // the chain of literals that share a slot
    PairSet anchors_;  // the anchor pairs
    std::vector<Probe> probes_;
    // The probes to try where an anchor pair starts, found at once from the
    // pair (or from the last byte alone, at the end of the text): they begin
    // at groupedProbes_[pairProbes_[pair]] and end at a probe of width 0.
    std::vector<std::uint32_t> pairProbes_;
    std::array<std::uint32_t, 256> aloneProbes_{};
    std::vector<Probe> groupedProbes_;
    const Probe* probes_at(const unsigned char* data, std::size_t size, std::size_t at) const {
        return groupedProbes_.data() +
               (at + 1 < size ? pairProbes_[unsigned{data[at]} << 8 | data[at + 1]] : aloneProbes_[data[at]]);
    }
    std::vector<Slot> slots_;
    std::size_t slotMask_ = 0;
    int slotShift_ = 64;
    // The slot a key is looked for first: the hash's top bits, as many as
    // index the table (so below its size on 32-bit systems too).
    std::size_t first_slot(std::uint64_t key, std::uint32_t probe) const {
        return static_cast<std::size_t>(hash(key, probe) >> slotShift_);
    }
};

template <class Report>
void LiteralFinder::find_all(std::string_view text, Report&& report) const {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    anchors_.for_each_in(text, [&](std::size_t at) __attribute__((always_inline)) {
        for (const Probe* p = probes_at(data, size, at); p->width != 0; ++p) {
            const Probe& probe = *p;
            if (at < probe.offset) continue;  // would start before the text
            const std::size_t start = at - probe.offset;
            if (size - start < probe.width) continue;
            const std::uint64_t key = load_key(data + start, size - start, probe.width) & probe.mask;
            std::uint32_t first = kEnd;
            if (probe.only != kEnd) {
                if (key != probe.onlyKey) continue;
                first = probe.only;
            } else {
                const Slot* slot = lookup(key, probe.id);
                if (!slot) continue;
                first = slot->first;
            }
            for (std::uint32_t l = first; l != kEnd; l = next_[l]) {
                const std::string& literal = literals_[l];
                if (literal.size() > size - start) continue;
                if (literal.size() > probe.width) {
                    // The rest of a literal of up to 16 bytes is one more compare of 8 bytes.
                    const Tail& tail = tails_[l];
                    if (tail.mask != 0 && size - start >= 16) {
                        std::uint64_t rest = 0;
                        std::memcpy(&rest, data + start + 8, 8);
                        if ((rest & tail.mask) != tail.bytes) continue;
                    } else if (std::memcmp(data + start + probe.width, literal.data() + probe.width,
                                           literal.size() - probe.width) != 0) {
                        continue;
                    }
                }
                if constexpr (std::is_void_v<std::invoke_result_t<Report&, std::uint32_t, std::size_t>>) {
                    report(l, start);
                } else {
                    const std::size_t skipTo = report(l, start);
                    if (skipTo > at) return skipTo;
                }
            }
        }
        return at + 1;
    });
}

inline const LiteralFinder::Slot* LiteralFinder::lookup(std::uint64_t key, std::uint32_t probe) const {
    for (std::size_t s = first_slot(key, probe);; s = (s + 1) & slotMask_) {
        const Slot& slot = slots_[s];
        if (slot.probe == kEmpty) return nullptr;
        if (slot.probe == probe && slot.key == key) return &slot;
    }
}

}  // namespace tovrik
