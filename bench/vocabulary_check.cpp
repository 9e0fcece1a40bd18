/*
 * Checks at start-up that no prefecture, product or order-state word occurs inside any other value
 * the records can hold. all_field_values lists every header, place, company, person, product,
 * state, warehouse, payment and remark value, tagged with its kind. It builds company names from a
 * name, a suffix and an optional prefix, and person names from family and given names.
 * check_condition_words_stay_in_their_fields then searches every value for each condition word. It
 * skips only the word's own entry and throws on the first other hit.
 */
#include "bench/vocabulary_check.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/business_vocabulary.h"

namespace tovrik::bench {

namespace {

// The kind lets a word equal itself in its own field while still failing if it matches a value of
// another kind.
enum class FieldKind { Header, Prefecture, City, Company, Person, Product, State, Warehouse, Payment, Remark };

struct FieldValue {
    FieldKind kind;
    std::string utf8;
};

// Every Japanese value a field can take, composite names spelled out in full.
// UTF-8 substrings always start at a character, as the matcher's do in CP932.
std::vector<FieldValue> all_field_values(const BusinessVocabulary& words) {
    std::vector<FieldValue> values;
    for (const char* field : words.headerFields) values.push_back({FieldKind::Header, field});
    for (const auto& prefecture : words.prefectures) values.push_back({FieldKind::Prefecture, prefecture.utf8});
    for (const char* city : words.cities) values.push_back({FieldKind::City, city});
    for (const char* name : words.companyNames) {
        for (const char* suffix : words.companySuffixes) {
            // Each name and suffix gives the plain form plus each prefix placed before it and
            // after it. For example, 2 names, 3 suffixes and 2 prefixes give 2 × 3 × (1 + 2 × 2) =
            // 30 company values.
            const std::string base = std::string(name) + suffix;
            values.push_back({FieldKind::Company, base});
            for (const char* prefix : words.companyPrefixes) {
                values.push_back({FieldKind::Company, prefix + base});
                values.push_back({FieldKind::Company, base + prefix});
            }
        }
    }
    for (const char* family : words.familyNames) {
        // Every family name is paired with every given name.
        for (const char* given : words.givenNames) values.push_back({FieldKind::Person, std::string(family) + given});
    }
    for (const auto& product : words.products) values.push_back({FieldKind::Product, product.utf8});
    for (const auto& state : words.orderStates) values.push_back({FieldKind::State, state.utf8});
    for (const char* warehouse : words.warehouses) values.push_back({FieldKind::Warehouse, warehouse});
    for (const auto& payment : words.paymentMethods) values.push_back({FieldKind::Payment, payment.utf8});
    for (const auto& remark : words.remarks) values.push_back({FieldKind::Remark, remark.utf8});
    return values;
}

bool is_condition_kind(FieldKind kind) {
    return kind == FieldKind::Prefecture || kind == FieldKind::Product || kind == FieldKind::State;
}

}  // namespace

void check_condition_words_stay_in_their_fields() {
    const std::vector<FieldValue> values = all_field_values(business_vocabulary());
    for (const FieldValue& condition : values) {
        if (!is_condition_kind(condition.kind)) continue;
        for (const FieldValue& value : values) {
            // Only an entry of the same kind with exactly the same text is excused. The same text
            // under another kind fails, and so does a longer value of the same kind that contains
            // the word, such as one product name inside another.
            const bool itself = value.kind == condition.kind && value.utf8 == condition.utf8;
            // find searches bytes, and every condition word is tested against every value. The
            // cost therefore grows with the number of condition words times the number of values.
            if (!itself && value.utf8.find(condition.utf8) != std::string::npos) {
                throw std::runtime_error("condition word \"" + condition.utf8 + "\" also occurs in \"" +
                                         value.utf8 + "\"");
            }
        }
    }
}

}  // namespace tovrik::bench
