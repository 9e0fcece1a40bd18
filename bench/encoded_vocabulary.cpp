/*
 * Turns the UTF-8 business vocabulary into CP932 word tables. Each table keeps its words beside
 * running totals of their weights. A draw takes a ticket below the total and binary-searches the
 * totals, so each word comes up in proportion to its weight.
 */
#include "bench/encoded_vocabulary.h"

#include <algorithm>
#include <span>

#include "bench/business_vocabulary.h"
#include "bench/cp932_encoder.h"

namespace tovrik::bench {

void WordTable::add(std::string cp932, std::uint32_t weight) {
    words_.push_back(std::move(cp932));
    // total_weight is read before the push, so it is the previous running sum. Weights 5, 3 and 2
    // give totals 5, 8 and 10.
    cumulative_.push_back(total_weight() + weight);
}

std::uint32_t WordTable::weight(std::size_t index) const {
    // Recovers a word's weight as the difference of neighbouring totals: with totals 5, 8 and 10,
    // word 1 weighs 3.
    return index == 0 ? cumulative_[0] : cumulative_[index] - cumulative_[index - 1];
}

std::size_t WordTable::draw_index(BenchRandom& random) const {
    // Needs a total above zero, because below takes the ticket modulo it.
    const std::uint32_t ticket = random.below(total_weight());
    // upper_bound finds the first total above the ticket. With totals 5, 8 and 10, tickets 0 to 4
    // give word 0, 5 to 7 give word 1 and 8 to 9 give word 2. A word of weight zero is never
    // drawn.
    const auto found = std::upper_bound(cumulative_.begin(), cumulative_.end(), ticket);
    return static_cast<std::size_t>(found - cumulative_.begin());
}

namespace {

WordTable evenly(std::span<const char* const> words, Cp932Encoder& encoder) {
    WordTable table;
    for (const char* word : words) table.add(encoder.encode(word), 1);
    return table;
}

WordTable weighted(std::span<const WeightedWord> words, Cp932Encoder& encoder) {
    WordTable table;
    for (const auto& word : words) table.add(encoder.encode(word.utf8), word.weight);
    return table;
}

}  // namespace

EncodedVocabulary encode_vocabulary(Cp932Encoder& encoder) {
    const BusinessVocabulary& source = business_vocabulary();
    EncodedVocabulary encoded;
    for (const char* field : source.headerFields) encoded.headerFields.push_back(encoder.encode(field));
    encoded.prefectures = weighted(source.prefectures, encoder);
    encoded.cities = evenly(source.cities, encoder);
    encoded.companyPrefixes = evenly(source.companyPrefixes, encoder);
    encoded.companyNames = evenly(source.companyNames, encoder);
    encoded.companySuffixes = evenly(source.companySuffixes, encoder);
    encoded.familyNames = evenly(source.familyNames, encoder);
    encoded.givenNames = evenly(source.givenNames, encoder);
    // The product tables and unitPrices are filled in the same loop, so index i of each is the
    // same product.
    for (const auto& product : source.products) {
        encoded.products.add(encoder.encode(product.utf8), product.weight);
        encoded.unitPrices.push_back(product.unitPrice);
    }
    encoded.orderStates = weighted(source.orderStates, encoder);
    encoded.warehouses = evenly(source.warehouses, encoder);
    encoded.paymentMethods = weighted(source.paymentMethods, encoder);
    encoded.remarks = weighted(source.remarks, encoder);
    return encoded;
}

}  // namespace tovrik::bench
