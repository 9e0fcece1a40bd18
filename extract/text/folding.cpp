#include "extract/text/folding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstring>
#include <mutex>
#include <optional>

#include "extract/text/cp932.h"
#include "extract/text/cp932_chunk_masks.h"
#include "extract/text/sjis.h"
#include "extract/text/utf16.h"

namespace tovrik {

namespace {

// Katakana for the half-width forms U+FF61 to U+FF9F.
constexpr std::array<char16_t, 0x3F> kHalfWidthKana{
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

constexpr char32_t kVoicedMark = 0xFF9E, kSemiVoicedMark = 0xFF9F;

// The katakana a half-width one makes with the mark after it; 0 for none.
char32_t with_mark(char32_t kana, char32_t mark) {
    const bool kaToTo = kana >= 0x30AB && kana <= 0x30C8 && kana != 0x30C3;  // カ to ト but ッ
    const bool haToHo = kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0;
    if (mark == kVoicedMark) {
        if (kana == 0x30A6) return 0x30F4;  // ヴ
        // The voiced ones follow their plain ones at once: カ ガ キ ギ ... (ツ ヅ too).
        if (kaToTo && ((kana <= 0x30C1 && (kana - 0x30AB) % 2 == 0) || (kana >= 0x30C4 && (kana - 0x30C4) % 2 == 0)))
            return kana + 1;
        if (haToHo) return kana + 1;
        return 0;
    }
    return haToHo ? kana + 2 : 0;
}

char32_t fold_width(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
    if (c == 0x3000) return 0x20;
    if (c >= 0xFF61 && c <= 0xFF9F) return kHalfWidthKana[c - 0xFF61];
    switch (c) {
    case 0x00A2: return 0xFFE0;
    case 0x00A3: return 0xFFE1;
    case 0x00AC: return 0xFFE2;
    case 0x00AF: return 0xFFE3;
    case 0x00A6: return 0xFFE4;
    case 0x00A5: return 0xFFE5;
    case 0x20A9: return 0xFFE6;
    default: return c;
    }
}

char32_t fold_case(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) ||
        (c >= 0x0410 && c <= 0x042F))
        return c + 0x20;
    if (c == 0x0401) return 0x0451;  // Ё
    return c;
}

// One character of the text: its code point and its length in bytes, or no
// character (kNoCharacter) for bytes that are none.
struct Decoded {
    char32_t c;
    std::size_t length;
    unsigned code;  // CP932: the character's code
};

Decoded decode(std::string_view text, std::size_t i, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        const std::size_t length = utf8::char_length(text, i);
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (length == 1) return {b0 < 0x80 ? b0 : cp932::kNoCharacter, 1, 0};
        char32_t c = b0 & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        return {c, length, 0};
    }
    const std::size_t length = sjis::char_length(text, i);
    unsigned code = static_cast<unsigned char>(text[i]);
    if (length == 2) code = code << 8 | static_cast<unsigned char>(text[i + 1]);
    return {cp932::character_of(code), length, code};
}



}  // namespace

char32_t fold_character(char32_t c, const Folding& folding) {
    if (folding.ignoreWidth) c = fold_width(c);
    if (folding.ignoreCase) c = fold_case(c);
    return c;
}

namespace {

// What each CP932 code folds to under one folding, worked out once: a code
// that is a character folds to the lowest code of its folded character; one
// that is none (or has no code to fold to) stays. Half-width kana (A6-DD)
// that make one character with the mark after them are noted apart.
struct Cp932FoldTable {
    std::vector<std::uint16_t> codes = std::vector<std::uint16_t>(0x10000);  // by lead << 8 | trail, and single bytes
    // joined[b - 0xA6][mark - 0xDE]: the code of half-width kana b with the
    // mark DE or DF, 0 when they make no character.
    std::uint16_t joined[0xDE - 0xA6][2] = {};
    // Lead and trail bytes (sjis.h), looked up rather than compared.
    bool lead[256] = {}, trail[256] = {};
    // Whether a two-byte code folds to another: one bit each, by lead << 8 | trail.
    std::vector<std::uint64_t> changeBits = std::vector<std::uint64_t>(0x10000 / 64);
    // What the chunk masks are asked: the second bytes of the codes of
    // leads 82 and 83 that fold, and capitals or half-width kana.
    Cp932ChunkQuestion question;
    bool code_changes(unsigned code) const { return (changeBits[code >> 6] >> (code & 63) & 1) != 0; }

