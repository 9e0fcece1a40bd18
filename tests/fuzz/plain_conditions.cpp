#include "tests/fuzz/plain_conditions.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extract/text/text_conversion.h"
#include "extract/text/text_encoding.h"

namespace tovrik::fuzz {

namespace {

// The characters JIS X 0208's mapping gives CP932 codes for which Windows'
// gives others, each with Windows' one: 〜 and ～ for 8160, and so on.
constexpr std::pair<std::string_view, std::string_view> kOtherSpellings[] = {
    {"〜", "～"}, {"‖", "∥"}, {"−", "－"}, {"—", "―"}, {"¢", "￠"}, {"£", "￡"}, {"¬", "￢"},
};

// The text as its characters: in CP932 each one decoded to UTF-8 (marked "u"),
// or its bytes (marked "b") when it is none; in UTF-8 each one's bytes, with
// Windows' character for another spelling when the conditions were converted
// from CP932 (whose code stands for both).
std::vector<std::string> characters(const ConditionTable& table, std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = char_length(table.encoding, text, i);
        const std::string_view bytes = text.substr(i, length);
        std::optional<std::string> decoded;
        if (table.encoding == Encoding::Cp932) decoded = convert_text(bytes, Encoding::Cp932, Encoding::Utf8);
        std::string_view own = bytes;
        for (const auto& [other, windows] : kOtherSpellings)
            if (table.convertedFromCp932 && bytes == other) own = windows;
        out.push_back(decoded ? "u" + *decoded : "b" + std::string(own));
        i += length;
    }
    return out;
}

}  // namespace

bool plain_selects(const ConditionTable& table, std::string_view line) {
    if (line.empty()) return false;  // no condition occurs in an empty line, an empty one included
    const std::vector<std::string> lineChars = characters(table, line);
    for (int r = 1; r <= table.S_Cnt; ++r) {
        if (table.unmatchable[r]) continue;
        bool holds = true;
        for (int k = 1; k <= table.S_Num[r] && holds; ++k) {
            const std::vector<std::string> wanted = characters(table, table.S_Str[r][k]);
            holds = std::search(lineChars.begin(), lineChars.end(), wanted.begin(), wanted.end()) != lineChars.end();
        }
        if (holds) return true;
    }
    return false;
}

}  // namespace tovrik::fuzz
