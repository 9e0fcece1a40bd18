#pragma once
// Form1's menu bar, once for both views: オプション with a check item for each
// find option (made from kFindOptions, in its order and words), 項目 with the
// column boxes all at once, ヘルプ with the program's details. Each title and
// item carries its access key as Windows menus do: "(&O)" after the words,
// "&" before the letter, which both toolkits read alike.

#include <cstddef>
#include <string>
#include <vector>

#include "extract/find_options.h"

namespace tovrik::form {

enum class MenuCommand {
    FindOption,       // ticks or unticks kFindOptions[option]
    TickAllColumns,   // every named column box ticked
    UntickAllColumns, // every column box unticked
    About,            // the program, its version and where its settings are kept
};

struct MenuItem {
    std::string label;  // UTF-8, its access key after "&"
    MenuCommand command;
    std::size_t option = 0;  // FindOption: the index in kFindOptions
};

struct Menu {
    std::string title;  // UTF-8, its access key after "&"
    std::vector<MenuItem> items;
};

// The menus left to right, their items top to bottom.
const std::vector<Menu>& menu_bar();

// Whether a FindOption item shows its tick: an item worded as the opposite of
// its option ("大文字と小文字を区別する" for --ignore-case) is ticked while the
// option is off.
bool menu_item_ticked(const MenuItem& item, const FindOptions& options);
// The option as a FindOption item ticked or unticked leaves it.
bool option_on_when_ticked(const MenuItem& item, bool ticked);

// "(&C)" after the words: how a Japanese menu shows an access key.
std::string with_access_key(std::string_view words, char key);

}  // namespace tovrik::form
