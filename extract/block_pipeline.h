#pragma once
// One pass over the CSV for every list file it serves: blocks of lines are
// selected and projected on worker threads, one per processor core up to
// four, while this thread writes the finished ones in order, each list
// file's lines to its own output. A file is read by the workers, each block
// at its offsets (extract/lines_at_offsets.h); a stream by this thread, in
// turn.

#include <cstdint>
#include <functional>
#include <vector>

#include "extract/condition_list.h"
#include "extract/csv_columns.h"
#include "extract/line_reader.h"
#include "extract/pass_outputs.h"
#include "extract/run_tuning.h"

namespace tovrik {

// What a pass found for each list file it serves.
struct PassCounts {
    std::vector<std::int64_t> lines;  // the lines each list file got
    // When rows are counted: for each list file, for each of its rows, the
    // lines the row holds in (counted for each row on its own); else empty.
    std::vector<std::vector<std::int64_t>> rowLines;
};

// How a pass cuts and what it counts.
struct PassShape {
    ColumnSelection columns{};
    bool quoted = false;     // fields are read quoted (csv_fields.h) when cut
    bool countRows = false;  // PassCounts::rowLines
};

// Writes, for each list file the pass serves, the projection of every line
// from the reader's current position on that its conditions select, each
// ending in CR LF, to that list file's output; returns how many lines each
// list file got (those no longer served included). A line is projected
// once however many list files take it. The lists are compiled once, with
// the first block as the sample of the data, those of one encoding together.
// afterBlock is called after each block has been read or handed to a worker
// to read, with the bytes of the reader's file read or handed out so far,
// counted as bytes_consumed counts them. A file read at its offsets is
// checked to be unchanged once the last block is read. Throws what reading
// or selecting throws; what writing throws drops list files from the pass
// (PassOutputs), which ends once none is served. No thread outlives the call.
// Workers that the system cannot start leave their share to those that did,
// or, with none, to the calling thread.
PassCounts select_and_project(LineReader& reader, const std::vector<const ConditionList*>& lists,
                              const PassShape& shape, PassOutputs& outputs,
                              const std::function<void(std::uint64_t)>& afterBlock, const RunTuning& tuning);

unsigned default_worker_count();

}  // namespace tovrik
