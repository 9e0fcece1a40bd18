#pragma once
// An output file that appears whole or not at all: it is written to a
// temporary file in the same folder, put on disk and moved over its name only
// when complete, so a failed run (or a power cut) leaves an existing file of
// that name untouched. The temporary file has no name until then where the
// system allows (see platform::TemporaryFile); while it has one, it is
// registered with extract/platform/signal_cleanup.h for a program that ends on a signal.

#include <optional>
#include <string>
#include <string_view>

#include "extract/platform/platform_files.h"
#include "extract/platform/signal_cleanup.h"

namespace tovrik {

class OutputFile {
public:
    // Pieces are collected up to this many bytes before they are written.
    static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

    // Creates the temporary file; throws FileError naming path when it cannot.
    explicit OutputFile(const std::string& path, std::size_t bufferSize = kDefaultBufferSize);
    // Removes the temporary file unless commit() succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Small pieces are collected and written together; large ones go out at once.
    void write(std::string_view bytes);

    // Writes what is left, puts the file on disk and moves it over its name.
    void commit();

private:
    static constexpr std::size_t kDirectSize = std::size_t{64} << 10;  // pieces this large are not collected
    void flush();
    void remove_temporary_file();

    std::optional<platform::TemporaryFile> file_;
    std::size_t flushSize_;  // pending_ is written from this size on
    std::string pending_;
    bool committed_ = false;
    signal_cleanup::Registration* registered_ = nullptr;  // for a program ended by a signal
};

}  // namespace tovrik
