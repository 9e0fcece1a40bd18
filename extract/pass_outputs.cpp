/*
 * Holds one output per list file, indexed by list number, and stores the exception thrown while
 * making, writing or committing one; a failed write or commit cuts the vector down at that index.
 */
#include "extract/pass_outputs.h"

namespace tovrik {

bool PassOutputs::add(const std::string& path) {
    // Once a failure is stored no output is added, so indexes stay aligned with list numbers.
    if (failure_) return false;
    try {
        outputs_.push_back(std::make_unique<OutputFile>(path, bufferSize_));
        return true;
    } catch (...) {
        failure_ = std::current_exception();
        return false;
    }
}

void PassOutputs::write(std::size_t list, std::string_view bytes) {
    // An index at or past the size belongs to a dropped list file, so its bytes are discarded.
    if (list >= outputs_.size() || bytes.empty()) return;
    try {
        outputs_[list]->write(bytes);
    } catch (...) {
        drop_from(list, std::current_exception());
    }
}

bool PassOutputs::commit(std::size_t list) {
    if (list >= outputs_.size()) return false;
    try {
        outputs_[list]->commit();
        return true;
    } catch (...) {
        drop_from(list, std::current_exception());
        return false;
    }
}

void PassOutputs::drop_from(std::size_t list, std::exception_ptr failure) {
    // Their temporary files go with them; the ones committed before stay.
    outputs_.resize(list);
    failure_ = std::move(failure);
}

}  // namespace tovrik
