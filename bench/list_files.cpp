/*
 * Builds each list file's text in memory and writes it to disk in one call. The text is a title
 * comment, a comment saying how rows match, then the rows, with a comment before every hundredth
 * row giving the number of the row that follows. write_id_list and write_digit_id_list share
 * write_one_condition_list and pass it a lambda that yields row i's condition. write_combo_list
 * joins two or three words with "|". Only comment text goes through the encoder; condition text is
 * appended exactly as the callers' objects return it.
 */
#include "bench/list_files.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace tovrik::bench {

namespace {

// trunc lets a shorter list replace a longer one whole. A failed open makes the write fail too,
// and the flush result catches either case and throws with the path.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

// The encoder is passed by non-const reference, so one encoder object serves every comment line of
// every file.
void append_comment(std::string& out, const std::string& utf8, Cp932Encoder& encoder) {
    out += '\'';
    out += encoder.encode(utf8);
    out += "\r\n";
}

// "（ベンチマーク用、シード 1）", with "、リスト b" before the bracket for list b.
std::string title_note(std::uint64_t seed, char letter) {
    std::string note = "ベンチマーク用、シード " + std::to_string(seed);
    // A letter of '\0' means no letter, matching the header's default, and leaves the list part
    // out of the note.
    if (letter != '\0') note += std::string("、リスト ") + letter;
    return "（" + note + "）";
}

// A list of one condition a row, under its title, with a comment before every
// hundredth row.
template <class Condition>
void write_one_condition_list(const std::string& path, const std::string& title, std::size_t rowCount,
                              Condition condition, Cp932Encoder& encoder) {
    std::string out;
    append_comment(out, title, encoder);
    append_comment(out, " 一行に条件一つ：どれか一つを含む行を抽出する", encoder);
    for (std::size_t row = 0; row < rowCount; ++row) {
        // Zero-based row 100 is the 101st row, so " 101件目から" goes just before it. Row 0 gets no
        // marker because the two title comments already head the list.
        if (row != 0 && row % 100 == 0) append_comment(out, " " + std::to_string(row + 1) + "件目から", encoder);
        out += condition(row);
        out += "\r\n";
    }
    write_file(path, out);
}

}  // namespace

void write_id_list(const std::string& path, const ListedIds& ids, std::size_t rowCount, std::uint64_t seed,
                   Cp932Encoder& encoder, char letter) {
    // rowCount sets how many leading rows the file holds, so shorter lists for the curve start
    // with the same rows as the full one.
    write_one_condition_list(path, " 得意先コードと商品コード" + title_note(seed, letter), rowCount,
                             [&](std::size_t row) { return ids.condition(row); }, encoder);
}

void write_combo_list(const std::string& path, const ComboConditions& combos, const EncodedVocabulary& words,
                      std::uint64_t seed, Cp932Encoder& encoder, char letter) {
    std::string out;
    append_comment(out, " 都道府県・商品名・状態の組み合わせ" + title_note(seed, letter), encoder);
    append_comment(out, " 「|」で区切った条件をすべて含む行を抽出する", encoder);
    // Counts rows for the hundred-row markers, since the range-for has no index.
    std::size_t written = 0;
    for (const ComboRow& row : combos.rows()) {
        if (written != 0 && written % 100 == 0) {
            append_comment(out, " " + std::to_string(written + 1) + "件目から", encoder);
        }
        // Pointers into words avoid copying each word. The product is always present, and the
        // prefecture is dropped when it is kAnyValue. The state comes first when stateFirst is
        // set; otherwise it comes last, unless it is kAnyValue.
        std::vector<const std::string*> conditions;
        if (row.stateFirst) conditions.push_back(&words.orderStates.word(static_cast<std::size_t>(row.state)));
        if (row.prefecture != kAnyValue) {
            conditions.push_back(&words.prefectures.word(static_cast<std::size_t>(row.prefecture)));
        }
        conditions.push_back(&words.products.word(static_cast<std::size_t>(row.product)));
        if (row.state != kAnyValue && !row.stateFirst) {
            conditions.push_back(&words.orderStates.word(static_cast<std::size_t>(row.state)));
        }
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            if (i != 0) out += '|';
            out += *conditions[i];
        }
        out += "\r\n";
        ++written;
    }
    write_file(path, out);
}

void write_digit_id_list(const std::string& path, const DigitIds& ids, std::uint64_t seed, Cp932Encoder& encoder) {
    // There is one digit list, so it takes no letter and always writes all DigitIds::kRows rows.
    write_one_condition_list(path, " 得意先ID（英字一文字と数字七桁、ベンチマーク用、シード " + std::to_string(seed) + "）",
                             DigitIds::kRows, [&](std::size_t row) { return ids.condition(row); }, encoder);
}

}  // namespace tovrik::bench