    explicit Cp932FoldTable(const Folding& folding) {
        for (unsigned b = 0; b < 256; ++b) {
            lead[b] = sjis::is_lead(static_cast<unsigned char>(b));
            trail[b] = sjis::is_trail(static_cast<unsigned char>(b));
        }
        for (unsigned code = 0; code < 0x10000; ++code) {
            codes[code] = static_cast<std::uint16_t>(code);
            if (code >= 0x100 && !(sjis::is_lead(static_cast<unsigned char>(code >> 8)) &&
                                   sjis::is_trail(static_cast<unsigned char>(code & 0xFF))))
                continue;
            const char32_t c = cp932::character_of(code);
            if (c == cp932::kNoCharacter) continue;
            const char32_t f = fold_character(c, folding);
            const std::optional<unsigned> to = f == c ? std::optional<unsigned>(code) : cp932::code_of(f);
            if (to) codes[code] = static_cast<std::uint16_t>(cp932::lowest_code_like(*to));
        }
        question.capitals = folding.ignoreCase;
        question.halfKana = folding.ignoreWidth;
        for (unsigned code = 0x100; code < 0x10000; ++code) {
            if (codes[code] == code) continue;
            changeBits[code >> 6] |= std::uint64_t{1} << (code & 63);
            const auto second = static_cast<unsigned char>(code & 0xFF);
            if ((code >> 8) == 0x82) {
                question.first82 = std::min(question.first82, second);
                question.last82 = std::max(question.last82, second);
            } else if ((code >> 8) == 0x83) {
                question.first83 = std::min(question.first83, second);
                question.last83 = std::max(question.last83, second);
            }
        }
        if (!folding.ignoreWidth) return;
        for (unsigned b = 0xA6; b < 0xDE; ++b)
            for (unsigned m = 0; m < 2; ++m)
                if (const char32_t made = with_mark(fold_character(cp932::character_of(b), folding),
                                                    m == 0 ? kVoicedMark : kSemiVoicedMark))
                    if (const std::optional<unsigned> to = cp932::code_of(made))
                        joined[b - 0xA6][m] = static_cast<std::uint16_t>(cp932::lowest_code_like(*to));
    }
};

const Cp932FoldTable& cp932_fold_table(const Folding& folding) {
    // Each made the first time it is asked for, once for all threads.
    switch ((folding.ignoreCase ? 1 : 0) + (folding.ignoreWidth ? 2 : 0)) {
    case 1: {
        static const Cp932FoldTable table({true, false});
        return table;
    }
    case 2: {
        static const Cp932FoldTable table({false, true});
        return table;
    }
    case 3: {
        static const Cp932FoldTable table({true, true});
        return table;
    }
    default: {
        static const Cp932FoldTable table({false, false});
        return table;
    }
    }
}

// The characters that fold to another one, by what they fold to: the
// inverse of a fold table, for spellings_folding_to.
struct UnfoldTable {
    // (folded, spelling) pairs in rising order of folded, the folded one
    // as a code or code point, the spelling as its bytes.
    std::vector<std::pair<std::uint32_t, std::string>> moved;

    void add(std::uint32_t folded, std::string spelling) { moved.emplace_back(folded, std::move(spelling)); }
    void sort() { std::stable_sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) { return a.first < b.first; }); }
    void append_spellings_of(std::uint32_t folded, std::vector<std::string>& out) const {
        auto it = std::lower_bound(moved.begin(), moved.end(), folded,
                                   [](const auto& entry, std::uint32_t f) { return entry.first < f; });
        for (; it != moved.end() && it->first == folded; ++it) out.push_back(it->second);
    }
};

std::string cp932_bytes(unsigned code) {
    std::string bytes;
    if (code > 0xFF) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
    return bytes;
}

