/*
 * Writes the digit-heavy CSV. The header fields are encoded once in the constructor, then each
 * index gets a line of mostly numeric fields built from the shared random stream, with three
 * vocabulary words at the end. Only the customer id field is built with the id letter; the product
 * number uses 'P', and the phone, JAN, date and lot fields are digits and hyphens. The caller
 * checks this line by line with count_id_shapes.
 */
#include "bench/digit_records.h"

#include <chrono>

#include "bench/record_digits.h"

namespace tovrik::bench {

namespace {

constexpr const char* kHeaderFields[] = {
    "伝票番号", "行番号", "受注日", "受注時刻", "得意先ID", "支店番号", "郵便番号", "電話番号",
    "FAX番号", "商品番号", "JANコード", "数量", "単価", "金額", "消費税", "税込金額",
    "出荷予定日", "ロット番号", "担当者番号", "倉庫", "状態", "備考",
};

// Writes the date with no separators: the year, then a two-digit month and day, eight digits for a
// four-digit year.
void append_compact_date(std::string& out, std::chrono::year_month_day date) {  // 20240131
    append_digits(out, static_cast<std::uint64_t>(static_cast<int>(date.year())));
    append_digits(out, static_cast<unsigned>(date.month()), 2);
    append_digits(out, static_cast<unsigned>(date.day()), 2);
}

// Fixed lines, regional lines and mobile numbers, as 03-1234-5678, 045-123-4567,
// 0267-12-3456 and 090-1234-5678 are written.
void append_phone(std::string& out, BenchRandom& random) {
    // Forms 0 to 2 give 0d-dddd-dddd, 3 to 5 give 0dd-ddd-dddd and 6 to 7 give 0ddd-dd-dddd, ten
    // digits each. Form 8 gives 090-dddd-dddd and form 9 gives 080-dddd-dddd, eleven digits.
    const std::uint32_t form = random.below(10);
    out += '0';
    if (form < 3) {
        append_random_digits(out, 1, random);
        out += '-';
        append_random_digits(out, 4, random);
    } else if (form < 6) {
        append_random_digits(out, 2, random);
        out += '-';
        append_random_digits(out, 3, random);
    } else if (form < 8) {
        append_random_digits(out, 3, random);
        out += '-';
        append_random_digits(out, 2, random);
    } else {
        out += form == 8 ? "90-" : "80-";
        append_random_digits(out, 4, random);
    }
    out += '-';
    append_random_digits(out, 4, random);
}

// A JAN code of a Japanese maker: 49, ten digits and the check digit.
void append_jan_code(std::string& out, BenchRandom& random) {
    char digits[13] = {'4', '9'};
    for (int i = 2; i < 12; ++i) digits[i] = static_cast<char>('0' + random.below(10));
    std::uint32_t sum = 0;
    // Weights the twelve digits 1, 3, 1, 3 from the left. A sum of 97 gives a check digit of (10 -
    // 7) % 10 = 3, and a sum ending in 0 gives 0 rather than 10.
    for (int i = 0; i < 12; ++i) sum += static_cast<std::uint32_t>(digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    digits[12] = static_cast<char>('0' + (10 - sum % 10) % 10);
    // Appended by length because the array holds no terminating zero.
    out.append(digits, sizeof digits);
}

}  // namespace

DigitRecordWriter::DigitRecordWriter(const EncodedVocabulary& words, const DigitIds& ids,
                                     std::uint64_t recordCount, Cp932Encoder& encoder)
    : words_(words), ids_(ids), recordCount_(recordCount) {
    // These header fields are this file's own, not the vocabulary's headerFields. The encoder is
    // used only here, while words and ids stay held by reference.
    for (const char* field : kHeaderFields) headerFields_.push_back(encoder.encode(field));
}

void DigitRecordWriter::append_header(std::string& out) const {
    for (std::size_t i = 0; i < headerFields_.size(); ++i) {
        if (i != 0) out += ',';
        out += headerFields_[i];
    }
    out += "\r\n";
}

std::uint32_t DigitRecordWriter::unlisted_customer(BenchRandom& random) const {
    for (;;) {
        // Redraws until the number is not listed. Each retry takes another value from the shared
        // stream.
        const std::uint32_t number = random.below(kDigitIdNumbers);
        if (!ids_.listed.contains(number)) return number;
    }
}

void DigitRecordWriter::append_record(std::string& out, std::uint64_t index, int listedRow,
                                      BenchRandom& random) const {
    using namespace std::chrono;
    const std::uint32_t customer =
        listedRow >= 0 ? ids_.numbers[static_cast<std::size_t>(listedRow)] : unlisted_customer(random);
    const year_month_day orderDay = day_of_order(index, recordCount_);

    // Slip numbers start at 2400000001, so every slip number has ten digits.
    append_digits(out, 2'400'000'001ULL + index);  // 伝票番号
    out += ',';
    append_digits(out, random.between(1, 5));  // 行番号
    out += ',';
    append_compact_date(out, orderDay);  // 受注日
    out += ',';
    // Time as hhmmss, with the hour from 08 to 19.
    append_digits(out, random.between(8, 19), 2);  // 受注時刻
    append_digits(out, random.below(60), 2);
    append_digits(out, random.below(60), 2);
    out += ',';
    out += digit_id(customer);  // 得意先ID
    out += ',';
    // The branch is zero-padded to four digits, 0001 to 0250.
    append_digits(out, random.between(1, 250), 4);  // 支店番号
    out += ',';
    append_random_digits(out, 3, random);  // 郵便番号
    out += '-';
    append_random_digits(out, 4, random);
    out += ',';
    append_phone(out, random);  // 電話番号
    out += ',';
    append_phone(out, random);  // FAX番号
    out += ',';
    out += 'P';  // 商品番号: seven digits, like the ids, behind another letter
    append_random_digits(out, 7, random);
    out += ',';
    append_jan_code(out, random);  // JANコード
    out += ',';
    const std::uint32_t quantity = random.below(4) == 0 ? random.between(10, 200) : random.between(1, 9);
    // Prices run from 100 to 99800 yen in steps of 10.
    const std::uint64_t unitPrice = random.between(10, 9980) * 10ULL;
    const std::uint64_t amount = quantity * unitPrice;
    const std::uint64_t tax = amount / 10;
    append_digits(out, quantity);  // 数量
    out += ',';
    append_digits(out, unitPrice);  // 単価
    out += ',';
    append_digits(out, amount);  // 金額
    out += ',';
    append_digits(out, tax);  // 消費税
    out += ',';
    append_digits(out, amount + tax);  // 税込金額
    out += ',';
    // Adding days through sys_days rolls the month and year over, so the shipping date is always a
    // real day 1 to 7 days after the order.
    append_compact_date(out, year_month_day{sys_days{orderDay} + days{random.between(1, 7)}});  // 出荷予定日
    out += ',';
    // The lot is the two-digit year, the two-digit month and three random digits, seven digits in
    // all with no letter before them.
    append_digits(out, static_cast<std::uint64_t>(static_cast<int>(orderDay.year())) % 100, 2);  // ロット番号
    append_digits(out, static_cast<unsigned>(orderDay.month()), 2);
    append_random_digits(out, 3, random);
    out += ',';
    append_digits(out, random.between(10001, 10480));  // 担当者番号
    out += ',';
    out += words_.warehouses.draw(random);  // 倉庫
    out += ',';
    out += words_.orderStates.draw(random);  // 状態
    out += ',';
    out += words_.remarks.draw(random);  // 備考
    out += "\r\n";
}

}  // namespace tovrik::bench
