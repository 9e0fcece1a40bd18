/*
 * Converts UTF-8 status text to the locale's codeset with iconv. The text passes through unchanged
 * for a UTF-8 or ASCII locale, or when iconv cannot open the conversion. Bytes iconv rejects are
 * copied one at a time, and conversion resumes after each.
 */
#include "cli/locale_text.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace tovrik::cli {

std::string to_locale(const std::string& utf8) {
    const char* codeset = nl_langinfo(CODESET);
    if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) return utf8;
    iconv_t cd = iconv_open(codeset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;
        // A byte that does not convert (a path in another encoding): keep it as it is.
        *o++ = *in++;
        --inLeft;
        --outLeft;
    }
    out.resize(out.size() - outLeft);
    iconv_close(cd);
    return out;
}

}  // namespace tovrik::cli
