#pragma once
// The outputs of the list files one pass over the CSV serves, in list order.
// A run stops at the first list file that fails, the ones before it written
// and the ones after it untouched, as if the list files were handled one
// after the other: so an output that cannot be made or written drops its
// list file and every one after it from the pass, while the ones before it
// are still served. The failure is kept for the run to tell.

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extract/output_file.h"

namespace tovrik {

class PassOutputs {
public:
    // bufferSize: what each output collects before writing (OutputFile).
    explicit PassOutputs(std::size_t bufferSize = OutputFile::kDefaultBufferSize) : bufferSize_(bufferSize) {}

    // Makes the next list file's output; false when it cannot be made, which
    // is then the failure and ends the adding.
    bool add(const std::string& path);

    // The list files still served: 0 to served() - 1.
    std::size_t served() const { return outputs_.size(); }

    // Writes to a list file's output; nothing for one no longer served. A
    // failure drops it and those after it.
    void write(std::size_t list, std::string_view bytes);

    // Writes what is left of a list file's output and moves it over its name
    // (OutputFile::commit); false when that fails, which drops it and those
    // after it. The list files are committed in order.
    bool commit(std::size_t list);

    // The list file that failed and what it failed with (the exception
    // thrown), when one did: always the first list file not served.
    bool failed() const { return failure_ != nullptr; }
    const std::exception_ptr& failure() const { return failure_; }

private:
    void drop_from(std::size_t list, std::exception_ptr failure);

    std::size_t bufferSize_;
    std::vector<std::unique_ptr<OutputFile>> outputs_;  // those served; removed when dropped unless committed
    std::exception_ptr failure_;
};

}  // namespace tovrik
