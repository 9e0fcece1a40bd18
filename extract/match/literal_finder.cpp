#include "extract/match/literal_finder.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace tovrik {

namespace {

std::uint64_t mask_of(std::uint32_t width) {
    unsigned char bytes[8] = {};
    std::memset(bytes, 0xFF, width);
    std::uint64_t mask = 0;
    std::memcpy(&mask, bytes, 8);
    return mask;
}

}  // namespace

LiteralFinder::LiteralFinder(const std::vector<std::string>& literals, const AnchorPlan& plan)
    : literals_(literals) {
    for (const std::string& literal : literals_) {
        Tail tail{0, 0};
        if (literal.size() > 8 && literal.size() <= 16) {
            const auto width = static_cast<std::uint32_t>(literal.size() - 8);
            std::memcpy(&tail.bytes, literal.data() + 8, width);
            tail.mask = mask_of(width);
        }
        tails_.push_back(tail);
    }
    anchor_at(plan.offsets);
    if (!plan.pairCounts.empty()) anchors_.plan_buckets(plan.pairCounts);
}

void LiteralFinder::anchor_at(const std::vector<std::uint32_t>& offsets) {
    anchors_ = PairSet();
    probes_.clear();
    next_.assign(literals_.size(), kEnd);
    // One probe for each anchor pair, offset and width, grouped by the pair's
    // first byte. A literal of one byte is anchored on that byte, whatever
    // follows it (second byte kAnyByte).
    auto probe_key = [&](std::size_t l) {
        const std::string& literal = literals_[l];
        const int second = literal.size() == 1 ? kAnyByte : static_cast<unsigned char>(literal[offsets[l] + 1]);
        return std::make_tuple(static_cast<unsigned char>(literal[offsets[l]]), second, offsets[l],
                               static_cast<std::uint32_t>(std::min<std::size_t>(literal.size(), 8)));
    };
    std::map<std::tuple<unsigned char, int, std::uint32_t, std::uint32_t>, std::uint32_t> probeIds;
    for (std::size_t l = 0; l < literals_.size(); ++l) {
        probeIds.emplace(probe_key(l), 0);
        const std::string& literal = literals_[l];
        if (literal.size() == 1) {
            anchors_.add_first(static_cast<unsigned char>(literal[0]));
        } else {
            anchors_.add(static_cast<unsigned char>(literal[offsets[l]]), static_cast<unsigned char>(literal[offsets[l] + 1]));
        }
    }
    std::array<std::vector<std::uint32_t>, 256> probesOf;
    for (auto& [key, id] : probeIds) {
        const auto [byte, second, offset, width] = key;
        id = static_cast<std::uint32_t>(probes_.size());
        probes_.push_back({offset, width, mask_of(width), id, second, kEnd, 0});
        probesOf[byte].push_back(id);
    }
    // The hash table of keys, at most an eighth full.
    std::size_t size = 16;
    while (size < 8 * literals_.size()) size *= 2;  // mostly one look a key
    slots_.assign(size, Slot{0, kEmpty, kEnd});
    slotMask_ = size - 1;
    slotShift_ = 64 - __builtin_ctzll(size);
    std::vector<std::uint32_t> literalsOf(probes_.size(), 0);
    for (std::size_t l = literals_.size(); l-- > 0;) {
        const Probe& probe = probes_[probeIds.at(probe_key(l))];
        const auto* bytes = reinterpret_cast<const unsigned char*>(literals_[l].data());
        const std::uint64_t key = load_key(bytes, literals_[l].size(), probe.width) & probe.mask;
        std::size_t s = first_slot(key, probe.id);
        while (slots_[s].probe != kEmpty && !(slots_[s].probe == probe.id && slots_[s].key == key))
            s = (s + 1) & slotMask_;
        Slot& slot = slots_[s];
        slot.key = key;
        slot.probe = probe.id;
        next_[l] = slot.first;
        slot.first = static_cast<std::uint32_t>(l);
        ++literalsOf[probe.id];
    }
    for (std::size_t l = 0; l < literals_.size(); ++l) {
        Probe& probe = probes_[probeIds.at(probe_key(l))];
        if (literalsOf[probe.id] != 1) continue;
        const auto* bytes = reinterpret_cast<const unsigned char*>(literals_[l].data());
        probe.only = static_cast<std::uint32_t>(l);
        probe.onlyKey = load_key(bytes, literals_[l].size(), probe.width) & probe.mask;
    }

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
            if (probes_[p].second == kAnyByte) any = &probes_[p];
        if (any) {
            aloneProbes_[first] = static_cast<std::uint32_t>(groupedProbes_.size());
            groupedProbes_.push_back(*any);
            groupedProbes_.push_back(Probe{});
        }
        for (unsigned second = 0; second < 256; ++second) pairProbes_[first << 8 | second] = aloneProbes_[first];
        // probesOf[first] is in order of the second byte, so each pair's probes are side by side.
        for (std::size_t i = 0; i < probesOf[first].size();) {
            const int second = probes_[probesOf[first][i]].second;
            if (second == kAnyByte) {
                ++i;
                continue;
            }
            pairProbes_[first << 8 | static_cast<unsigned>(second)] = static_cast<std::uint32_t>(groupedProbes_.size());
            for (; i < probesOf[first].size() && probes_[probesOf[first][i]].second == second; ++i)
                groupedProbes_.push_back(probes_[probesOf[first][i]]);
            if (any) groupedProbes_.push_back(*any);
            groupedProbes_.push_back(Probe{});
        }
    }
}

double LiteralFinder::work_on(std::string_view text) const {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    double work = 0;
    anchors_.for_each_in(text, [&](std::size_t at) {
        std::uint32_t probes = 0;
        for (const Probe* probe = probes_at(data, text.size(), at); probe->width != 0; ++probe) ++probes;
        work += 1 + 6.0 * probes;
        return at + 1;
    });
    return work;
}

}  // namespace tovrik
