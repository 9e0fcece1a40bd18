#pragma once
// How a pass over the CSV does its work: the block pipeline reads it, and the
// run passes it down from its caller.

#include <cstddef>
#include <functional>
#include <thread>

#include "extract/line_reader.h"

namespace tovrik {

// Starts a thread that runs the given work; throws std::system_error when the
// system cannot start one, as std::thread does.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// The defaults are for real use; tests and the fuzz target make blocks small
// so that lines cross block ends, and can make a thread fail to start.
struct RunTuning {
    std::size_t blockSize = LineReader::kDefaultBlockSize;  // bytes of the CSV read at a time
    unsigned workers = 0;                                   // worker threads; 0: one per core, at most four
    ThreadStarter startThread;                              // empty: std::thread
};

}  // namespace tovrik
