#pragma once
// What a run has to say, as data: what happened, the file it is about (as the
// file system's bytes, never decoded here), the count and the cause. Words are
// made of it only where it is shown: status_text, with each front end's own
// rule for showing a path; reason_text for the cause.

#include <cstdint>
#include <cstddef>
#include <functional>
#include <string>

namespace tovrik {

// Why a file could not be opened, read, written or handled.
struct ErrorCause {
    enum class Kind : std::uint8_t {
        None,      // the message gives no reason
        System,    // code: what the system's call gave: errno on POSIX systems, GetLastError on Windows
        Errno,     // code: an errno value of the C and C++ runtime, on every system (ENOMEM, EISDIR)
        NotAFile,  // a pipe, a device or a socket where a file was expected
        Changed,   // the file changed while it was read (what was read may be in neither content)
        // A file whose size tells nothing of its bytes, made by the system as it
        // is read (/proc, /sys): what it holds cannot be checked against its size.
        SizeNotKnown,
        Other,     // text: what an exception nobody expected said
    };
    Kind kind = Kind::None;
    unsigned long code = 0;  // System and Errno
    std::string text;        // Other

    static ErrorCause system(unsigned long code) { return {.kind = Kind::System, .code = code}; }
    static ErrorCause errno_value(int value) { return {.kind = Kind::Errno, .code = static_cast<unsigned long>(value)}; }
    // Memory ran out (std::bad_alloc), as ENOMEM: a line too long to hold, say.
    static ErrorCause out_of_memory();
    static ErrorCause other(std::string text) { return {.kind = Kind::Other, .text = std::move(text)}; }
    bool operator==(const ErrorCause&) const = default;
};

struct RunMessage {
    enum class Kind {
        Written,             // path: the output; count; unconverted, rowsNotUsed, conditionsNotUsed, rowsFoundNothing
        NoCsvChosen,         // no path
        NoListChosen,        // no path
        CannotOpen,          // path, cause
        CannotRead,          // path, cause
        CannotCreate,        // path, cause
        CannotWrite,         // path, cause
        NotAListFile,        // path: the list file
        OutputIsTheCsv,      // path: the output the CSV would be
        CannotProcess,       // path: the list file; cause
        FileIsUtf16,
        ReportNameTaken,     // path: the row-count report, whose name another output of the run takes         // path: the list file or the CSV
    };
    Kind kind = Kind::Written;
    std::string path;
    std::int64_t count = 0;
    int unconverted = 0;  // conditions the CSV's encoding cannot hold
    ErrorCause cause;
    // Rows of the list file past the first S_Max1, and conditions of its rows
    // past the first S_Max2 of a row: read, but not used.
    std::int64_t rowsNotUsed = 0;
    std::int64_t conditionsNotUsed = 0;
    // With row counts: the rows of the list file that hold in no line; -1
    // when rows are not counted.
    std::int64_t rowsFoundNothing = -1;
    bool operator==(const RunMessage&) const = default;
};

// The reason in Japanese: "ファイルが見つかりません", ... The codes of the
// system are told by the table of the system the program runs on
// (extract/platform/reason_texts.h).
std::string reason_text(const ErrorCause& cause);

// Shows a path as text; without one, the path's bytes are taken as they are.
using PathShower = std::function<std::string(const std::string&)>;

// The status text of a message, UTF-8 but for the path, which showPath turns
// into text: "<path>へ 12件　出力しました。", "<path> を開けません（理由）。", ...
std::string status_text(const RunMessage& message, const PathShower& showPath = {});

// How far a run has come, for a progress display on long runs.
struct RunProgress {
    std::string listPath;        // the first list file the pass serves
    std::uint64_t csvBytesRead;  // bytes of the CSV read so far in this pass
    std::uint64_t csvBytesTotal; // size of the CSV when the pass began; 0 when not known (a pipe)
    std::size_t listCount = 1;   // how many list files the pass serves
};

// "<list path> を処理中… 42%", or with several list files "<first list path>
// など 8個のリストファイルを処理中… 42%": the list files the pass serves and
// the share of the CSV read, at most 100 % (a file may grow while it is read);
// for a pipe, which has no size, the megabytes read so far ("… 12 MB") once
// there are any.
std::string progress_text(const RunProgress& progress, const PathShower& showPath);

}  // namespace tovrik
