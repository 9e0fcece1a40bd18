/*
 * Builds the order CSV one line at a time into a caller's string, drawing every field from the
 * CP932 word tables and from a random stream the caller shares across all lines. append_header
 * comes first, then append_record for each index in turn, and each call returns the facts that the
 * list counts need. Because the stream is shared, every draw's position fixes the bytes of all
 * later lines. Customers and product codes that are not listed are redrawn until they miss the
 * one-condition list, so a listed id appears only where a listed row was asked for.
 */
#include "bench/business_records.h"

#include <chrono>

#include "bench/record_digits.h"

namespace tovrik::bench {

// The vocabulary and ids are held by reference, so both must outlive the writer. recordCount_ is
// passed with each index to day_of_order to get the order date.
BusinessRecordWriter::BusinessRecordWriter(const EncodedVocabulary& words, const ListedIds& ids,
                                           std::uint64_t recordCount)
    : words_(words), ids_(ids), recordCount_(recordCount) {}

// Fields are joined with plain commas and are never quoted. The line ends in CR LF, as the records
// do.
void BusinessRecordWriter::append_header(std::string& out) const {
    for (std::size_t i = 0; i < words_.headerFields.size(); ++i) {
        if (i != 0) out += ',';
        out += words_.headerFields[i];
    }
    out += "\r\n";
}

// Redraws until the number is not in the list's customer set. Each rejected draw takes another
// value from the shared stream, so all later fields depend on how often this loops.
std::uint32_t BusinessRecordWriter::unlisted_customer(BenchRandom& random) const {
    for (;;) {
        const std::uint32_t number = random.below(kCustomerNumbers);
        if (!ids_.customerNumbers.contains(number)) return number;
    }
}

std::uint32_t BusinessRecordWriter::unlisted_product_code(BenchRandom& random) const {
    for (;;) {
        const auto product = static_cast<std::uint32_t>(words_.products.draw_index(random));
        // The code is the product index times kVariantsPerProduct plus a variant below that, so
        // dividing by kVariantsPerProduct gives the product back; append_record relies on this.
        // The product is drawn at its weight, so popular products get more codes in the file.
        const std::uint32_t number = product * kVariantsPerProduct + random.below(kVariantsPerProduct);
        if (!ids_.productNumbers.contains(number)) return number;
    }
}

void BusinessRecordWriter::append_company(std::string& out, BenchRandom& random) const {
    // form is uniform over 0 to 9. Values 0 to 5 put the prefix before the name (six in ten), 6 to
    // 8 put it after the suffix (three in ten), and 9 leaves it out. The prefix is drawn even when
    // it is not used, so each form takes the same number of values from the stream.
    const std::uint32_t form = random.below(10);
    const std::string& prefix = words_.companyPrefixes.draw(random);
    if (form < 6) out += prefix;
    out += words_.companyNames.draw(random);
    out += words_.companySuffixes.draw(random);
    if (form >= 6 && form < 9) out += prefix;
}

void BusinessRecordWriter::append_order_date(std::string& out, std::uint64_t index) const {
    // Writes the year, then a zero-padded two-digit month and day, separated by slashes, as
    // yyyy/mm/dd.
    const std::chrono::year_month_day date = day_of_order(index, recordCount_);
    append_digits(out, static_cast<std::uint64_t>(static_cast<int>(date.year())));
    out += '/';
    append_digits(out, static_cast<unsigned>(date.month()), 2);
    out += '/';
    append_digits(out, static_cast<unsigned>(date.day()), 2);
}

RecordFacts BusinessRecordWriter::append_record(std::string& out, std::uint64_t index, int listedRow,
                                                BenchRandom& random) const {
    // A listed row is either a customer row or a product row, never both. At most one of the two
    // ids comes from the list, and the other is drawn unlisted.
    const bool listedCustomer = listedRow != kNoListedId && ListedIds::is_customer_row(static_cast<std::size_t>(listedRow));
    const bool listedProduct = listedRow != kNoListedId && !listedCustomer;

    const std::uint32_t customer =
        listedCustomer ? ids_.numbers[static_cast<std::size_t>(listedRow)] : unlisted_customer(random);
    const std::uint32_t productNumber =
        listedProduct ? ids_.numbers[static_cast<std::size_t>(listedRow)] : unlisted_product_code(random);
    // Undoes how the code was built, giving the product whose name and unit price the line
    // carries, so the name, code and price always agree.
    const std::size_t product = productNumber / kVariantsPerProduct;
    // The prefecture and state are kept as indexes because RecordFacts returns them for counting
    // the combo lists' selections.
    const std::size_t prefecture = words_.prefectures.draw_index(random);
    const std::size_t state = words_.orderStates.draw_index(random);

    // Slip numbers start at 240000001 and rise by one per index, so each is unique within the
    // file.
    append_digits(out, 240'000'001ULL + index);  // 伝票番号
    out += ',';
    append_order_date(out, index);  // 受注日
    out += ',';
    out += customer_id(customer);  // 得意先コード
    out += ',';
    append_company(out, random);  // 得意先名
    out += ',';
    out += words_.familyNames.draw(random);  // 担当者
    out += words_.givenNames.draw(random);
    out += ',';
    append_random_digits(out, 3, random);  // 郵便番号
    out += '-';
    append_random_digits(out, 4, random);
    out += ',';
    out += words_.prefectures.word(prefecture);  // 都道府県
    out += ',';
    out += words_.cities.draw(random);  // 市区町村
    out += ',';
    append_digits(out, random.between(1, 9));  // 番地
    out += '-';
    append_digits(out, random.between(1, 30));
    out += '-';
    append_digits(out, random.between(1, 20));
    out += ',';
    out += '0';  // 電話番号
    append_random_digits(out, 1, random);
    out += '-';
    append_random_digits(out, 4, random);
    out += '-';
    append_random_digits(out, 4, random);
    out += ',';
    out += product_code(productNumber);  // 商品コード
    out += ',';
    out += words_.products.word(product);  // 商品名
    out += ',';
    // One order in four (below(4) == 0) is a bulk order of 10 to 200; the rest are 1 to 9.
    const std::uint32_t quantity = random.below(4) == 0 ? random.between(10, 200) : random.between(1, 9);
    const std::uint64_t unitPrice = words_.unitPrices[product];
    // The product is computed in 64 bits because unitPrice is 64-bit.
    const std::uint64_t amount = quantity * unitPrice;
    append_digits(out, quantity);  // 数量
    out += ',';
    append_digits(out, unitPrice);  // 単価
    out += ',';
    append_digits(out, amount);  // 金額
    out += ',';
    // Tax is a tenth of the amount, rounded down by integer division: an amount of 1234 gives 123.
    append_digits(out, amount / 10);  // 消費税
    out += ',';
    out += words_.orderStates.word(state);  // 状態
    out += ',';
    out += words_.warehouses.draw(random);  // 倉庫
    out += ',';
    out += words_.paymentMethods.draw(random);  // 支払方法
    out += ',';
    out += words_.remarks.draw(random);  // 備考
    out += "\r\n";
    // The draws above follow the stream's order. Adding, removing or moving a draw changes every
    // later record for the same seed.
    return {prefecture, product, state, customer, productNumber};
}

}  // namespace tovrik::bench