UnfoldTable make_cp932_unfold_table(const Folding& folding) {
    const Cp932FoldTable& table = cp932_fold_table(folding);
    UnfoldTable unfold;
    for (unsigned code = 0; code < 0x10000; ++code)
        if (table.codes[code] != code) unfold.add(table.codes[code], cp932_bytes(code));
    for (unsigned b = 0xA6; b < 0xDE; ++b)
        for (unsigned m = 0; m < 2; ++m)
            if (const unsigned joined = table.joined[b - 0xA6][m])
                unfold.add(joined, cp932_bytes(b << 8 | (0xDE + m)));
    unfold.sort();
    return unfold;
}

// Every code point that folds to another lies in these ranges (a test
// checks it over all of Unicode).
constexpr std::pair<char32_t, char32_t> kFoldingRanges[] = {
    {0x00, 0xFF}, {0x370, 0x4FF}, {0x20A0, 0x20CF}, {0x3000, 0x30FF}, {0xFF00, 0xFFEF}};

UnfoldTable make_utf8_unfold_table(const Folding& folding) {
    UnfoldTable unfold;
    for (const auto& [first, last] : kFoldingRanges)
        for (char32_t c = first; c <= last; ++c)
            if (const char32_t to = fold_character(c, folding); to != c) {
                std::string bytes;
                append_utf8(bytes, c);
                unfold.add(to, std::move(bytes));
            }
    if (folding.ignoreWidth)
        for (char32_t kana = 0xFF66; kana <= 0xFF9D; ++kana)
            for (const char32_t mark : {kVoicedMark, kSemiVoicedMark})
                if (const char32_t joined = with_mark(fold_character(kana, folding), mark)) {
                    std::string bytes;
                    append_utf8(bytes, kana);
                    append_utf8(bytes, mark);
                    unfold.add(joined, std::move(bytes));
                }
    unfold.sort();
    return unfold;
}

// One value for each encoding and folding that folds, made by make(encoding,
// folding) the first time it is asked for, once for all threads: a run folds
// one way, and the others are not made at all. Each caller's make has its own.
template <class T, class Make>
const T& made_per_folding(Encoding encoding, const Folding& folding, Make make) {
    assert(folding.any());
    static std::once_flag made[2][3];
    static std::optional<T> values[2][3];
    const int e = encoding == Encoding::Utf8 ? 1 : 0;
    const int f = (folding.ignoreCase ? 1 : 0) + (folding.ignoreWidth ? 2 : 0) - 1;
    std::call_once(made[e][f], [&] { values[e][f].emplace(make(encoding, folding)); });
    return *values[e][f];
}

const UnfoldTable& unfold_table(Encoding encoding, const Folding& folding) {
    return made_per_folding<UnfoldTable>(encoding, folding, [](Encoding e, const Folding& f) {
        return e == Encoding::Utf8 ? make_utf8_unfold_table(f) : make_cp932_unfold_table(f);
    });
}

// Writes folded bytes at a cursor into room made beforehand, and notes
// where the lengths part.
struct FoldWriter {
    char* at;
    char* const begin;
    std::vector<FoldShift>* shifts;
    void shift(std::size_t original) {
        if (shifts) shifts->push_back({static_cast<std::uint32_t>(at - begin), static_cast<std::uint32_t>(original)});
    }
};

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes of ASCII (every byte below 0x80) with small letters for
// capitals: adding 0x80 - 'A' sets a byte's high bit from 'A' on, adding
// 0x7F - 'Z' from past 'Z' on, and no byte carries into the next.
inline std::uint64_t small_letters(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t fromA = word + (0x80 - 'A') * kOnes;
    const std::uint64_t pastZ = word + (0x7F - 'Z') * kOnes;
    return word | ((fromA & ~pastZ) & kHighBits) >> 2;  // 0x20 in each capital's byte
}

// Copies the run of ASCII bytes at p[i], eight at a time, small letters for
// capitals when case is ignored; returns where the run ends (i when p[i] is
// no ASCII byte, or too few are left).
inline std::size_t copy_ascii_run(const unsigned char* p, std::size_t i, std::size_t n, bool ignoreCase, FoldWriter& w) {
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & kHighBits) break;
        if (ignoreCase) word = small_letters(word);
        std::memcpy(w.at, &word, 8);
        w.at += 8;
        i += 8;
    }
    return i;
}

