#pragma once
// The command line of tovrik-extract, turned into the runs it asks for.

#include <string>
#include <vector>

#include "extract/extraction_run.h"

namespace tovrik::cli {

struct CommandLine {
    bool help = false;
    std::string error;  // not empty: the arguments are wrong, this says why
    // The run asked for: every list file given, from whatever folder, in the
    // order given.
    RunInputs run;
};

// cwd: the folder relative paths are taken from.
CommandLine parse_command_line(const std::vector<std::string>& args, const std::string& cwd);

// "0,2,5-7", "all" or "none"; false when the text is not such a selection.
bool parse_columns(const std::string& text, ColumnSelection& columns);

// The help: the usage, each argument and option (the find options from
// kFindOptions), the exit status.
const std::string& usage_text();
// What status texts call the CSV given as "-".
extern const char* const kStdinName;

}  // namespace tovrik::cli
