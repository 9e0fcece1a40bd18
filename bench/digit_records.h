#pragma once
// Writes the lines of the digit-heavy CSV: a header and one order line a line,
// twenty-two fields that are mostly numbers (slip and line numbers, dates and
// times, customer ids, postal codes, phone numbers, product codes, JAN codes,
// quantities and amounts, lot numbers), with a warehouse, a state and a remark
// in CP932 text at the end; CR LF line ends, about 175 bytes a line.
//
// The id letter stands before seven digits only in the customer id field: the
// other codes use other letters or none, and text is always a field's whole value.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_random.h"
#include "bench/cp932_encoder.h"
#include "bench/digit_ids.h"
#include "bench/encoded_vocabulary.h"

namespace tovrik::bench {

class DigitRecordWriter {
public:
    DigitRecordWriter(const EncodedVocabulary& words, const DigitIds& ids, std::uint64_t recordCount,
                      Cp932Encoder& encoder);

    void append_header(std::string& out) const;
    // Appends record number `index` (from 0). With listedRow set (not negative),
    // the record's customer id is that row's id of the list; otherwise it is an
    // id the list does not hold.
    void append_record(std::string& out, std::uint64_t index, int listedRow, BenchRandom& random) const;

private:
    std::uint32_t unlisted_customer(BenchRandom& random) const;

    const EncodedVocabulary& words_;
    const DigitIds& ids_;
    std::uint64_t recordCount_;
    std::vector<std::string> headerFields_;
};

}  // namespace tovrik::bench