// The chunk masker folding uses (limit_fold_lanes).
std::atomic<Cp932ChunkMasker> chunkMasker{cp932_chunk_masker()};

// Where the characters of a chunk of 64 bytes start, from its byte `skip`
// on, which starts one (the bytes before are of the characters before).
// A chunk with no character that folds, but for capital ASCII letters, is
// folded whole.
struct Cp932Chunk {
    static constexpr std::size_t kBytes = Cp932ChunkMasks::kBytes;

    std::uint64_t starts = 0;     // where characters start, from skip on
    std::size_t length = kBytes;  // up to the first character that starts past the chunk: 64 or 65

    // p[0] to p[64] must be readable.
    Cp932Chunk(const unsigned char* p, const Cp932ChunkMasks& masks, std::size_t skip, const Cp932FoldTable& table) {
        assert(skip < kBytes);
        const std::uint64_t before = (std::uint64_t{1} << skip) - 1;
        // Lead bytes pair off from the start of each run of them, and the
        // last of a run of odd length takes the byte after it when that can
        // be a trail (sjis.h): the bytes that end a character of two are
        // the second, fourth, ... of a run, and that byte after.
        constexpr std::uint64_t kEven = 0x5555555555555555ull, kOdd = ~kEven;
        const std::uint64_t lead = masks.lead & ~before;
        const std::uint64_t runStarts = lead & ~(lead << 1);
        const std::uint64_t evenCarries = lead + (runStarts & kEven);
        const std::uint64_t oddCarries = lead + (runStarts & kOdd);
        const std::uint64_t evenRuns = lead & ~evenCarries;  // the runs that start at an even byte
        const std::uint64_t oddRuns = lead & ~evenRuns;
        const std::uint64_t oddLengthEnds = ((evenCarries & ~lead) & kOdd) | ((oddCarries & ~lead) & kEven);
        const std::uint64_t seconds = (evenRuns & kOdd) | (oddRuns & kEven) | (oddLengthEnds & masks.trail);
        starts = ~seconds & ~before;
        if ((starts & lead) >> 63 && table.trail[p[64]]) length = kBytes + 1;
    }
};

// Folds the bytes of a chunk from `skip` on that need no table: a copy with
// small letters for capitals when case is ignored. False, with nothing
// written, when a character of them folds otherwise.
// `readable`: how many bytes from p on may be read.
bool fold_cp932_chunk(const unsigned char* p, std::size_t readable, const Cp932ChunkMasks& masks,
                      const Cp932Chunk& chunk, std::size_t skip, const Cp932FoldTable& table, FoldWriter& w) {
    if ((masks.halfKana & chunk.starts) != 0) return false;
    for (std::uint64_t may = masks.mayFold & chunk.starts; may != 0; may &= may - 1) {
        const int k = __builtin_ctzll(may);
        if (table.code_changes(unsigned{p[k]} << 8 | p[k + 1])) return false;
    }
    const std::size_t length = chunk.length - skip;
    if (skip + Cp932Chunk::kBytes < readable) {
        // 64 bytes at once, whatever the length (the room holds twice the
        // text, and what lies past the length is written over next); the
        // byte after them only when the last character takes it.
        std::memcpy(w.at, p + skip, Cp932Chunk::kBytes);
        if (length > Cp932Chunk::kBytes) w.at[Cp932Chunk::kBytes] = static_cast<char>(p[skip + Cp932Chunk::kBytes]);
    } else {
        std::memcpy(w.at, p + skip, length);
    }
    char* const chunkOut = w.at - skip;  // where the chunk's byte 0 would be written
    for (std::uint64_t capitals = masks.capital & chunk.starts; capitals != 0; capitals &= capitals - 1) {
        const int k = __builtin_ctzll(capitals);
        chunkOut[k] = static_cast<char>(p[k] | 0x20);
    }
    w.at += length;
    return true;
}

// Folds the characters from text[i] on, one after another, up to the
// first that starts at or past `until`; returns where that one starts.
std::size_t fold_cp932_characters(std::string_view text, std::size_t i, std::size_t until, const Folding& folding,
                                  const Cp932FoldTable& table, FoldWriter& w);

