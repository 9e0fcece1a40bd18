#pragma once
// The words the business records are made of, in UTF-8. Several of them hold
// characters whose second CP932 byte is "\" (0x5C) or "|" (0x7C), such as
// ソ 83 5C, ポ 83 7C, 表 95 5C, 能 94 5C, 十 8F 5C, 申 90 5C, 竹 92 7C, so that a
// reader that splits or matches on single bytes goes wrong on them.

#include <cstdint>
#include <span>

namespace tovrik::bench {

struct WeightedWord {
    const char* utf8;
    std::uint32_t weight;  // relative frequency in the records
};

struct Product {
    const char* utf8;
    std::uint32_t weight;
    std::uint32_t unitPrice;  // yen, before tax
};

struct BusinessVocabulary {
    std::span<const char* const> headerFields;
    std::span<const WeightedWord> prefectures;  // weighted by population
    std::span<const char* const> cities;
    std::span<const char* const> companyPrefixes;  // 株式会社 and the like
    std::span<const char* const> companyNames;
    std::span<const char* const> companySuffixes;
    std::span<const char* const> familyNames;
    std::span<const char* const> givenNames;
    std::span<const Product> products;          // most sold first
    std::span<const WeightedWord> orderStates;
    std::span<const char* const> warehouses;
    std::span<const WeightedWord> paymentMethods;
    std::span<const WeightedWord> remarks;  // an empty remark is the most common
};

const BusinessVocabulary& business_vocabulary();

}  // namespace tovrik::bench
