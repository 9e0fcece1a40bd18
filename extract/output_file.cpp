#include "extract/output_file.h"

#include "extract/file_error.h"
#include "extract/platform/signal_cleanup.h"

namespace tovrik {

namespace {

// The temporary name is the output's name with a dot before it and a random
// suffix; an output name too long for that gets a short one, so that every
// output whose own name fits can be written.
std::string temporary_base(const std::string& path) {
    const std::size_t separator = path.find_last_of(platform::kPathSeparator);
    const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    return folder + (platform::name_fits(name, 8) ? "." + name : std::string(".tovrik-output")) + ".";
}

}  // namespace

OutputFile::OutputFile(const std::string& path, std::size_t bufferSize) : flushSize_(bufferSize) {
    const std::string base = temporary_base(path);
    pending_.reserve(flushSize_ + kDirectSize);  // before the file: nothing throws once it is made
    // A program ended by a signal removes the registered file. A file without
    // a name (Linux) has nothing to remove until it is kept.
    const signal_cleanup::SignalsHeld held;
    file_.emplace(base, path);
    if (!file_->path().empty()) registered_ = signal_cleanup::register_file(file_->path());
}

OutputFile::~OutputFile() {
    if (file_) file_->close_quietly();
    if (!committed_) remove_temporary_file();
}

void OutputFile::remove_temporary_file() {
    if (!file_) return;
    const signal_cleanup::SignalsHeld held;
    file_->remove();
    signal_cleanup::unregister_file(registered_);
    registered_ = nullptr;
}

void OutputFile::write(std::string_view bytes) {
    if (bytes.size() < kDirectSize) {
        pending_.append(bytes);
        if (pending_.size() >= flushSize_) flush();
        return;
    }
    if (!pending_.empty()) flush();
    file_->write(bytes);  // large pieces (a block's selected lines, mostly) go out without another copy
}

void OutputFile::flush() {
    file_->write(pending_);
    pending_.clear();
}

void OutputFile::commit() {
    flush();
    // The bytes are on disk before the name moves: after a power cut the
    // target is the old file or the whole new one.
    file_->sync();
    {
        // Named now, the file is known to the signal handlers from the same moment.
        const signal_cleanup::SignalsHeld held;
        file_->keep();
        if (!registered_ && !file_->path().empty()) registered_ = signal_cleanup::register_file(file_->path());
    }
    file_->close();
    const signal_cleanup::SignalsHeld held;  // the file is moved and forgotten together
    file_->replace_target();
    signal_cleanup::unregister_file(registered_);
    registered_ = nullptr;
    committed_ = true;
}

}  // namespace tovrik
