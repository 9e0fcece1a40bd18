#pragma once
// Finds every occurrence of a set of literals (byte strings of any content,
// NUL bytes included) in a block. Each literal is anchored on a pair of its
// bytes, given by an AnchorPlan (literal_anchoring.h chooses it from a sample
// of the data); the block is scanned for anchor pairs (SIMD nibble tables on
// both bytes, then a bit table of the pairs), and each anchor found is checked
// against the literals anchored on it through a hash of their first 16 bytes,
// then the bytes past those compared. The finder never changes once built.
//
// Occurrences are reported in rising order of their anchor's position, which
// is not the order of their starts: an occurrence never starts after its anchor
// and never starts more than the literal's length before it.
//
// A finder may instead be built to find folded literals in text as it is
// (find_all_folded): each literal is anchored at its start on every pair of
// bytes that a spelling of its start may begin with, and where one is found
// the text's fold from there (FoldedPrefix) is looked up. The block is then
// never folded whole, which costs more than the look at a few places.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "extract/match/pair_set_scan.h"
#include "extract/text/folding.h"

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

// How a finder of folded literals is built: the pairs of bytes the text may
// hold where each literal starts.
struct SpelledAnchors {
    // lists[listOf[l]]: the anchors of literal l (literals of one start
    // share a list), each first << 8 | second, or first | kAnyAfter for its
    // first byte followed by any (or none); with an offset (0 to 3) <<
    // kOffsetShift when the pair stands that many bytes into the text that
    // folds to the literal (the last two bytes of a UTF-8 character of
    // three, which tell it better than its first two).
    std::vector<std::vector<std::uint32_t>> lists;
    std::vector<std::uint32_t> listOf;
    static constexpr std::uint32_t kAnyAfter = 1u << 16;
    static constexpr int kOffsetShift = 17;
    // As AnchorPlan's: expected counts of each pair in the text, or empty.
    std::vector<double> pairCounts;
};

class LiteralFinder {
public:
    // literals must not be empty strings; plan.offsets has one offset each.
    LiteralFinder(const std::vector<std::string>& literals, const AnchorPlan& plan);
    // Folded literals, found by find_all_folded only; anchors has a list of
    // at least one anchor for each.
    LiteralFinder(const std::vector<std::string>& literals, const SpelledAnchors& anchors);
    bool finds_folded() const { return spelled_; }

    // Calls report(literal index, start) for every occurrence in text. report
    // may return where to go on looking: 0 for on, or a position past the
    // occurrence's anchor before which occurrences are of no more interest.
    template <class Report>
    void find_all(std::string_view text, Report&& report) const;
    // For a finder of folded literals: calls report(literal index, start, end)
    // for every part [start, end) of text, where one of the literal's
    // anchors is at its offset, that prefix (kept by the caller, one for each
    // thread) folds to the literal. report returns as find_all's does.
    template <class Report>
    void find_all_folded(std::string_view text, FoldedPrefix& prefix, Report&& report) const;

    // Bytes of the key a literal is looked up by: its first min(length, 16).
    static constexpr std::uint32_t kKeyBytes = 16;
    // Which literals one probe at an anchor tries, as a number that sorts as
    // the probes are tried: the literal's anchor pair (its second byte any
    // for a literal of one byte), the anchor's offset in it and its key's width.
    static std::uint64_t probe_of(std::string_view literal, std::uint32_t offset) {
        const auto first = static_cast<unsigned char>(literal[offset]);
        const unsigned second = literal.size() == 1 ? 0 : 1u + static_cast<unsigned char>(literal[offset + 1]);
        const auto width = static_cast<std::uint32_t>(literal.size() < kKeyBytes ? literal.size() : kKeyBytes);
        return std::uint64_t{first} << 46 | std::uint64_t{second} << 37 | std::uint64_t{offset} << 5 | width;
    }
    static unsigned probe_first(std::uint64_t probe) { return static_cast<unsigned>(probe >> 46); }
    // The anchor pair's second byte, or kAnyByte.
    static int probe_second(std::uint64_t probe) { return static_cast<int>(probe >> 37 & 0x1FF) - 1; }
    static constexpr int kAnyByte = -1;

private:
    // The first up to 16 bytes of a literal, or of the text where it may start.
    // Bytes are kept in memory order, so a key is the same on any machine.
    struct Key {
        std::uint64_t low = 0, high = 0;  // bytes 0 to 7, 8 to 15
        bool operator==(const Key&) const = default;
    };
    // Literals anchored on one pair at one offset and of one key width.
    struct Probe {
        std::uint32_t offset = 0;  // of the anchor in the literal
        std::uint32_t width = 0;   // bytes of the key, 1 to 16; 0 ends a list of probes
        Key mask;
        std::uint32_t id = 0;      // numbers the probes, for the hash
        int second = 0;            // the anchor pair's second byte, or kAnyByte
        // A probe of one literal (the usual case) compares its key with that
        // literal's at once, without the hash: only is as a slot's first, or kEnd.
        std::uint32_t only = 0;
        Key onlyKey;
    };
    // Literals of the same probe and key, chained through next_ from first.
    // first carries kWhole when the chain is one literal that the key holds
    // whole: found once the key matches.
    struct Slot {
        Key key;
        std::uint32_t probe;
        std::uint32_t first;
    };
    static constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
    static constexpr std::uint32_t kWhole = 0x80000000u;

