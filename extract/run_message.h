#pragma once
// What a run has to say, as data: what happened, the file it is about (as the
// file system's bytes, never decoded here), the count and the reason. Each
// front end turns a message into the text it shows in one place, showing the
// path by its own rule.

#include <cstdint>
#include <functional>
#include <string>

namespace tovrik {

struct RunMessage {
    enum class Kind {
        Written,             // path: the output; count; unconverted, rowsNotUsed, conditionsNotUsed
        NoCsvChosen,         // no path
        NoListChosen,        // no path
        CannotOpen,          // path, reason
        CannotRead,          // path, reason
        CannotCreate,        // path, reason
        CannotWrite,         // path, reason
        NotAListFile,        // path: the list file
        OutputIsTheCsv,      // path: the output the CSV would be
        StreamTakesOneList,  // path: the name of the stream (standard input)
        CannotProcess,       // path: the list file; reason
        ListIsUtf16,         // path: the list file
    };
    Kind kind = Kind::Written;
    std::string path;
    std::int64_t count = 0;
    int unconverted = 0;  // conditions the CSV's encoding cannot hold
    std::string reason;   // UTF-8 Japanese
    // Rows of the list file past the first S_Max1, and conditions of its rows
    // past the first S_Max2 of a row: read, but not used.
    std::int64_t rowsNotUsed = 0;
    std::int64_t conditionsNotUsed = 0;
};

// Shows a path as text; without one, the path's bytes are taken as they are.
using PathShower = std::function<std::string(const std::string&)>;

// The status text of a message, UTF-8 but for the path, which showPath turns
// into text: "<path>へ 12件　出力しました。", "<path> を開けません（理由）。", ...
std::string status_text(const RunMessage& message, const PathShower& showPath = {});

// How far a run has come, for a progress display on long runs.
struct RunProgress {
    std::string listPath;        // list file being handled
    std::uint64_t csvBytesRead;  // bytes of the CSV read so far in this pass
    std::uint64_t csvBytesTotal; // size of the CSV when the pass began; 0 when not known (a pipe)
};

// "<list path> を処理中… 42%": the list file being handled and the share of
// the CSV read, at most 100 % (a file may grow while it is read); for a pipe,
// which has no size, the megabytes read so far ("… 12 MB") once there are any.
std::string progress_text(const RunProgress& progress, const PathShower& showPath);

}  // namespace tovrik
