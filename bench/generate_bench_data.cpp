// generate_bench_data: writes one of the benchmark's CP932 CSV files and its
// list files into a folder, the same bytes for the same shape, seed and size.
//
//   generate_bench_data [--shape orders|digits] --records N --seed S --out DIR
//
// Shape orders (the default): records.csv (a header line and N order records of
// names, places and products), ids.lst (300 customer ids and product codes, one
// condition a row), ids10.lst (its first 10 rows) and combos.lst (300 rows of 2
// or 3 conditions).
// Shape digits: records.csv (a header line and N order lines made mostly of
// numbers) and ids.lst (300 customer ids of a letter and seven digits).
// Both end with records.info, written last, with the shape, the seed, the size
// and the number of lines each list should select.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/bench_random.h"
#include "bench/business_records.h"
#include "bench/combo_conditions.h"
#include "bench/cp932_encoder.h"
#include "bench/digit_ids.h"
#include "bench/digit_records.h"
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

enum class Shape { Orders, Digits };

struct Options {
    Shape shape = Shape::Orders;
    std::uint64_t records = 2'000'000;
    std::uint64_t seed = 1;
    std::string outFolder;
};

[[noreturn]] void usage_error(const std::string& message) {
    std::cerr << "generate_bench_data: " << message << "\n"
              << "usage: generate_bench_data [--shape orders|digits] --records N --seed S --out DIR\n";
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
        else if (name == "--shape" && value == "orders") options.shape = Shape::Orders;
        else if (name == "--shape" && value == "digits") options.shape = Shape::Digits;
        else if (name == "--shape") usage_error("unknown shape " + std::string(value));
        else usage_error("unknown option " + std::string(name));
    }
    if (options.outFolder.empty()) usage_error("--out DIR is required");
    if (options.records < 3) usage_error("--records must be at least 3");
    return options;
}

// Writes a file from a buffer of whole lines, a few MiB at a time.
class ChunkedFile {
public:
    explicit ChunkedFile(std::string path) : path_(std::move(path)), file_(std::fopen(path_.c_str(), "wb")) {
        if (file_ == nullptr) throw std::runtime_error("cannot create " + path_);
        chunk_.reserve(kWriteChunkBytes + 4096);
    }
    ~ChunkedFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    ChunkedFile(const ChunkedFile&) = delete;
    ChunkedFile& operator=(const ChunkedFile&) = delete;

    std::string& chunk() { return chunk_; }
    void flush_if_full() {
        if (chunk_.size() >= kWriteChunkBytes) flush();
    }
    // Writes the rest and closes the file; returns the bytes written in all.
    std::uint64_t finish() {
        flush();
        const int status = std::fclose(file_);
        file_ = nullptr;
        if (status != 0) throw std::runtime_error("cannot write " + path_);
        return written_;
    }

private:
    void flush() {
        if (std::fwrite(chunk_.data(), 1, chunk_.size(), file_) != chunk_.size()) {
            throw std::runtime_error("cannot write " + path_);
        }
        written_ += chunk_.size();
        chunk_.clear();
    }

    std::string path_;
    std::FILE* file_;
    std::string chunk_;
    std::uint64_t written_ = 0;
};

// The first, middle and last records always carry a listed id (rows 1 to 3),
// so hits sit at both ends of the file as well as at random places in between.
int listed_row_for(std::uint64_t index, std::uint64_t records, std::size_t listRows, BenchRandom& random) {
    if (index == 0) return 0;
    if (index == records / 2) return 1;
    if (index == records - 1) return 2;
    if (random.below(kListedIdOneIn) != 0) return kNoListedId;
    return static_cast<int>(random.below(static_cast<std::uint32_t>(listRows)));
}

// Lines each list should select, and the CSV's size.
struct ExpectedCounts {
    std::uint64_t ids = 0;
    std::uint64_t ids10 = 0;
    std::uint64_t combos = 0;
    std::uint64_t bytes = 0;
};

ExpectedCounts write_order_records(const std::string& path, const Options& options, const EncodedVocabulary& words,
                                   const ListedIds& ids, const ComboConditions& combos) {
    ChunkedFile file(path);
    const BusinessRecordWriter writer(words, ids, options.records);
    BenchRandom random(options.seed);
    ExpectedCounts expected;
    writer.append_header(file.chunk());
    for (std::uint64_t index = 0; index < options.records; ++index) {
        const int listedRow = listed_row_for(index, options.records, ListedIds::kRows, random);
        const RecordFacts facts = writer.append_record(file.chunk(), index, listedRow, random);
        if (listedRow != kNoListedId) {
            ++expected.ids;
            if (static_cast<std::size_t>(listedRow) < kShortListRows) ++expected.ids10;
        }
        if (combos.selects(facts.prefecture, facts.product, facts.state)) ++expected.combos;
        file.flush_if_full();
    }
    expected.bytes = file.finish();
    return expected;
}

