#include "tests/fuzz/plain_conditions.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "extract/text/text_conversion.h"
#include "extract/text/text_encoding.h"

namespace tovrik::fuzz {

namespace {

// The text as its characters: in CP932 each one decoded to UTF-8 (marked "u"),
// or its bytes (marked "b") when it is none; in UTF-8 each one's bytes.
std::vector<std::string> characters(Encoding encoding, std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = char_length(encoding, text, i);
        const std::string_view bytes = text.substr(i, length);
        std::optional<std::string> decoded;
        if (encoding == Encoding::Cp932) decoded = convert_text(bytes, Encoding::Cp932, Encoding::Utf8);
        out.push_back(decoded ? "u" + *decoded : "b" + std::string(bytes));
        i += length;
    }
    return out;
}

}  // namespace

bool plain_selects(const ConditionTable& table, std::string_view line) {
    if (line.empty()) return false;  // no condition occurs in an empty line, an empty one included
    const std::vector<std::string> lineChars = characters(table.encoding, line);
    for (int r = 1; r <= table.S_Cnt; ++r) {
        if (table.unmatchable[r]) continue;
        bool holds = true;
        for (int k = 1; k <= table.S_Num[r] && holds; ++k) {
            const std::vector<std::string> wanted = characters(table.encoding, table.S_Str[r][k]);
            holds = std::search(lineChars.begin(), lineChars.end(), wanted.begin(), wanted.end()) != lineChars.end();
        }
        if (holds) return true;
    }
    return false;
}

}  // namespace tovrik::fuzz
