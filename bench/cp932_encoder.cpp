#include "bench/cp932_encoder.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace tovrik::bench {

namespace {
iconv_t as_iconv(void* handle) { return static_cast<iconv_t>(handle); }
}  // namespace

Cp932Encoder::Cp932Encoder() {
    iconv_t handle = iconv_open("CP932", "UTF-8");
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv cannot convert UTF-8 to CP932 on this system");
    }
    converter_ = handle;
}

Cp932Encoder::~Cp932Encoder() { iconv_close(as_iconv(converter_)); }

std::string Cp932Encoder::encode(std::string_view utf8) {
    // CP932 never needs more bytes than UTF-8 for the same text.
    std::vector<char> input(utf8.begin(), utf8.end());
    std::string output(utf8.size() + 4, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    iconv(as_iconv(converter_), nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    if (iconv(as_iconv(converter_), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("no CP932 form for \"" + std::string(utf8) + "\" (errno " +
                                 std::to_string(errno) + ")");
    }
    output.resize(output.size() - outLeft);
    return output;
}

}  // namespace tovrik::bench
