#pragma once
// The order names are listed in: letter case (of ASCII letters) counts only
// between names that are otherwise equal, so the order is stable.

#include <string_view>

namespace tovrik::form {

bool shown_before(std::string_view a, std::string_view b);

}  // namespace tovrik::form
