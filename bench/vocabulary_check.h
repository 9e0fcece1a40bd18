#pragma once
// The expected selection counts assume that every condition word (prefecture,
// product name, order state) appears in a record only as the whole value of its
// own field. This check, run at start-up, keeps edits to the word lists honest.

namespace tovrik::bench {

// Throws std::runtime_error naming the first word that turns up elsewhere.
void check_condition_words_stay_in_their_fields();

}  // namespace tovrik::bench
