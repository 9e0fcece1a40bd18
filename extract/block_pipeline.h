#pragma once
// One pass over the CSV: blocks of lines are selected and projected on worker
// threads, one per processor core, while this thread reads the next blocks
// and writes the finished ones in order.

#include <cstdint>
#include <functional>

#include "extract/condition_list.h"
#include "extract/csv_columns.h"
#include "extract/line_reader.h"
#include "extract/output_file.h"

namespace tovrik {

// Writes the projection of every selected line from the reader's current
// position on, each ending in CR LF; returns how many lines were written.
// afterBlock is called after each block has been read.
long select_and_project(LineReader& reader, const ConditionTable& table, const ColumnSelection& columns,
                        OutputFile& out, const std::function<void()>& afterBlock);

}  // namespace tovrik