ExpectedCounts write_digit_records(const std::string& path, const Options& options, const EncodedVocabulary& words,
                                   const DigitIds& ids, Cp932Encoder& encoder) {
    ChunkedFile file(path);
    const DigitRecordWriter writer(words, ids, options.records, encoder);
    BenchRandom random(options.seed ^ 0xD161757ULL);
    ExpectedCounts expected;
    std::string& chunk = file.chunk();
    writer.append_header(chunk);
    if (count_id_shapes(chunk) != 0) throw std::logic_error("the header of the digit records looks like an id");
    for (std::uint64_t index = 0; index < options.records; ++index) {
        const int listedRow = listed_row_for(index, options.records, DigitIds::kRows, random);
        const std::size_t begin = chunk.size();
        writer.append_record(chunk, index, listedRow, random);
        // The expected count holds only if the customer id is the one place in
        // the line where grep could find an id.
        if (count_id_shapes(std::string_view(chunk).substr(begin)) != 1) {
            throw std::logic_error("digit record " + std::to_string(index + 1) +
                                   " has the id letter before seven digits outside its id field");
        }
        if (listedRow != kNoListedId) ++expected.ids;
        file.flush_if_full();
    }
    expected.bytes = file.finish();
    return expected;
}

void write_info(const std::string& path, const Options& options, const ExpectedCounts& expected) {
    std::ofstream info(path, std::ios::trunc);
    info << "shape=" << (options.shape == Shape::Orders ? "orders" : "digits") << "\n"
         << "seed=" << options.seed << "\n"
         << "records=" << options.records << "\n"
         << "lines=" << options.records + 1 << "\n"
         << "bytes=" << expected.bytes << "\n"
         << "ids_selected=" << expected.ids << "\n";
    if (options.shape == Shape::Orders) {
        info << "ids10_selected=" << expected.ids10 << "\n"
             << "combos_selected=" << expected.combos << "\n";
    }
    if (!info.flush()) throw std::runtime_error("cannot write " + path);
}

ExpectedCounts write_orders(const std::filesystem::path& folder, const Options& options, Cp932Encoder& encoder) {
    check_condition_words_stay_in_their_fields();
    const EncodedVocabulary words = encode_vocabulary(encoder);
    const ListedIds ids = choose_listed_ids(options.seed, static_cast<std::uint32_t>(words.products.size()));
    const ComboConditions combos(options.seed, words);
    write_id_list((folder / "ids.lst").string(), ids, ListedIds::kRows, options.seed, encoder);
    write_id_list((folder / "ids10.lst").string(), ids, kShortListRows, options.seed, encoder);
    write_combo_list((folder / "combos.lst").string(), combos, words, options.seed, encoder);
    const ExpectedCounts expected =
        write_order_records((folder / "records.csv").string(), options, words, ids, combos);
    std::cout << "wrote " << options.records + 1 << " lines (" << expected.bytes << " bytes) to "
              << (folder / "records.csv").string() << "; expected selections: ids.lst " << expected.ids
              << ", ids10.lst " << expected.ids10 << ", combos.lst " << expected.combos << "\n";
    return expected;
}

ExpectedCounts write_digits(const std::filesystem::path& folder, const Options& options, Cp932Encoder& encoder) {
    const EncodedVocabulary words = encode_vocabulary(encoder);
    const DigitIds ids = choose_digit_ids(options.seed);
    write_digit_id_list((folder / "ids.lst").string(), ids, options.seed, encoder);
    const ExpectedCounts expected = write_digit_records((folder / "records.csv").string(), options, words, ids, encoder);
    std::cout << "wrote " << options.records + 1 << " lines of digits (" << expected.bytes << " bytes) to "
              << (folder / "records.csv").string() << "; expected selections: ids.lst " << expected.ids << "\n";
    return expected;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    try {
        Cp932Encoder encoder;
        const std::filesystem::path folder(options.outFolder);
        std::filesystem::create_directories(folder);
        std::filesystem::remove(folder / "records.info");  // the data is incomplete until it is rewritten
        const ExpectedCounts expected = options.shape == Shape::Orders ? write_orders(folder, options, encoder)
                                                                       : write_digits(folder, options, encoder);
        write_info((folder / "records.info").string(), options, expected);
    } catch (const std::exception& error) {
        std::cerr << "generate_bench_data: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
