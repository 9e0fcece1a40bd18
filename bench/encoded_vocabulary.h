/*
 * Declares the CP932 vocabulary the record writers draw from. A WordTable pairs each word with a
 * running total of weights and draws from it by ticket. EncodedVocabulary holds one table per
 * field, plus the header fields and the unit prices, and encode_vocabulary builds it once from the
 * UTF-8 source.
 */
#pragma once
// The business vocabulary in CP932 bytes, with cumulative weights for drawing
// words at their relative frequencies.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_random.h"

namespace tovrik::bench {

class Cp932Encoder;

class WordTable {
public:
    void add(std::string cp932, std::uint32_t weight);
    std::size_t size() const { return words_.size(); }
    const std::string& word(std::size_t index) const { return words_[index]; }
    std::uint32_t weight(std::size_t index) const;
    // The last running total is the sum of all weights; an empty table gives zero.
    std::uint32_t total_weight() const { return cumulative_.empty() ? 0 : cumulative_.back(); }
    std::size_t draw_index(BenchRandom& random) const;
    // Returns a reference into the table, valid while the table lives and gets no more words.
    const std::string& draw(BenchRandom& random) const { return words_[draw_index(random)]; }

private:
    std::vector<std::string> words_;
    std::vector<std::uint32_t> cumulative_;
};

struct EncodedVocabulary {
    std::vector<std::string> headerFields;
    WordTable prefectures;
    WordTable cities;
    WordTable companyPrefixes;
    WordTable companyNames;
    WordTable companySuffixes;
    WordTable familyNames;
    WordTable givenNames;
    WordTable products;
    // Indexed like products, so a product index drawn from products gives its price here.
    std::vector<std::uint32_t> unitPrices;  // per product
    WordTable orderStates;
    WordTable warehouses;
    WordTable paymentMethods;
    WordTable remarks;
};

EncodedVocabulary encode_vocabulary(Cp932Encoder& encoder);

}  // namespace tovrik::bench