void fold_cp932(std::string_view text, const Folding& folding, FoldWriter& w) {
    const Cp932FoldTable& table = cp932_fold_table(folding);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    if (n <= Cp932Chunk::kBytes) {  // a field, say: no chunk to make
        fold_cp932_characters(text, 0, n, folding, table, w);
        return;
    }
    const Cp932ChunkMasker masker = chunkMasker.load(std::memory_order_relaxed);
    // The text is cut into chunks of 64 bytes, their masks made a batch at a
    // time; i, where the next character starts, is never before the chunk.
    constexpr std::size_t kBatch = 16;
    Cp932ChunkMasks batch[kBatch];
    std::size_t i = 0, base = 0;
    while (n - base > Cp932Chunk::kBytes) {
        const std::size_t count = std::min(kBatch, (n - base - 1) / Cp932Chunk::kBytes);
        masker(p + base, count, table.question, batch);
        for (std::size_t c = 0; c < count; ++c, base += Cp932Chunk::kBytes) {
            assert(i >= base);
            if (i >= base + Cp932Chunk::kBytes) continue;  // folded with the chunk before
            const std::size_t skip = i - base;
            const Cp932Chunk chunk(p + base, batch[c], skip, table);
#ifndef NDEBUG
            char* const chunkStart = w.at;
#endif
            if (fold_cp932_chunk(p + base, n - base, batch[c], chunk, skip, table, w)) {
#ifndef NDEBUG
                // The chunk as its characters one by one fold it: it ends where
                // a character does, and none of it joins the next.
                std::string slow(2 * chunk.length, '\0');
                FoldWriter check{slow.data(), slow.data(), nullptr};
                assert(fold_cp932_characters(text.substr(i, chunk.length - skip), 0, chunk.length - skip, folding, table,
                                             check) == chunk.length - skip);
                assert(std::string_view(slow.data(), static_cast<std::size_t>(check.at - slow.data())) ==
                       std::string_view(chunkStart, static_cast<std::size_t>(w.at - chunkStart)));
#endif
                i = base + chunk.length;
            } else {
                i = fold_cp932_characters(text, i, base + Cp932Chunk::kBytes, folding, table, w);
            }
        }
    }
    fold_cp932_characters(text, i, n, folding, table, w);
}

std::size_t fold_cp932_characters(std::string_view text, std::size_t i, std::size_t until, const Folding& folding,
                                  const Cp932FoldTable& table, FoldWriter& w) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    while (i < until) {
        const unsigned b = p[i];
        if (b < 0x80) {  // ASCII: a run of it eight bytes at a time, then byte by byte
            // (words that start before until: a prefix folds little past it)
            i = copy_ascii_run(p, i, std::min(n, until + 7), folding.ignoreCase, w);
            if (i < n && p[i] < 0x80) *w.at++ = static_cast<char>(table.codes[p[i++]]);
            continue;
        }
        if (i + 1 < n && table.lead[b] && table.trail[p[i + 1]]) {
            const unsigned code = table.codes[b << 8 | p[i + 1]];
            if (code > 0xFF) {
                w.at[0] = static_cast<char>(code >> 8);
                w.at[1] = static_cast<char>(code & 0xFF);
                w.at += 2;
                i += 2;
            } else {  // a full-width character folded to ASCII
                *w.at++ = static_cast<char>(code);
                i += 2;
                w.shift(i);
            }
            continue;
        }
        unsigned code = table.codes[b];
        std::size_t length = 1;
        if (b >= 0xA6 && b < 0xDE && i + 1 < n && (p[i + 1] == 0xDE || p[i + 1] == 0xDF))
            if (const unsigned joined = table.joined[b - 0xA6][p[i + 1] - 0xDE]) {
                code = joined;
                length = 2;
            }
        if (code > 0xFF) *w.at++ = static_cast<char>(code >> 8);
        *w.at++ = static_cast<char>(code & 0xFF);
        i += length;
        if ((code > 0xFF ? 2u : 1u) != length) w.shift(i);
    }
    return i;
}

// The UTF-8 chunk masker folding uses (limit_fold_lanes).
std::atomic<Utf8ChunkMasker> utf8ChunkMasker{utf8_chunk_masker()};

