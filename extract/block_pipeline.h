#pragma once
// One pass over the CSV: blocks of lines are selected and projected on worker
// threads, one per processor core up to four, while this thread reads the next blocks
// and writes the finished ones in order.

#include <cstdint>
#include <functional>

#include "extract/condition_list.h"
#include "extract/csv_columns.h"
#include "extract/line_reader.h"
#include "extract/output_file.h"
#include "extract/run_tuning.h"

namespace tovrik {

// Writes the projection of every selected line from the reader's current
// position on, each ending in CR LF; returns how many lines were written. The
// conditions are compiled once, with the first block as the sample of the data.
// afterBlock is called after each block has been read. Throws what reading,
// selecting or writing throws; no thread outlives the call. Workers that the
// system cannot start leave their share to those that did, or, with none, to
// the calling thread.
std::int64_t select_and_project(LineReader& reader, const ConditionTable& table, const ColumnSelection& columns,
                                OutputFile& out, const std::function<void()>& afterBlock, const RunTuning& tuning);

unsigned default_worker_count();

}  // namespace tovrik
