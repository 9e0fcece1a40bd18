#pragma once
// The progress text of a long run, as the status line shows it.

#include <QString>

#include "extract/extraction_run.h"

namespace tovrik {

// "<list path> を処理中… 42%": the list file being handled and the share of the CSV read.
QString progress_text(const RunProgress& progress);

}  // namespace tovrik
