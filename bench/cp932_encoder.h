#pragma once
// Turns the generator's UTF-8 words into CP932 bytes, once at start-up, so the
// sources stay readable while the data files are real CP932.

#include <string>
#include <string_view>

namespace tovrik::bench {

class Cp932Encoder {
public:
    Cp932Encoder();
    ~Cp932Encoder();
    Cp932Encoder(const Cp932Encoder&) = delete;
    Cp932Encoder& operator=(const Cp932Encoder&) = delete;

    // Throws std::runtime_error when the text has a character CP932 lacks.
    std::string encode(std::string_view utf8);
};

}  // namespace tovrik::bench
