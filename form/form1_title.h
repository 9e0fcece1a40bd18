#pragma once
// The window's title, which tells the find options in force: a run with one of
// them finds and writes otherwise, and the user sees so without opening the menu.

#include <string>

#include "extract/find_options.h"

namespace tovrik::form {

// kTitle alone while every option is off; else kTitle and the title words of
// those in force, in kFindOptions' order: "Tovrik Ver.1.0 ［全角半角同一・項目全体］".
std::string window_title(const FindOptions& options);

}  // namespace tovrik::form
