#include "form/path_elision.h"

#include <cstddef>

namespace tovrik::form {

namespace {

constexpr std::u16string_view kEllipsis = u"…";
// Fewer characters than this of a last name's start tell nothing: the end of the text is kept instead.
constexpr std::size_t kLeastStartKept = 4;

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The first n units of text, one fewer rather than half a surrogate pair.
std::u16string_view start_of(std::u16string_view text, std::size_t n) {
    if (n > 0 && n < text.size() && is_high_surrogate(text[n - 1])) --n;
    return text.substr(0, n);
}

// The last n units of text, one fewer rather than half a surrogate pair.
std::u16string_view end_of(std::u16string_view text, std::size_t n) {
    std::size_t from = text.size() - n;
    if (from > 0 && from < text.size() && is_low_surrogate(text[from])) ++from;
    return text.substr(from);
}

// The largest n in [0, most] for which fits(n) holds, fits being true at 0 and
// false from some n on: one measurement per halving, so a path of thousands of
// characters costs a few dozen.
template <typename Fits>
std::size_t largest_fitting(std::size_t most, const Fits& fits) {
    std::size_t low = 0, high = most;
    while (low < high) {
        const std::size_t mid = low + (high - low + 1) / 2;
        if (fits(mid)) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

std::u16string concat(std::u16string_view a, std::u16string_view b, std::u16string_view c) {
    std::u16string joined;
    joined.reserve(a.size() + b.size() + c.size());
    joined.append(a).append(b).append(c);
    return joined;
}

// As many characters of the text's start and end as fit with "…" between them.
std::u16string elide_middle(std::u16string_view text, int width, const TextWidth& measure) {
    const auto shortened = [&](std::size_t keep) {
        return concat(start_of(text, keep / 2), kEllipsis, end_of(text, keep - keep / 2));
    };
    const std::size_t keep =
        largest_fitting(text.size(), [&](std::size_t n) { return measure(shortened(n)) <= width; });
    return shortened(keep);
}

// "…" and as much of the text's end as fits after it.
std::u16string elide_start(std::u16string_view text, int width, const TextWidth& measure) {
    const auto shortened = [&](std::size_t keep) { return concat(kEllipsis, end_of(text, keep), {}); };
    const std::size_t keep =
        largest_fitting(text.size(), [&](std::size_t n) { return measure(shortened(n)) <= width; });
    return shortened(keep);
}

// The text's start and "…", as much of it as fits.
std::u16string elide_end(std::u16string_view text, int width, const TextWidth& measure) {
    const auto shortened = [&](std::size_t keep) { return concat(start_of(text, keep), kEllipsis, {}); };
    const std::size_t keep =
        largest_fitting(text.size(), [&](std::size_t n) { return measure(shortened(n)) <= width; });
    return shortened(keep);
}

}  // namespace

std::u16string elide_status(std::u16string_view text, std::size_t pathStart, std::size_t pathEnd, char16_t separator,
                            int width, const TextWidth& measure) {
    if (measure(text) <= width) return std::u16string(text);
    if (pathStart >= pathEnd || pathEnd > text.size()) return elide_path(text, separator, width, measure);
    const std::u16string_view before = text.substr(0, pathStart);
    const std::u16string_view path = text.substr(pathStart, pathEnd - pathStart);
    const std::u16string_view after = text.substr(pathEnd);
    const auto whole = [&](std::u16string_view shownPath) { return concat(before, shownPath, after); };

    const std::size_t first = path.find(separator);
    const std::size_t last = path.rfind(separator);
    std::u16string_view head, name = path;  // head: the path to its first separator, which stays
    if (first != std::u16string_view::npos) {
        head = path.substr(0, first + 1);
        name = path.substr(last + 1);
    }
    // The folders between the first and the last separator lose their middle.
    if (first != std::u16string_view::npos && last > first) {
        const std::u16string_view middle = path.substr(first + 1, last - first - 1);
        const std::u16string_view tail = path.substr(last);
        const auto folders = [&](std::size_t n) {
            return concat(head, concat(start_of(middle, n / 2), kEllipsis, end_of(middle, n - n / 2)), tail);
        };
        if (measure(whole(folders(0))) <= width) {
            const std::size_t keep =
                largest_fitting(middle.size(), [&](std::size_t n) { return measure(whole(folders(n))) <= width; });
            return whole(folders(keep));
        }
    }
    // Then the last name loses its middle, its start and its end (the extension) staying.
    const std::u16string lead = last > first && first != std::u16string_view::npos
                                    ? concat(head, kEllipsis, std::u16string(1, separator))
                                    : std::u16string(head);
    const auto named = [&](std::size_t n) {
        if (n >= name.size()) return concat(lead, name, {});
        return concat(lead, concat(start_of(name, n / 2), kEllipsis, end_of(name, n - n / 2)), {});
    };
    if (measure(whole(named(0))) <= width) {
        const std::size_t keep = largest_fitting(name.size(), [&](std::size_t n) { return measure(whole(named(n))) <= width; });
        return whole(named(keep));
    }
    // Then the path is a "…".
    const std::u16string bare = whole(kEllipsis);
    if (measure(bare) <= width) return bare;
    // Last, the words are too wide by themselves: they lose their end (the
    // advice after the reason), the path keeping a third of the width for its
    // last name when that shows enough of it to tell the file.
    std::u16string shownPath(kEllipsis);
    const std::size_t nameKept =
        largest_fitting(name.size(), [&](std::size_t n) { return measure(named(n)) <= width / 3; });
    if (nameKept >= kLeastStartKept && measure(named(nameKept)) <= width / 3) shownPath = named(nameKept);
    const std::u16string start = concat(before, shownPath, {});
    const int room = width - measure(start);
    if (room <= measure(kEllipsis)) return elide_end(bare, width, measure);
    return start + elide_end(after, room, measure);
}

std::size_t utf16_length(std::string_view utf8, std::size_t bytes) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < bytes && i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;  // a character beyond the BMP is a surrogate pair
    }
    return units;
}

std::u16string elide_path(std::u16string_view text, char16_t separator, int width, const TextWidth& measure) {
    if (measure(text) <= width) return std::u16string(text);
    const std::size_t first = text.find(separator);
    const std::size_t last = text.rfind(separator);
    if (first == std::u16string_view::npos) return elide_middle(text, width, measure);

    const std::u16string_view head = text.substr(0, first + 1);  // what comes before the path, and its first separator
    const std::u16string_view tail = text.substr(last);          // the last separator, the last name and the rest
    const int ellipsisWidth = measure(kEllipsis);
    const int room = width - measure(head) - measure(tail);
    if (last > first && room >= ellipsisWidth) {
        const std::u16string_view middle = text.substr(first + 1, last - first - 1);
        // Measured whole, so that what is shown is what fits.
        const std::size_t keep = largest_fitting(middle.size(), [&](std::size_t n) {
            return measure(concat(head, concat(start_of(middle, n / 2), kEllipsis, end_of(middle, n - n / 2)), tail)) <= width;
        });
        return concat(head, concat(start_of(middle, keep / 2), kEllipsis, end_of(middle, keep - keep / 2)), tail);
    }
    // The last name and what follows it are too long by themselves, or follow
    // the only separator: they lose their middle, a third of the room kept for
    // their start (the name, or its start) and the rest for the end of the
    // text. With too little room for that, only the end of the text stays.
    const std::u16string before = last > first ? concat(head, kEllipsis, {}) : std::u16string(head);
    const std::u16string_view after = last > first ? tail : text.substr(first + 1);
    const int rest = width - measure(before);
    const std::size_t startKept =
        rest <= 0 ? 0 : largest_fitting(after.size(), [&](std::size_t n) { return measure(start_of(after, n)) <= rest / 3; });
    if (startKept < kLeastStartKept) {
        const int afterHead = width - measure(head);
        if (afterHead <= ellipsisWidth) return elide_start(text, width, measure);
        return concat(head, elide_start(text.substr(first + 1), afterHead, measure), {});
    }
    const std::u16string kept = concat(before, start_of(after, startKept), {});
    const std::u16string_view end = after.substr(start_of(after, startKept).size());
    const std::size_t endKept =
        largest_fitting(end.size(), [&](std::size_t n) { return measure(concat(kept, kEllipsis, end_of(end, n))) <= width; });
    return concat(kept, kEllipsis, end_of(end, endKept));
}

}  // namespace tovrik::form
