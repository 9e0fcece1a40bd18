#include "tests/fuzz/plain_conditions.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extract/text/folding.h"
#include "extract/text/text_conversion.h"
#include "extract/text/text_encoding.h"
#include "extract/text/utf16.h"

namespace tovrik::fuzz {

namespace {

// The characters JIS X 0208's mapping gives CP932 codes for which Windows'
// gives others, each with Windows' one: 〜 and ～ for 8160, and so on.
constexpr std::pair<std::string_view, std::string_view> kOtherSpellings[] = {
    {"〜", "～"}, {"‖", "∥"}, {"−", "－"}, {"—", "―"}, {"¢", "￠"}, {"£", "￡"}, {"¬", "￢"},
};

// Half-width kana that take a mark, and the katakana they make with it.
constexpr std::pair<std::string_view, std::string_view> kVoiced[] = {
    {"ｶ", "ガ"}, {"ｷ", "ギ"}, {"ｸ", "グ"}, {"ｹ", "ゲ"}, {"ｺ", "ゴ"}, {"ｻ", "ザ"}, {"ｼ", "ジ"},
    {"ｽ", "ズ"}, {"ｾ", "ゼ"}, {"ｿ", "ゾ"}, {"ﾀ", "ダ"}, {"ﾁ", "ヂ"}, {"ﾂ", "ヅ"}, {"ﾃ", "デ"},
    {"ﾄ", "ド"}, {"ﾊ", "バ"}, {"ﾋ", "ビ"}, {"ﾌ", "ブ"}, {"ﾍ", "ベ"}, {"ﾎ", "ボ"}, {"ｳ", "ヴ"},
};
constexpr std::pair<std::string_view, std::string_view> kSemiVoiced[] = {
    {"ﾊ", "パ"}, {"ﾋ", "ピ"}, {"ﾌ", "プ"}, {"ﾍ", "ペ"}, {"ﾎ", "ポ"},
};

char32_t code_point(std::string_view utf8Char) {
    const auto b0 = static_cast<unsigned char>(utf8Char[0]);
    if (utf8Char.size() == 1) return b0;
    char32_t c = b0 & (0xFF >> (utf8Char.size() + 1));
    for (std::size_t k = 1; k < utf8Char.size(); ++k) c = c << 6 | (static_cast<unsigned char>(utf8Char[k]) & 0x3F);
    return c;
}


// The text as its characters: each one as UTF-8 (marked "u"), or its bytes
// (marked "b") when it is none; in UTF-8, Windows' character for another
// spelling when the conditions were converted from CP932 (whose code stands
// for both).
std::vector<std::string> characters_as_written(const ConditionList& list, std::string_view text) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = char_length(list.encoding, text, i);
        const std::string_view bytes = text.substr(i, length);
        std::optional<std::string> decoded;
        if (list.encoding == Encoding::Cp932) decoded = convert_text(bytes, Encoding::Cp932, Encoding::Utf8);
        else if (static_cast<unsigned char>(bytes[0]) < 0x80 || length > 1) decoded = std::string(bytes);
        if (decoded && list.convertedFromCp932)
            for (const auto& [other, windows] : kOtherSpellings)
                if (*decoded == other) decoded = std::string(windows);
        chars.push_back(decoded ? "u" + *decoded : "b" + std::string(bytes));
        i += length;
    }
    return chars;
}

// The characters folded as the list folds.
std::vector<std::string> folded_characters(const ConditionList& list, std::vector<std::string> chars) {
    if (!list.folding.any()) return chars;
    std::vector<std::string> folded;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if (chars[k][0] != 'u') {
            folded.push_back(chars[k]);
            continue;
        }
        const std::string_view c = std::string_view(chars[k]).substr(1);
        if (list.folding.ignoreWidth && k + 1 < chars.size() && (chars[k + 1] == "uﾞ" || chars[k + 1] == "uﾟ")) {
            std::string_view joined;
            for (const auto& [kana, made] : chars[k + 1] == "uﾞ" ? std::span<const std::pair<std::string_view, std::string_view>>(kVoiced)
                                                                 : std::span<const std::pair<std::string_view, std::string_view>>(kSemiVoiced))
                if (c == kana) joined = made;
            if (!joined.empty()) {
                folded.push_back("u" + std::string(joined));
                ++k;
                continue;
            }
        }
        std::string utf8 = "u";
        append_utf8(utf8, fold_character(code_point(c), list.folding));
        folded.push_back(std::move(utf8));
    }
    return folded;
}

std::vector<std::string> characters(const ConditionList& list, std::string_view text) {
    return folded_characters(list, characters_as_written(list, text));
}

// The fields of a line as their characters, split at commas as written (a
// full-width comma is none), or read quoted: a field that begins with a
// quote runs to the quote that closes it, "" in it is one quote, and what
// follows its closing quote up to a comma is its own; one that never closes
// runs to the line's end. Each field is then folded as the list folds.
std::vector<std::vector<std::string>> fields(const ConditionList& list, std::string_view line) {
    const std::vector<std::string> chars = characters_as_written(list, line);
    std::vector<std::vector<std::string>> out(1);
    enum { Start, Plain, Quoted, QuoteSeen } at = Start;
    for (const std::string& c : chars) {
        const bool comma = c == "u,", quote = c == "u\"";
        if (at == Quoted) {
            if (quote) at = QuoteSeen;
            else out.back().push_back(c);
            continue;
        }
        if (at == QuoteSeen) {
            if (quote) {
                out.back().push_back(c);
                at = Quoted;
                continue;
            }
            at = Plain;
        }
        if (comma) {
            out.emplace_back();
            at = Start;
        } else if (at == Start && quote && list.quoted) {
            at = Quoted;
        } else {
            out.back().push_back(c);
            at = Plain;
        }
    }
    for (std::vector<std::string>& field : out) field = folded_characters(list, std::move(field));
    return out;
}

}  // namespace

bool plain_row_holds(const ConditionList& list, const ConditionRow& row, std::string_view line) {
    if (line.empty() || row.unmatchable) return false;  // nothing occurs in an empty line, nothing empty either
    const std::vector<std::string> lineChars = characters(list, line);
    for (const Condition& condition : row.conditions) {
        if (condition.text.empty()) continue;
        const std::vector<std::string> wanted = characters(list, condition.text);
        if (condition.hold == Condition::Hold::WholeField) {
            const auto all = fields(list, line);
            if (std::find(all.begin(), all.end(), wanted) == all.end()) return false;
        } else if (std::search(lineChars.begin(), lineChars.end(), wanted.begin(), wanted.end()) == lineChars.end()) {
            return false;
        }
    }
    return true;
}

bool plain_selects(const ConditionList& list, std::string_view line) {
    for (const ConditionRow& row : list.rows)
        if (plain_row_holds(list, row, line)) return true;
    return false;
}

}  // namespace tovrik::fuzz
