/*
 * Builds the title from kTitle, appending the title words of the options that are on, joined by ・
 * inside full-width brackets.
 */
#include "form/form1_title.h"

#include "form/form1_layout.h"

namespace tovrik::form {

std::string window_title(const FindOptions& options) {
    std::string words;
    for (const FindOptionInfo& option : kFindOptions) {
        if (!(options.*option.member)) continue;
        if (!words.empty()) words += "・";
        words += option.titleWord;
    }
    std::string title(kTitle);
    if (!words.empty()) title += " ［" + words + "］";
    return title;
}

}  // namespace tovrik::form
