// generate_bench_data: writes the benchmark's CP932 CSV of order records and
// its three list files into a folder, the same bytes for the same seed and size.
//
//   generate_bench_data --records N --seed S --out DIR
//
// Files: records.csv (a header line and N records), ids.lst (300 customer ids
// and product codes, one condition a row), ids10.lst (its first 10 rows),
// combos.lst (300 rows of 2 or 3 conditions), and records.info, written last,
// with the seed, the size and the number of lines each list should select.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "bench/bench_random.h"
#include "bench/business_records.h"
#include "bench/combo_conditions.h"
#include "bench/cp932_encoder.h"
#include "bench/encoded_vocabulary.h"
#include "bench/list_files.h"
#include "bench/listed_ids.h"
#include "bench/vocabulary_check.h"

namespace {

using namespace tovrik::bench;

// One record in this many carries a listed id: a few hundred in two million.
constexpr std::uint32_t kListedIdOneIn = 6000;
constexpr std::size_t kShortListRows = 10;
constexpr std::size_t kWriteChunkBytes = 4 << 20;

struct Options {
    std::uint64_t records = 2'000'000;
    std::uint64_t seed = 1;
    std::string outFolder;
};

[[noreturn]] void usage_error(const std::string& message) {
    std::cerr << "generate_bench_data: " << message << "\n"
              << "usage: generate_bench_data --records N --seed S --out DIR\n";
    std::exit(2);
}

std::uint64_t parse_count(std::string_view text, const char* what) {
    try {
        std::size_t used = 0;
        const unsigned long long value = std::stoull(std::string(text), &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    usage_error(std::string("not a number for ") + what + ": " + std::string(text));
}

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) usage_error("missing value after " + std::string(name));
        const std::string_view value = argv[++i];
        if (name == "--records") options.records = parse_count(value, "--records");
        else if (name == "--seed") options.seed = parse_count(value, "--seed");
        else if (name == "--out") options.outFolder = value;
        else usage_error("unknown option " + std::string(name));
    }
    if (options.outFolder.empty()) usage_error("--out DIR is required");
    if (options.records < 3) usage_error("--records must be at least 3");
    return options;
}

struct ExpectedCounts {
    std::uint64_t ids = 0;
    std::uint64_t ids10 = 0;
    std::uint64_t combos = 0;
    std::uint64_t bytes = 0;
};

// The first, middle and last records always carry a listed id (rows 1 to 3),
// so hits sit at both ends of the file as well as at random places in between.
int listed_row_for(std::uint64_t index, std::uint64_t records, BenchRandom& random) {
    if (index == 0) return 0;
    if (index == records / 2) return 1;
    if (index == records - 1) return 2;
    if (random.below(kListedIdOneIn) != 0) return kNoListedId;
    return static_cast<int>(random.below(static_cast<std::uint32_t>(ListedIds::kRows)));
}

ExpectedCounts write_records(const std::string& path, const Options& options, const EncodedVocabulary& words,
                             const ListedIds& ids, const ComboConditions& combos) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot create " + path);
    const BusinessRecordWriter writer(words, ids, options.records);
    BenchRandom random(options.seed);
    ExpectedCounts expected;
    std::string chunk;
    chunk.reserve(kWriteChunkBytes + 4096);
    writer.append_header(chunk);
    auto flush = [&] {
        if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
            std::fclose(file);
            throw std::runtime_error("cannot write " + path);
        }
        expected.bytes += chunk.size();
        chunk.clear();
    };
    for (std::uint64_t index = 0; index < options.records; ++index) {
        const int listedRow = listed_row_for(index, options.records, random);
        const RecordFacts facts = writer.append_record(chunk, index, listedRow, random);
        if (listedRow != kNoListedId) {
            ++expected.ids;
            if (static_cast<std::size_t>(listedRow) < kShortListRows) ++expected.ids10;
        }
        if (combos.selects(facts.prefecture, facts.product, facts.state)) ++expected.combos;
        if (chunk.size() >= kWriteChunkBytes) flush();
    }
    flush();
    if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
    return expected;
}

void write_info(const std::string& path, const Options& options, const ExpectedCounts& expected) {
    std::ofstream info(path, std::ios::trunc);
    info << "seed=" << options.seed << "\n"
         << "records=" << options.records << "\n"
         << "lines=" << options.records + 1 << "\n"
         << "bytes=" << expected.bytes << "\n"
         << "ids_selected=" << expected.ids << "\n"
         << "ids10_selected=" << expected.ids10 << "\n"
         << "combos_selected=" << expected.combos << "\n";
    if (!info.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    try {
        check_condition_words_stay_in_their_fields();
        Cp932Encoder encoder;
        const EncodedVocabulary words = encode_vocabulary(encoder);
        const ListedIds ids = choose_listed_ids(options.seed, static_cast<std::uint32_t>(words.products.size()));
        const ComboConditions combos(options.seed, words);

        const std::filesystem::path folder(options.outFolder);
        std::filesystem::create_directories(folder);
        std::filesystem::remove(folder / "records.info");  // the data is incomplete until it is rewritten
        write_id_list((folder / "ids.lst").string(), ids, ListedIds::kRows, options.seed, encoder);
        write_id_list((folder / "ids10.lst").string(), ids, kShortListRows, options.seed, encoder);
        write_combo_list((folder / "combos.lst").string(), combos, words, options.seed, encoder);
        const ExpectedCounts expected = write_records((folder / "records.csv").string(), options, words, ids, combos);
        write_info((folder / "records.info").string(), options, expected);
        std::cout << "wrote " << options.records + 1 << " lines (" << expected.bytes << " bytes) to "
                  << (folder / "records.csv").string() << "; expected selections: ids.lst " << expected.ids
                  << ", ids10.lst " << expected.ids10 << ", combos.lst " << expected.combos << "\n";
    } catch (const std::exception& error) {
        std::cerr << "generate_bench_data: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
