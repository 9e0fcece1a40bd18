#pragma once
// Writes the list files the tool reads: CP932 text with CR LF lines, comment
// lines starting with "'", and the conditions of a row joined by "|".

#include <cstdint>
#include <string>

#include "bench/combo_conditions.h"
#include "bench/cp932_encoder.h"
#include "bench/encoded_vocabulary.h"
#include "bench/digit_ids.h"
#include "bench/listed_ids.h"

namespace tovrik::bench {

// The first `rowCount` rows of a one-condition list. A list of several has its
// letter in the title comment; ids.lst and combos.lst have none.
void write_id_list(const std::string& path, const ListedIds& ids, std::size_t rowCount, std::uint64_t seed,
                   Cp932Encoder& encoder, char letter = '\0');

void write_combo_list(const std::string& path, const ComboConditions& combos, const EncodedVocabulary& words,
                      std::uint64_t seed, Cp932Encoder& encoder, char letter = '\0');

// The one-condition list of the digit records: their 300 listed customer ids.
void write_digit_id_list(const std::string& path, const DigitIds& ids, std::uint64_t seed, Cp932Encoder& encoder);

}  // namespace tovrik::bench
