#pragma once
// Writes the CSV's lines: a header and one order record a line, twenty fields,
// in CP932 with CR LF line ends, about 175 bytes a line.

#include <cstdint>
#include <string>

#include "bench/bench_random.h"
#include "bench/encoded_vocabulary.h"
#include "bench/listed_ids.h"

namespace tovrik::bench {

inline constexpr int kNoListedId = -1;

// What the selection of a record depends on, for counting the expected results.
struct RecordFacts {
    std::size_t prefecture;
    std::size_t product;
    std::size_t state;
    std::uint32_t customer;       // the number of its customer id
    std::uint32_t productNumber;  // the number of its product code
};

class BusinessRecordWriter {
public:
    BusinessRecordWriter(const EncodedVocabulary& words, const ListedIds& ids, std::uint64_t recordCount);

    void append_header(std::string& out) const;
    // Appends record number `index` (from 0). With listedRow set, the record
    // carries that row's id of the one-condition list; otherwise it carries none.
    RecordFacts append_record(std::string& out, std::uint64_t index, int listedRow, BenchRandom& random) const;

private:
    std::uint32_t unlisted_customer(BenchRandom& random) const;
    std::uint32_t unlisted_product_code(BenchRandom& random) const;
    void append_company(std::string& out, BenchRandom& random) const;
    void append_order_date(std::string& out, std::uint64_t index) const;

    const EncodedVocabulary& words_;
    const ListedIds& ids_;
    std::uint64_t recordCount_;
};

}  // namespace tovrik::bench