// Folds the UTF-8 characters from text[i] on, one after another, up to the
// first that starts at or past `until`; returns where that one starts.
std::size_t fold_utf8_characters(std::string_view text, std::size_t i, std::size_t until, const Folding& folding,
                                 FoldWriter& w);

// Writes c in UTF-8 at out; returns how many bytes it took.
std::size_t write_utf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | c >> 12);
        out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | c >> 18);
    out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Whether a character of UTF-8 text that may fold (Utf8ChunkMasks) does.
bool utf8_folds(std::string_view text, std::size_t i, const Folding& folding) {
    const Decoded d = decode(text, i, Encoding::Utf8);
    return d.c != cp932::kNoCharacter && fold_character(d.c, folding) != d.c;
}

void fold_utf8(std::string_view text, const Folding& folding, FoldWriter& w) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    constexpr std::size_t kChunk = Cp932ChunkMasks::kBytes;
    // Chunks of 64 bytes as for CP932; a character that may fold is looked
    // at with up to three bytes after its chunk, so those must be there.
    if (n <= kChunk + 3) {
        fold_utf8_characters(text, 0, n, folding, w);
        return;
    }
    const Utf8ChunkMasker masker = utf8ChunkMasker.load(std::memory_order_relaxed);
    constexpr std::size_t kBatch = 16;
    Utf8ChunkMasks batch[kBatch];
    std::size_t i = 0, base = 0;
    while (n - base > kChunk + 3) {
        const std::size_t count = std::min(kBatch, (n - base - 4) / kChunk);
        masker(p + base, count, folding.ignoreCase, batch);
        for (std::size_t c = 0; c < count; ++c, base += kChunk) {
            assert(i >= base);
            if (i >= base + kChunk) continue;  // folded with the chunk before
            // From i on: the bytes of a character begun before it are its own.
            const std::uint64_t from = ~((std::uint64_t{1} << (i - base)) - 1);
            bool folds = false;
            for (std::uint64_t may = batch[c].mayFold & from; may != 0 && !folds; may &= may - 1)
                folds = utf8_folds(text, base + static_cast<std::size_t>(__builtin_ctzll(may)), folding);
            if (folds) {
                i = fold_utf8_characters(text, i, base + kChunk, folding, w);
                continue;
            }
            // No character folds but capitals, which are ASCII: the bytes as
            // they are, a character that runs on past the chunk copied on as
            // its bytes come (none of them is a capital or may fold).
            char* const out = w.at - (i - base);  // where the chunk's byte 0 would be written
            std::memcpy(w.at, p + i, base + kChunk - i);
            for (std::uint64_t capitals = batch[c].capital & from; capitals != 0; capitals &= capitals - 1) {
                const int k = __builtin_ctzll(capitals);
                out[k] = static_cast<char>(p[base + static_cast<std::size_t>(k)] | 0x20);
            }
#ifndef NDEBUG
            // The same as the characters one by one fold it (a character cut
            // at either end of the chunk is bytes that stay as they are).
            std::string slow(2 * kChunk, '\0');
            FoldWriter check{slow.data(), slow.data(), nullptr};
            fold_utf8_characters(text.substr(i, base + kChunk - i), 0, base + kChunk - i, folding, check);
            assert(std::string_view(slow.data(), static_cast<std::size_t>(check.at - slow.data())) ==
                   std::string_view(w.at, base + kChunk - i));
#endif
            w.at += base + kChunk - i;
            i = base + kChunk;
        }
    }
    fold_utf8_characters(text, i, n, folding, w);
}

