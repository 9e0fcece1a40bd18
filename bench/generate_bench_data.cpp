// generate_bench_data: writes one of the benchmark's CP932 CSV files and its
// list files into a folder, the same bytes for the same shape, seed and size.
//
//   generate_bench_data [--shape orders|digits] --records N --seed S --out DIR
//
// Shape orders (the default): records.csv (a header line and N order records of
// names, places and products), ids.lst (300 customer ids and product codes, one
// condition a row), ids10.lst (its first 10 rows) and combos.lst (300 rows of 2
// or 3 conditions); for the runs of several list files, ids-b.lst to ids-h.lst
// and combos-b.lst to combos-h.lst (lists of the same shapes, each of its own
// ids or rows) and the folders curve-10, curve-100, curve-300 and curve-3000,
// each with ten id lists (ids-a.lst to ids-j.lst) of 1, 10, 30 or 300 rows.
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
#include "bench/several_lists.h"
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
                                   SeveralLists& lists) {
    const ListedIds& ids = lists.id_lists().front();
    const ComboConditions& combos = lists.combo_lists().front();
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
        lists.count(facts);
        file.flush_if_full();
    }
    expected.bytes = file.finish();
    // The two counts of ids.lst hold only if no record draws a listed id by chance.
    if (lists.ids_selected(0) != expected.ids) throw std::logic_error("a record holds an id of ids.lst by chance");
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

// The name of a list of several without its .lst: ids-b, combos-c; list a is ids or combos.
std::string list_name(const char* kind, std::size_t index) {
    return index == 0 ? std::string(kind) : std::string(kind) + '-' + SeveralLists::letter(index);
}

std::string curve_folder(std::size_t point) {
    return "curve-" + std::to_string(SeveralLists::kCurveRowsPerList[point] * SeveralLists::kIdLists);
}

void write_several_lists(const std::filesystem::path& folder, const SeveralLists& lists, const EncodedVocabulary& words,
                         std::uint64_t seed, Cp932Encoder& encoder) {
    for (std::size_t index = 1; index < SeveralLists::kListsInOneRun; ++index) {
        const char letter = SeveralLists::letter(index);
        write_id_list((folder / (list_name("ids", index) + ".lst")).string(), lists.id_lists()[index],
                      ListedIds::kRows, seed, encoder, letter);
        write_combo_list((folder / (list_name("combos", index) + ".lst")).string(), lists.combo_lists()[index],
                         words, seed, encoder, letter);
    }
    for (std::size_t point = 0; point < SeveralLists::kCurveRowsPerList.size(); ++point) {
        const std::filesystem::path curve = folder / curve_folder(point);
        std::filesystem::create_directories(curve);
        for (std::size_t index = 0; index < SeveralLists::kIdLists; ++index) {
            const char letter = SeveralLists::letter(index);
            write_id_list((curve / (std::string("ids-") + letter + ".lst")).string(), lists.id_lists()[index],
                          SeveralLists::kCurveRowsPerList[point], seed, encoder, letter);
        }
    }
}

void write_several_list_counts(std::ostream& info, const SeveralLists& lists) {
    std::uint64_t ids = 0;
    std::uint64_t combos = 0;
    for (std::size_t index = 0; index < SeveralLists::kListsInOneRun; ++index) {
        ids += lists.ids_selected(index);
        combos += lists.combos_selected(index);
        if (index == 0) continue;
        info << list_name("ids", index) << "_selected=" << lists.ids_selected(index) << "\n"
             << list_name("combos", index) << "_selected=" << lists.combos_selected(index) << "\n";
    }
    info << "ids8_selected=" << ids << "\n"
         << "combos8_selected=" << combos << "\n";
    for (std::size_t point = 0; point < SeveralLists::kCurveRowsPerList.size(); ++point) {
        info << curve_folder(point) << "_selected=" << lists.curve_selected(point) << "\n";
    }
}

void write_info(const std::string& path, const Options& options, const ExpectedCounts& expected,
                const SeveralLists* lists) {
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
    if (lists != nullptr) write_several_list_counts(info, *lists);
    if (!info.flush()) throw std::runtime_error("cannot write " + path);
}

void write_orders(const std::filesystem::path& folder, const Options& options, Cp932Encoder& encoder) {
    check_condition_words_stay_in_their_fields();
    const EncodedVocabulary words = encode_vocabulary(encoder);
    SeveralLists lists(options.seed, words);
    const ListedIds& ids = lists.id_lists().front();
    write_id_list((folder / "ids.lst").string(), ids, ListedIds::kRows, options.seed, encoder);
    write_id_list((folder / "ids10.lst").string(), ids, kShortListRows, options.seed, encoder);
    write_combo_list((folder / "combos.lst").string(), lists.combo_lists().front(), words, options.seed, encoder);
    write_several_lists(folder, lists, words, options.seed, encoder);
    const ExpectedCounts expected = write_order_records((folder / "records.csv").string(), options, words, lists);
    std::cout << "wrote " << options.records + 1 << " lines (" << expected.bytes << " bytes) to "
              << (folder / "records.csv").string() << "; expected selections: ids.lst " << expected.ids
              << ", ids10.lst " << expected.ids10 << ", combos.lst " << expected.combos << "\n";
    write_info((folder / "records.info").string(), options, expected, &lists);
}

void write_digits(const std::filesystem::path& folder, const Options& options, Cp932Encoder& encoder) {
    const EncodedVocabulary words = encode_vocabulary(encoder);
    const DigitIds ids = choose_digit_ids(options.seed);
    write_digit_id_list((folder / "ids.lst").string(), ids, options.seed, encoder);
    const ExpectedCounts expected = write_digit_records((folder / "records.csv").string(), options, words, ids, encoder);
    std::cout << "wrote " << options.records + 1 << " lines of digits (" << expected.bytes << " bytes) to "
              << (folder / "records.csv").string() << "; expected selections: ids.lst " << expected.ids << "\n";
    write_info((folder / "records.info").string(), options, expected, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    try {
        Cp932Encoder encoder;
        const std::filesystem::path folder(options.outFolder);
        std::filesystem::create_directories(folder);
        std::filesystem::remove(folder / "records.info");  // the data is incomplete until it is rewritten
        if (options.shape == Shape::Orders) {
            write_orders(folder, options, encoder);
        } else {
            write_digits(folder, options, encoder);
        }
    } catch (const std::exception& error) {
        std::cerr << "generate_bench_data: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
