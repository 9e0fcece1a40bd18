#pragma once
// One pass over the CSV for every list file it serves: blocks of lines are
// selected and projected on worker threads, one per processor core up to
// four, while this thread reads the next blocks and writes the finished ones
// in order, each list file's lines to its own output.

#include <cstdint>
#include <functional>
#include <vector>

#include "extract/condition_list.h"
#include "extract/csv_columns.h"
#include "extract/line_reader.h"
#include "extract/pass_outputs.h"
#include "extract/run_tuning.h"

namespace tovrik {

// Writes, for each list file the pass serves, the projection of every line
// from the reader's current position on that its condition table selects,
// each ending in CR LF, to that list file's output; returns how many lines
// each list file got (those no longer served included). A line is projected
// once however many list files take it. The tables are compiled once, with
// the first block as the sample of the data, those of one encoding together.
// afterBlock is called after each block has been read. Throws what reading
// or selecting throws; what writing throws drops list files from the pass
// (PassOutputs), which ends once none is served. No thread outlives the call.
// Workers that the system cannot start leave their share to those that did,
// or, with none, to the calling thread.
std::vector<std::int64_t> select_and_project(LineReader& reader, const std::vector<const ConditionTable*>& tables,
                                             const ColumnSelection& columns, PassOutputs& outputs,
                                             const std::function<void()>& afterBlock, const RunTuning& tuning);

unsigned default_worker_count();

}  // namespace tovrik