std::size_t fold_utf8_characters(std::string_view text, std::size_t i, std::size_t until, const Folding& folding,
                                 FoldWriter& w) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    while (i < until) {
        i = copy_ascii_run(p, i, std::min(n, until + 7), folding.ignoreCase, w);
        if (i == n) break;
        const unsigned b = p[i];
        if (b < 0x80) {
            *w.at++ = static_cast<char>(folding.ignoreCase && b >= 'A' && b <= 'Z' ? b + 0x20 : b);
            ++i;
            continue;
        }
        const Decoded d = decode(text, i, Encoding::Utf8);
        char32_t c = d.c;
        std::size_t length = d.length;
        if (c != cp932::kNoCharacter) {
            c = fold_character(d.c, folding);
            if (folding.ignoreWidth && d.c >= 0xFF66 && d.c <= 0xFF9D && i + length < n) {
                const Decoded mark = decode(text, i + length, Encoding::Utf8);
                if (mark.c == kVoicedMark || mark.c == kSemiVoicedMark)
                    if (const char32_t joined = with_mark(c, mark.c)) {
                        c = joined;
                        length += mark.length;
                    }
            }
        }
        if (c == d.c && length == d.length) {
            for (std::size_t k = 0; k < length; ++k) *w.at++ = static_cast<char>(p[i + k]);
            i += length;
            continue;
        }
        const std::size_t written = write_utf8(c, w.at);
        w.at += written;
        i += length;
        if (written != length) w.shift(i);
    }
    return i;
}

}  // namespace

std::string_view fold_into(std::string_view text, Encoding encoding, const Folding& folding, std::string& room,
                           std::vector<FoldShift>* shifts) {
    if (room.size() < 2 * text.size()) room.resize(2 * text.size());
    FoldWriter writer{room.data(), room.data(), shifts};
    if (encoding == Encoding::Cp932) fold_cp932(text, folding, writer);
    else fold_utf8(text, folding, writer);
    return std::string_view(room.data(), static_cast<std::size_t>(writer.at - room.data()));
}

void append_folded(std::string_view text, Encoding encoding, const Folding& folding, std::string& out,
                   std::vector<FoldShift>* shifts) {
    // Room for the most a fold can grow: a half-width kana of one byte to two
    // in CP932, ¢ of two to three in UTF-8.
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size());
    FoldWriter writer{out.data() + start, out.data() + start, shifts};
    if (encoding == Encoding::Cp932) fold_cp932(text, folding, writer);
    else fold_utf8(text, folding, writer);
    out.resize(static_cast<std::size_t>(writer.at - out.data()));
}

std::string_view FoldedPrefix::at_least(std::string_view text, std::size_t bytes) {
    constexpr std::size_t kWord = 8;
    if (bytes <= 2 * kWord && text.size() >= 2 * kWord) {
        // A start of ASCII (an id, say) as long as asked for: it folds byte for
        // byte, and no character after it joins it. Of sixteen bytes, those
        // that are not ASCII are put to 0 before the capitals are found, so
        // that no carry runs from byte to byte.
        std::uint64_t words[2];
        std::memcpy(words, text.data(), 2 * kWord);
        std::size_t ascii = 2 * kWord;  // bytes before the first that is not ASCII
        for (std::size_t w = 2; w-- > 0;) {
            const std::uint64_t high = words[w] & kHighBits;
            if (high != 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
                ascii = w * kWord + static_cast<std::size_t>(__builtin_clzll(high)) / 8;
#else
                ascii = w * kWord + static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
#endif
            }
            const std::uint64_t word = words[w] & ~((high >> 7) * 0xFF);
            words[w] = folding_.ignoreCase ? small_letters(word) : word;
        }
        if (ascii >= bytes) {
            if (room_.size() < 2 * kWord) room_.resize(2 * kWord);
            std::memcpy(room_.data(), words, 2 * kWord);
            shifts_.clear();
            return {room_.data(), ascii};
        }
    }
    // Most text folds to about its own length: a few bytes past those wanted
    // first, then enough for the most a fold can shrink (Ａ, three bytes in
    // UTF-8, to one).
    std::size_t folded = 0;
    for (std::size_t until = std::min(text.size(), bytes + 2);; until = std::min(text.size(), 3 * bytes + 4)) {
        // Room for the most a fold can grow, from the characters that start
        // before until (and ASCII words a little past it).
        if (room_.size() < 2 * until + 32) room_.resize(2 * until + 32);
        shifts_.clear();
        FoldWriter writer{room_.data(), room_.data(), &shifts_};
        const std::size_t end = encoding_ == Encoding::Cp932
                                    ? fold_cp932_characters(text, 0, until, folding_, cp932_fold_table(folding_), writer)
                                    : fold_utf8_characters(text, 0, until, folding_, writer);
        folded = static_cast<std::size_t>(writer.at - room_.data());
        if (folded >= bytes || end >= text.size() || until >= 3 * bytes + 4) break;
    }
    return {room_.data(), folded};
}

