#pragma once
// The texts the status line shows that the run does not make itself, and
// the place of the path each one names.

#include <cstddef>
#include <string>

#include "extract/extraction_run.h"

namespace tovrik::form {

// A status line's text and the path in it, so that a view that must shorten
// the text shortens the path first and keeps the words that say why.
struct StatusLine {
    std::string text;           // UTF-8
    std::size_t pathStart = 0;  // the path's bytes in text: [pathStart, pathEnd); equal: the text names no path
    std::size_t pathEnd = 0;
    bool operator==(const StatusLine&) const = default;
};

// "<list path> を処理中… 42%": the list file being handled and the share of the CSV read.
StatusLine progress_line(const RunProgress& progress, char separator = '/');
std::string progress_text(const RunProgress& progress, char separator = '/');

// What the run (or reading a file for it) says, its paths shown by the file
// lists' rule.
StatusLine run_message_line(const RunMessage& message, char separator = '/');
std::string run_message_text(const RunMessage& message, char separator = '/');

// "フォルダー <path> を開けません。"
StatusLine cannot_open_folder_line(const std::string& folder, char separator = '/');
std::string cannot_open_folder_text(const std::string& folder, char separator = '/');

// Said when no font with Japanese letters is installed: every Japanese text
// shows as boxes, so the words come first in English, which any font can
// show, and name the packages that bring one.
std::string no_japanese_font_text();

}  // namespace tovrik::form
