// The literal finder and its byte-set scan against plain searches: every
// occurrence of every literal is reported, once, and nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "extract/match/pair_set_scan.h"
#include "extract/match/literal_anchoring.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using test::every_byte;
using test::random_text;

// Sets of every size, with pairs whose bytes spread over all nibbles (the SIMD
// tables then let through pairs outside the set), found at every offset of
// 64-byte chunks, in the tail after the last whole chunk and at the last byte.
TEST(PairSet, FindsExactlyItsPairs) {
  for (PairSet::Simd simd : {PairSet::Simd::None, PairSet::Simd::Ssse3, PairSet::Simd::Avx2}) {
    SCOPED_TRACE("instruction set " + std::to_string(static_cast<int>(simd)));
    PairSet::limit_simd(simd);
    std::mt19937 rng(11);
    const std::string bytes = every_byte();
    for (std::size_t setSize : {1, 2, 3, 8, 9, 17, 40, 128, 1000}) {
        for (int round = 0; round < 20; ++round) {
            PairSet set;
            std::set<std::pair<unsigned char, int>> members;  // second -1: any byte
            for (std::size_t k = 0; k < setSize; ++k) {
                const auto first = static_cast<unsigned char>(rng() % 256);
                if (rng() % 10 == 0) {
                    set.add_first(first);
                    members.emplace(first, -1);
                } else {
                    const auto second = static_cast<unsigned char>(rng() % 256);
                    set.add(first, second);
                    members.emplace(first, second);
                }
            }
            const std::string text = random_text(rng, std::uniform_int_distribution<std::size_t>(0, 400)(rng), bytes);
            // The same set with its buckets planned on counts of other bytes.
            PairSet planned = set;
            std::vector<double> counts(1u << 16, 0.0);
            for (double& count : counts) count = rng() % 4 == 0 ? static_cast<double>(rng() % 1000) : 0.0;
            planned.plan_buckets(counts);
            auto starts = [&](std::size_t i) {
                const auto first = static_cast<unsigned char>(text[i]);
                if (members.count({first, -1})) return true;
                return i + 1 < text.size() ? members.count({first, static_cast<unsigned char>(text[i + 1])}) > 0
                                           : std::any_of(members.begin(), members.end(),
                                                         [&](const auto& m) { return m.first == first; });
            };
            // Skipping ahead from some places leaves out exactly the bytes skipped.
            std::vector<std::size_t> skips(text.size() + 1, 0);
            for (std::size_t& skip : skips) skip = rng() % 4 == 0 ? rng() % 150 : 0;
            for (bool skipping : {false, true})
            for (const PairSet* scanned : {&set, &planned}) {
                std::vector<std::size_t> expected, found;
                for (std::size_t i = 0; i < text.size();) {
                    if (!starts(i)) {
                        ++i;
                        continue;
                    }
                    expected.push_back(i);
                    i += 1 + (skipping ? skips[i] : 0);
                }
                scanned->for_each_in(text, [&](std::size_t at) {
                    found.push_back(at);
                    return at + 1 + (skipping ? skips[at] : 0);
                });
                ASSERT_EQ(found, expected) << "set of " << setSize << ", round " << round << (skipping ? ", skipping" : "")
                                           << (scanned == &planned ? ", planned" : "");
            }
        }
    }
  }
  PairSet::limit_simd(PairSet::Simd::Avx2);
}

using Occurrences = std::set<std::pair<std::uint32_t, std::size_t>>;

// Every start and length of the text looked up among the literals: plain, and
// quick enough for lists of thousands.
Occurrences plain_occurrences(const std::vector<std::string>& literals, const std::string& text) {
    std::map<std::string, std::vector<std::uint32_t>> numbers;
    std::set<std::size_t> lengths;
    for (std::uint32_t l = 0; l < literals.size(); ++l) {
        numbers[literals[l]].push_back(l);
        lengths.insert(literals[l].size());
    }
    Occurrences all;
    for (std::size_t at = 0; at < text.size(); ++at)
        for (std::size_t length : lengths) {
            if (length > text.size() - at) break;
            const auto found = numbers.find(text.substr(at, length));
            if (found == numbers.end()) continue;
            for (std::uint32_t l : found->second) all.emplace(l, at);
        }
    return all;
}

struct FinderCase {
    const char* what;
    std::string alphabet;
    std::size_t literals, minLength, maxLength;
    std::string prefix = {};  // of every literal
    bool repeats = false;     // a literal may be given more than once
    int rounds = 40;
};

// Literals that share prefixes and anchors, hold NUL bytes, are longer than
// the hash key (16 bytes) or a single byte, share their first 16 bytes, come
// twice, or are many of one prefix (a table of keys too large for the
// caches), found near both ends of the text; samples that make any byte look
// rare.
TEST(LiteralFinder, ReportsEveryOccurrenceOnce) {
    const FinderCase cases[] = {
        {"few bytes, short literals", "AB\x82x", 6, 1, 4},
        {"CP932 troublemakers", std::string("AB,|x\x81\x82\x83\x7C\x40\xA0\r\n0123", 18), 30, 1, 12},
        {"NUL bytes", std::string("\0\0A\x83", 4), 8, 1, 10},
        {"ids of a letter and digits", "CK0123456789", 300, 1, 9},
        {"every byte", every_byte(), 50, 1, 20},
        {"keys of 9 to 16 bytes, near the text's end too", "ab", 40, 9, 16},
        {"longer than the key, sharing its 16 bytes", "ab", 30, 17, 24, "0123456789abcdef"},
        {"the same literal twice", "abc", 12, 1, 18, {}, true},
        {"many codes of one prefix", "0123456789", 20000, 7, 7, "CUS-", false, 4},
        {"many codes of one prefix and of 9 to 20 bytes", "0123456789", 6000, 5, 16, "CUS-", false, 4},
    };
    std::mt19937 rng(12);
    for (const FinderCase& c : cases) {
        for (int round = 0; round < c.rounds; ++round) {
            std::vector<std::string> literals;
            std::set<std::string> distinct;
            while (literals.size() < c.literals) {
                std::string literal = c.prefix + random_text(rng, std::uniform_int_distribution<std::size_t>(c.minLength, c.maxLength)(rng),
                                                             c.alphabet);
                if (distinct.insert(literal).second || c.repeats) literals.push_back(literal);
            }
            const std::string sample = random_text(rng, round % 3 == 0 ? 0 : 500, c.alphabet);
            const LiteralFinder finder(literals, plan_anchors(literals, sample));
            std::string text = random_text(rng, 3000, c.alphabet);
            // Plant some literals, one at each end, and the start of one at the end.
            text = literals[0] + text + literals.back();
            for (int k = 0; k < 20; ++k) {
                const std::string& l = literals[rng() % literals.size()];
                text.insert(rng() % text.size(), l);
            }
            const std::string& cut = literals[rng() % literals.size()];
            text += cut.substr(0, cut.size() - 1);
            Occurrences found;
            std::size_t lastStart = 0;
            finder.find_all(text, [&](std::uint32_t l, std::size_t at) {
                EXPECT_TRUE(found.emplace(l, at).second) << "reported twice";
                EXPECT_GE(at + literals[l].size(), lastStart) << "anchors must rise";
                lastStart = std::max(lastStart, at);
                return std::size_t{0};
            });
            ASSERT_EQ(found, plain_occurrences(literals, text)) << c.what << ", round " << round;
        }
    }
}

}  // namespace
}  // namespace tovrik