std::size_t FoldedPrefix::original_length(std::size_t folded) const { return original_offset(shifts_, folded); }

bool joins_the_kana_before(std::string_view text, std::size_t before, std::size_t at, Encoding encoding,
                           const Folding& folding) {
    if (!folding.ignoreWidth || before >= at || at >= text.size()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (encoding == Encoding::Cp932) {
        if (at - before != 1 || (p[at] != 0xDE && p[at] != 0xDF) || p[before] < 0xA6 || p[before] >= 0xDE) return false;
        return cp932_fold_table(folding).joined[p[before] - 0xA6][p[at] - 0xDE] != 0;
    }
    const Decoded mark = decode(text, at, Encoding::Utf8), kana = decode(text, before, Encoding::Utf8);
    if ((mark.c != kVoicedMark && mark.c != kSemiVoicedMark) || before + kana.length != at) return false;
    return kana.c >= 0xFF66 && kana.c <= 0xFF9D && with_mark(fold_character(kana.c, folding), mark.c) != 0;
}

void limit_fold_lanes(ChunkLanes limit) {
    chunkMasker.store(cp932_chunk_masker(limit));
    utf8ChunkMasker.store(utf8_chunk_masker(limit));
}

std::vector<std::string> spellings_folding_to(std::string_view unit, Encoding encoding, const Folding& folding) {
    if (unit.empty() || char_length(encoding, unit, 0) != unit.size()) return {};
    std::vector<std::string> spellings;
    if (!folding.any()) {
        spellings.emplace_back(unit);
        return spellings;
    }
    std::uint32_t character = 0;
    if (encoding == Encoding::Cp932) {
        const unsigned code = unit.size() == 1 ? static_cast<unsigned char>(unit[0])
                                               : static_cast<unsigned char>(unit[0]) << 8 | static_cast<unsigned char>(unit[1]);
        if (cp932::character_of(code) == cp932::kNoCharacter) return {};
        if (cp932_fold_table(folding).codes[code] == code) spellings.emplace_back(unit);
        character = code;
    } else {
        const Decoded d = decode(unit, 0, Encoding::Utf8);
        if (d.c == cp932::kNoCharacter) return {};
        if (fold_character(d.c, folding) == d.c) spellings.emplace_back(unit);
        character = d.c;
    }
    unfold_table(encoding, folding).append_spellings_of(character, spellings);
    return spellings;
}

bool only_spelt_as_itself(std::string_view folded, Encoding encoding, const Folding& folding) {
    // ASCII looked up, made once for each folding: a list of 100,000 codes is asked about every byte.
    struct AsciiSpelt {
        bool alone[128];
        explicit AsciiSpelt(Encoding encoding, const Folding& folding) {
            for (unsigned b = 0; b < 128; ++b) {
                const std::string unit(1, static_cast<char>(b));
                alone[b] = spellings_folding_to(unit, encoding, folding) == std::vector<std::string>{unit};
            }
        }
    };
    if (!folding.any()) return true;
    const AsciiSpelt& ascii = made_per_folding<AsciiSpelt>(
        encoding, folding, [](Encoding e, const Folding& f) { return AsciiSpelt(e, f); });
    for (std::size_t i = 0; i < folded.size();) {
        const auto b = static_cast<unsigned char>(folded[i]);
        if (b < 0x80) {
            if (!ascii.alone[b]) return false;
            ++i;
            continue;
        }
        const std::size_t length = char_length(encoding, folded, i);
        const std::string_view unit = folded.substr(i, length);
        const std::vector<std::string> spellings = spellings_folding_to(unit, encoding, folding);
        if (spellings.size() != 1 || spellings.front() != unit) return false;
        i += length;
    }
    return true;
}

std::size_t original_offset(const std::vector<FoldShift>& shifts, std::size_t folded) {
    const auto after = std::upper_bound(shifts.begin(), shifts.end(), folded,
                                        [](std::size_t at, const FoldShift& s) { return at < s.folded; });
    if (after == shifts.begin()) return folded;
    const FoldShift& last = *(after - 1);
    return last.original + (folded - last.folded);
}

}  // namespace tovrik
