#include "extract/match/literal_finder.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "extract/match/distinct_values.h"

namespace tovrik {

LiteralFinder::Key LiteralFinder::mask_of(std::uint32_t width) {
    unsigned char bytes[kKeyBytes] = {};
    std::memset(bytes, 0xFF, width);
    Key mask;
    std::memcpy(&mask.low, bytes, 8);
    std::memcpy(&mask.high, bytes + 8, 8);
    return mask;
}

LiteralFinder::LiteralFinder(const std::vector<std::string>& literals, const AnchorPlan& plan) {
    store(literals);
    anchor_at(plan.offsets);
    if (!plan.pairCounts.empty()) anchors_.plan_buckets(plan.pairCounts);
}

LiteralFinder::LiteralFinder(const std::vector<std::string>& literals, const SpelledAnchors& anchors) : spelled_(true) {
    store(literals);
    anchor_spelled(anchors);
    if (!anchors.pairCounts.empty()) anchors_.plan_buckets(anchors.pairCounts);
}

void LiteralFinder::store(const std::vector<std::string>& literals) {
    std::size_t total = 0;
    for (const std::string& literal : literals) total += literal.size();
    assert(literals.size() < kWhole);  // a literal's number shares its word with kWhole
    bytes_.reserve(total);
    starts_.reserve(literals.size() + 1);
    for (const std::string& literal : literals) {
        assert(!literal.empty());
        starts_.push_back(bytes_.size());
        bytes_ += literal;
    }
    starts_.push_back(bytes_.size());
}

void LiteralFinder::make_table(std::size_t inTable) {
    // At most an eighth full while it stays small (mostly one look a key),
    // else at most half, so that a long list's table takes less memory.
    std::size_t size = 16;
    while (size < 8 * inTable && (size * 2) * sizeof(Slot) <= (std::size_t{1} << 20)) size *= 2;
    while (size < 2 * inTable) size *= 2;
    slots_.assign(size, Slot{{}, 0, kEnd});
    tags_.assign(size, 0);
    slotMask_ = size - 1;
    slotShift_ = 64 - __builtin_ctzll(size);
}

void LiteralFinder::insert(std::uint32_t l, std::uint64_t hashed, const Key& key, std::uint32_t probeId) {
    std::size_t s = first_slot(hashed);
    while (tags_[s] != 0 && !(slots_[s].probe == probeId && slots_[s].key == key)) s = (s + 1) & slotMask_;
    Slot& slot = slots_[s];
    if (tags_[s] == 0) {
        tags_[s] = tag_of(hashed);
        slot.key = key;
        slot.probe = probeId;
        slot.first = chain_of(l);
    } else {
        next_[l] = slot.first & ~kWhole;
        slot.first = l;
    }
}

void LiteralFinder::anchor_at(const std::vector<std::uint32_t>& offsets) {
    const std::size_t count = offsets.size();
    anchors_ = PairSet();
    next_.assign(count, kEnd);
    // One probe for each anchor pair, offset and width, numbered in the order
    // of probe_of, so grouped by the pair's first byte. A literal of one byte
    // is anchored on that byte, whatever follows it (second byte kAnyByte).
    std::vector<std::uint64_t> probeOf(count);
    for (std::uint32_t l = 0; l < count; ++l) {
        const std::string_view literal(bytes_.data() + starts_[l], length(l));
        probeOf[l] = probe_of(literal, offsets[l]);
        if (literal.size() == 1) {
            anchors_.add_first(static_cast<unsigned char>(literal[0]));
        } else {
            anchors_.add(static_cast<unsigned char>(literal[offsets[l]]), static_cast<unsigned char>(literal[offsets[l] + 1]));
        }
    }
    std::vector<std::uint64_t> distinct = distinct_values(probeOf);
    std::vector<Probe> probes;
    probes.reserve(distinct.size());
    std::array<std::vector<std::uint32_t>, 256> probesOf;
    for (const std::uint64_t probe : distinct) {
        const auto id = static_cast<std::uint32_t>(probes.size());
        const auto width = static_cast<std::uint32_t>(probe & 31);
        probes.push_back({static_cast<std::uint32_t>(probe >> 5), width, mask_of(width), id, probe_second(probe), kEnd, {}});
        probesOf[probe_first(probe)].push_back(id);
    }
    std::vector<std::uint32_t> probeIds(count), literalsOf(probes.size(), 0);
    for (std::uint32_t l = 0; l < count; ++l) {
        probeIds[l] = static_cast<std::uint32_t>(std::lower_bound(distinct.begin(), distinct.end(), probeOf[l]) - distinct.begin());
        ++literalsOf[probeIds[l]];
    }
    std::vector<std::uint64_t>().swap(probeOf);
    std::vector<std::uint64_t>().swap(distinct);

    // The hash table holds the keys of probes of more than one literal.
    std::size_t inTable = 0;
    for (const std::uint32_t literals : literalsOf) inTable += literals > 1 ? literals : 0;
    make_table(inTable);
    // Each literal's key and hash first: the slots they go to are then
    // fetched a few literals ahead, as a large table is mostly not in the caches.
    auto key_of = [&](std::uint32_t l) {
        const Probe& probe = probes[probeIds[l]];
        return load_key(reinterpret_cast<const unsigned char*>(bytes_.data() + starts_[l]), length(l), probe.width, probe.mask);
    };
    std::vector<std::uint64_t> hashes(count);
    for (std::uint32_t l = 0; l < count; ++l) hashes[l] = hash(key_of(l), probeIds[l]);
    constexpr std::size_t kAhead = 8;
    // From the last literal back, so that each chain runs in rising order.
    for (std::size_t i = count; i-- > 0;) {
        if (i >= kAhead) {
            __builtin_prefetch(&tags_[first_slot(hashes[i - kAhead])]);
            __builtin_prefetch(&slots_[first_slot(hashes[i - kAhead])]);
        }
        const auto l = static_cast<std::uint32_t>(i);
        Probe& probe = probes[probeIds[l]];
        const Key key = key_of(l);
        if (literalsOf[probe.id] == 1) {
            probe.only = chain_of(l);
            probe.onlyKey = key;
            continue;
        }
        insert(l, hashes[l], key, probe.id);
    }

    group_probes(probes, probesOf);
}

void LiteralFinder::anchor_spelled(const SpelledAnchors& anchors) {
    const auto count = static_cast<std::uint32_t>(anchors.listOf.size());
    assert(count + 1 == starts_.size());
    anchors_ = PairSet();
    next_.assign(count, kEnd);
    // One probe for each anchor pair, offset and key width, numbered as
    // probe_of numbers them, so grouped by the pair's first byte; its id,
    // the number the hash takes, is its width. Literals share few lists of
    // anchors and widths (100,000 codes of one prefix, two), so each list
    // and width is expanded once.
    std::array<std::uint32_t, kKeyBytes + 1> ofWidth{};  // literals of each key width
    std::vector<std::uint64_t> listWidths;               // list << 5 | width
    for (std::uint32_t l = 0; l < count; ++l) {
        const auto width = static_cast<std::uint32_t>(std::min<std::size_t>(length(l), kKeyBytes));
        ++ofWidth[width];
        listWidths.push_back(std::uint64_t{anchors.listOf[l]} << 5 | width);
    }
    std::vector<std::uint64_t> numbers;
    for (const std::uint64_t listWidth : distinct_values(listWidths)) {
        const std::uint64_t width = listWidth & 31;
        const std::vector<std::uint32_t>& list = anchors.lists[static_cast<std::size_t>(listWidth >> 5)];
        assert(!list.empty());
        for (const std::uint32_t anchor : list) {
            const std::uint64_t offset = anchor >> SpelledAnchors::kOffsetShift;
            spelledOffsets_ = spelledOffsets_ || offset != 0;
            if ((anchor & SpelledAnchors::kAnyAfter) != 0) {
                anchors_.add_first(static_cast<unsigned char>(anchor & 0xFF));
                numbers.push_back(std::uint64_t{anchor & 0xFF} << 46 | offset << 5 | width);
                continue;
            }
            const unsigned first = anchor >> 8 & 0xFF, second = anchor & 0xFF;
            anchors_.add(static_cast<unsigned char>(first), static_cast<unsigned char>(second));
            numbers.push_back(std::uint64_t{first} << 46 | std::uint64_t{second + 1} << 37 | offset << 5 | width);
        }
    }
    std::vector<std::uint64_t>().swap(listWidths);
    const std::vector<std::uint64_t> distinct = distinct_values(numbers);
    std::vector<std::uint64_t>().swap(numbers);
    std::vector<Probe> probes;
    probes.reserve(distinct.size());
    std::array<std::vector<std::uint32_t>, 256> probesOf;
    for (const std::uint64_t number : distinct) {
        const auto width = static_cast<std::uint32_t>(number & 31);
        probesOf[probe_first(number)].push_back(static_cast<std::uint32_t>(probes.size()));
        probes.push_back({static_cast<std::uint32_t>(number >> 5 & 0xFFFFFFFF), width, mask_of(width), width,
                          probe_second(number), kEnd, {}});
    }
    std::size_t inTable = 0;
    for (const std::uint32_t literals : ofWidth) inTable += literals > 1 ? literals : 0;
    make_table(inTable);
    // The only literal of a width is compared at once, from any of its probes.
    std::array<std::uint32_t, kKeyBytes + 1> onlyOfWidth;
    onlyOfWidth.fill(kEnd);
    std::array<Key, kKeyBytes + 1> onlyKeys{};
    for (std::size_t i = count; i-- > 0;) {
        const auto l = static_cast<std::uint32_t>(i);
        const auto width = static_cast<std::uint32_t>(std::min<std::size_t>(length(l), kKeyBytes));
        const Key key = load_key(reinterpret_cast<const unsigned char*>(bytes_.data() + starts_[l]), length(l), width,
                                 mask_of(width));
        if (ofWidth[width] == 1) {
            onlyOfWidth[width] = chain_of(l);
            onlyKeys[width] = key;
            continue;
        }
        insert(l, hash(key, width), key, width);
    }
    for (Probe& probe : probes) {
        probe.only = onlyOfWidth[probe.width];
        probe.onlyKey = onlyKeys[probe.width];
    }
    group_probes(probes, probesOf);
}

void LiteralFinder::group_probes(const std::vector<Probe>& probes, const std::array<std::vector<std::uint32_t>, 256>& probesOf) {
    // The probes of each pair, side by side and ended by a probe of width 0:
    // those of its first byte that take its second byte or any. The pairs of
    // a first byte with no probe of their own share its list of the probe
    // that takes any second byte; start 0 is the empty list.
    pairProbes_.assign(std::size_t{1} << 16, 0);
    aloneProbes_.fill(0);
    groupedProbes_.assign(1, Probe{});
    for (unsigned first = 0; first < 256; ++first) {
        if (probesOf[first].empty()) continue;
        // The probe of a literal of this one byte, if any, goes with every pair.
        const Probe* any = nullptr;
        for (std::uint32_t p : probesOf[first])
            if (probes[p].second == kAnyByte) any = &probes[p];
        if (any) {
            aloneProbes_[first] = static_cast<std::uint32_t>(groupedProbes_.size());
            groupedProbes_.push_back(*any);
            groupedProbes_.push_back(Probe{});
        }
        for (unsigned second = 0; second < 256; ++second) pairProbes_[first << 8 | second] = aloneProbes_[first];
        // probesOf[first] is in order of the second byte, so each pair's probes are side by side.
        for (std::size_t i = 0; i < probesOf[first].size();) {
            const int second = probes[probesOf[first][i]].second;
            if (second == kAnyByte) {
                ++i;
                continue;
            }
            pairProbes_[first << 8 | static_cast<unsigned>(second)] = static_cast<std::uint32_t>(groupedProbes_.size());
            for (; i < probesOf[first].size() && probes[probesOf[first][i]].second == second; ++i)
                groupedProbes_.push_back(probes[probesOf[first][i]]);
            if (any) groupedProbes_.push_back(*any);
            groupedProbes_.push_back(Probe{});
        }
    }
}

}  // namespace tovrik
