// The numbering of a list's condition keys against a plain map: each string
// gets one number, in the order first added, however far the table grows.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "extract/match/string_index.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

TEST(StringIndex, NumbersEachStringOnceInTheOrderFirstAdded) {
    std::mt19937 rng(5);
    for (std::size_t expected : {0, 10, 5000}) {
        StringIndex index(expected);
        std::map<std::string, std::uint32_t> plain;
        std::vector<std::string> added;
        for (int i = 0; i < 5000; ++i) {
            // Short and long strings, the empty one and NUL bytes, often again.
            std::string text = i % 3 == 0 && !added.empty() ? added[rng() % added.size()]
                                                             : test::random_text(rng, rng() % 24, std::string("\0ab1", 4));
            const auto [number, isNew] = index.insert(text);
            const auto [known, plainNew] = plain.emplace(text, static_cast<std::uint32_t>(plain.size()));
            ASSERT_EQ(isNew, plainNew) << "string " << i;
            ASSERT_EQ(number, known->second) << "string " << i;
            if (isNew) added.push_back(text);
        }
        ASSERT_EQ(index.size(), added.size());
        for (std::uint32_t n = 0; n < added.size(); ++n) EXPECT_EQ(index[n], added[n]);
    }
}

}  // namespace
}  // namespace tovrik
