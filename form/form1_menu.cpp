/*
 * Builds the three menus once, on the first call, into a static vector that every later call
 * returns. A find-option item's tick is mapped to and from its option through the item's index
 * into kFindOptions.
 */
#include "form/form1_menu.h"

namespace tovrik::form {

std::string with_access_key(std::string_view words, char key) {
    // For the words 項目 and the key 'K' this gives "項目(&K)".
    return std::string(words) + "(&" + key + ")";
}

const std::vector<Menu>& menu_bar() {
    static const std::vector<Menu> menus = [] {
        Menu options{with_access_key("オプション", 'O'), {}};
        for (std::size_t i = 0; i < kFindOptions.size(); ++i) {
            options.items.push_back({with_access_key(kFindOptions[i].menuLabel, kFindOptions[i].menuAccessKey),
                                     MenuCommand::FindOption, i});
        }
        Menu columns{with_access_key("項目", 'K'),
                     {{with_access_key("すべて選択", 'A'), MenuCommand::TickAllColumns},
                      {with_access_key("すべて解除", 'N'), MenuCommand::UntickAllColumns}}};
        Menu help{with_access_key("ヘルプ", 'H'), {{with_access_key("バージョン情報", 'A'), MenuCommand::About}}};
        return std::vector<Menu>{options, columns, help};
    }();
    return menus;
}

bool menu_item_ticked(const MenuItem& item, const FindOptions& options) {
    if (item.command != MenuCommand::FindOption) return false;
    const FindOptionInfo& option = kFindOptions[item.option];
    // options.*option.member reads the bool the entry points at; an item worded as the opposite of
    // its option shows ticked while that bool is false.
    return options.*option.member == option.menuTickedWhenOn;
}

bool option_on_when_ticked(const MenuItem& item, bool ticked) {
    return ticked == kFindOptions[item.option].menuTickedWhenOn;
}

}  // namespace tovrik::form
