#pragma once
// The texts the status line shows that the run does not make itself.

#include <string>

#include "extract/extraction_run.h"

namespace tovrik::form {

// "<list path> を処理中… 42%": the list file being handled and the share of the CSV read.
std::string progress_text(const RunProgress& progress, char separator = '/');

// What the run (or reading a file for it) says, its paths shown by the file
// lists' rule.
std::string run_message_text(const RunMessage& message, char separator = '/');

// "フォルダ <path> を開けません。"
std::string cannot_open_folder_text(const std::string& folder, char separator = '/');

}  // namespace tovrik::form
