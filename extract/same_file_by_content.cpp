#include "extract/same_file_by_content.h"

#include <algorithm>
#include <cstdint>

#include "extract/file_error.h"

namespace tovrik {

namespace {

// Up to size bytes from offset (as read_at counts), however many reads it takes.
std::string read_span(platform::InputFile& file, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = file.read_at(offset + got, bytes.data() + got, size - got);
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

// The time cut down to a whole number of units, towards the past.
std::int64_t cut_to(std::int64_t time, std::int64_t unit) {
    const std::int64_t units = time / unit;
    return (time % unit < 0 ? units - 1 : units) * unit;
}

// The unit a time seems to be kept in: the largest power of ten, up to a
// second, of which it is a whole number.
std::int64_t unit_of(std::int64_t time) {
    std::int64_t unit = 1;
    while (unit < platform::kTimeUnitsPerSecond && time % (unit * 10) == 0) unit *= 10;
    return unit;
}

// Whether two modification times are one as far as the coarser tells: a file
// system that a second mount goes through may keep times coarser (SMB in
// 100 ns, some in whole seconds), cutting off the rest.
bool same_time(std::int64_t a, std::int64_t b) {
    const std::int64_t unit = std::max(unit_of(a), unit_of(b));
    return cut_to(a, unit) == cut_to(b, unit);
}

}  // namespace

bool same_file_by_content(platform::InputFile& file, const std::string& path) {
    if (!file.can_read_at()) return false;
    try {
        platform::InputFile other = platform::InputFile::open_regular(path);
        const platform::InputFile::Stamp& mine = file.stamp_at_open();
        const platform::InputFile::Stamp& its = other.stamp_at_open();
        if (mine.size != its.size || !same_time(mine.modified, its.modified)) return false;
        // The open file's reads may begin past its start (a stream handed over
        // there): its spans are counted from there, the other file's alike.
        if (file.start() > mine.size) return false;
        const std::uint64_t left = mine.size - file.start();
        const auto same_span = [&](std::uint64_t from, std::uint64_t size) {
            const std::string bytes = read_span(file, from, static_cast<std::size_t>(size));
            return bytes.size() == size && read_span(other, file.start() + from, bytes.size()) == bytes;
        };
        const std::uint64_t head = std::min<std::uint64_t>(left, kEndBytesCompared);
        const std::uint64_t tailFrom = std::max(head, left - std::min<std::uint64_t>(left, kEndBytesCompared));
        return same_span(0, head) && same_span(tailFrom, left - tailFrom);
    } catch (const FileError&) {
        return false;
    }
}

}  // namespace tovrik
