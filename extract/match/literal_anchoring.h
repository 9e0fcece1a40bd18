#pragma once
// Building a LiteralFinder: where each literal is anchored is chosen from a
// sample of the data, so that the scan meets few anchor pairs that lead
// nowhere. Planning runs once per list file; the finder it builds is then
// only searched.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extract/match/literal_finder.h"

namespace tovrik {

// The plan for literals (none empty) and a sample of the data to be searched
// (the start of the file, say), which may be empty: each literal anchored on
// its rarest pair, on its first or on its last, whichever way does the least
// work on the sample (without a sample, the rarest by the prior alone).
AnchorPlan plan_anchors(const std::vector<std::string>& literals, std::string_view sample);

// A finder of the literals built by the plan for the sample.
std::unique_ptr<LiteralFinder> build_literal_finder(const std::vector<std::string>& literals, std::string_view sample);

// A finder of folded literals in unfolded text, anchored at their starts on
// `anchors` (its pair counts are made here); null when the (unfolded) sample
// meets them so often that folding the whole text and finding them in it
// costs less.
std::unique_ptr<LiteralFinder> build_spelled_finder(const std::vector<std::string>& literals, SpelledAnchors anchors,
                                                    std::string_view sample);

}  // namespace tovrik