    static std::uint64_t hash(const Key& key, std::uint32_t probe) {
        std::uint64_t h = (key.low ^ (std::uint64_t{probe} * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
        return (h ^ (h >> 32) ^ key.high) * 0x9FB21C651E98DF25ull;
    }
    static Key mask_of(std::uint32_t width);
    // The key of `width` bytes at p, where `available` (at least width) bytes
    // may be read, with the probe's mask applied.
    static Key load_key(const unsigned char* p, std::size_t available, std::uint32_t width, const Key& mask) {
        Key key;
        if (available >= kKeyBytes) {
            std::memcpy(&key.low, p, 8);
            std::memcpy(&key.high, p + 8, 8);
        } else if (width > 8) {
            std::memcpy(&key.low, p, 8);
            std::memcpy(&key.high, p + 8, available - 8);
        } else {
            std::memcpy(&key.low, p, available >= 8 ? 8 : width);
        }
        key.low &= mask.low;
        key.high &= mask.high;
        return key;
    }
    const Slot* lookup(const Key& key, std::uint32_t probe) const;
    // The literals a probe finds by `key`: the first of their chain (with
    // kWhole as a slot's first has it), or kEnd for none.
    std::uint32_t keyed(const Probe& probe, const Key& key) const {
        if (probe.only != kEnd) return key == probe.onlyKey ? probe.only : kEnd;
        const Slot* slot = lookup(key, probe.id);
        return slot ? slot->first : kEnd;
    }
    void store(const std::vector<std::string>& literals);
    // Builds the tables for literal l anchored at offsets[l].
    void anchor_at(const std::vector<std::uint32_t>& offsets);
    // Builds them for folded literals anchored at their starts.
    // Probes of one key width share its number: a literal is looked up the
    // same way from each of its anchors.
    void anchor_spelled(const SpelledAnchors& anchors);
    // Sizes the hash table for `inTable` keys.
    void make_table(std::size_t inTable);
    // Puts literal l in the table under its probe's number, or makes it the
    // probe's only literal.
    void insert(std::uint32_t l, std::uint64_t hashed, const Key& key, std::uint32_t probeId);
    // The probes of each anchor pair, from the probes (probesOf[first]:
    // those of pairs starting with first, in order of the second byte).
    void group_probes(const std::vector<Probe>& probes, const std::array<std::vector<std::uint32_t>, 256>& probesOf);
    std::size_t length(std::uint32_t l) const { return starts_[l + 1] - starts_[l]; }
    // A chain of literal l alone, as a slot's first or a probe's only: with
    // kWhole when its key holds it whole.
    std::uint32_t chain_of(std::uint32_t l) const { return length(l) <= kKeyBytes ? l | kWhole : l; }

    bool spelled_ = false;  // built for find_all_folded
    bool spelledOffsets_ = false;  // some anchor of it stands past its literal's start
    template <bool kOffsets, class Report>
    void find_folded(std::string_view text, FoldedPrefix& prefix, Report& report) const;
    // The literals side by side: literal l is bytes_[starts_[l]] to bytes_[starts_[l + 1]].
    std::string bytes_;
    std::vector<std::size_t> starts_;
    std::vector<std::uint32_t> next_;  // the chain of literals that share a slot
    PairSet anchors_;  // the anchor pairs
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
    // One byte a slot, looked at before the slot: 0 for a free slot, else
    // kTagTaken and 7 bits of the hash of the slot's key. A table of 100,000
    // keys is too large for the processor's caches, its tags are not, and
    // most anchors in the data lead to no key.
    std::vector<std::uint8_t> tags_;
    static constexpr std::uint8_t kTagTaken = 0x80;
    std::size_t slotMask_ = 0;
    int slotShift_ = 64;
    // The slot a key is looked for first: the hash's top bits, as many as
    // index the table (so below its size on 32-bit systems too); its tag the
    // hash's low bits.
    std::size_t first_slot(std::uint64_t hashed) const { return static_cast<std::size_t>(hashed >> slotShift_); }
    static std::uint8_t tag_of(std::uint64_t hashed) { return static_cast<std::uint8_t>(kTagTaken | (hashed & 0x7F)); }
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
            const std::uint32_t first = keyed(probe, load_key(data + start, size - start, probe.width, probe.mask));
            if (first == kEnd) continue;
            // Past the key a literal's bytes are compared; a chain of one
            // literal that the key holds whole needs no look at the literal.
            const bool whole = (first & kWhole) != 0;
            for (std::uint32_t l = first & ~kWhole; l != kEnd; l = whole ? kEnd : next_[l]) {
                if (!whole) {
                    const std::size_t literalLength = length(l);
                    if (literalLength > size - start) continue;
                    if (literalLength > probe.width &&
                        std::memcmp(data + start + probe.width, bytes_.data() + starts_[l] + probe.width,
                                    literalLength - probe.width) != 0)
                        continue;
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

template <class Report>
void LiteralFinder::find_all_folded(std::string_view text, FoldedPrefix& prefix, Report&& report) const {
    if (spelledOffsets_) find_folded<true>(text, prefix, report);
    else find_folded<false>(text, prefix, report);
}

template <bool kOffsets, class Report>
void LiteralFinder::find_folded(std::string_view text, FoldedPrefix& prefix, Report& report) const {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    anchors_.for_each_in(text, [&](std::size_t at) __attribute__((always_inline)) {
        std::size_t start = at;  // where prefix holds the fold from, once made
        bool made = false;
        std::string_view fold;
        auto fold_at_least = [&](std::size_t bytes) {
            if (fold.size() < bytes) fold = prefix.at_least(std::string_view(text.data() + start, size - start), bytes);
            return fold.size() >= bytes;
        };
        for (const Probe* p = probes_at(data, size, at); p->width != 0; ++p) {
            const Probe& probe = *p;
            if constexpr (kOffsets) {
                if (at < probe.offset) continue;  // would start before the text
                if (!made || at - probe.offset != start) {
                    start = at - probe.offset;
                    made = true;
                    fold = {};
                }
            }
            if (!fold_at_least(probe.width)) continue;
            const std::uint32_t first =
                keyed(probe, load_key(reinterpret_cast<const unsigned char*>(fold.data()), fold.size(), probe.width, probe.mask));
            if (first == kEnd) continue;
            const bool whole = (first & kWhole) != 0;
            for (std::uint32_t l = first & ~kWhole; l != kEnd; l = whole ? kEnd : next_[l]) {
                const std::size_t literalLength = length(l);
                if (!whole) {
                    if (!fold_at_least(literalLength)) continue;
                    if (literalLength > probe.width &&
                        std::memcmp(fold.data() + probe.width, bytes_.data() + starts_[l] + probe.width,
                                    literalLength - probe.width) != 0)
                        continue;
                }
                const std::size_t end = start + prefix.original_length(literalLength);
                if constexpr (std::is_void_v<std::invoke_result_t<Report&, std::uint32_t, std::size_t, std::size_t>>) {
                    report(l, start, end);
                } else {
                    const std::size_t skipTo = report(l, start, end);
                    if (skipTo > at) return skipTo;
                }
            }
        }
        return at + 1;
    });
}

inline const LiteralFinder::Slot* LiteralFinder::lookup(const Key& key, std::uint32_t probe) const {
    const std::uint64_t hashed = hash(key, probe);
    const std::uint8_t tag = tag_of(hashed);
    for (std::size_t s = first_slot(hashed);; s = (s + 1) & slotMask_) {
        const std::uint8_t here = tags_[s];
        if (here == 0) return nullptr;
        if (here != tag) continue;
        const Slot& slot = slots_[s];
        if (slot.probe == probe && slot.key == key) return &slot;
    }
}

}  // namespace tovrik
