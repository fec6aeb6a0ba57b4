/*
 * Converts between Shift-JIS (as CP932) and UTF-8 through one iconv loop. Bad input does not stop
 * it: a replacement goes in and the rest is converted; an unavailable converter throws.
 */
#include "text/ShiftJis.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace tolv {
namespace {

// Runs iconv over the input; on an invalid or incomplete sequence it skips
// `skipBytes` input bytes and writes `replacement` instead.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert");
    std::string out;
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        // iconv moves src and dst past what it managed, so each retry resumes where the last call
        // stopped.
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            // resize may move the buffer, so dst is rebuilt from its offset.
            size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: replace one byte and go on.
        ++src;
        --srcLeft;
        if (dstLeft < replacement.size()) {
            size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2 + replacement.size());
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        // Copied past iconv, so the replacement must already be in the target encoding.
        for (char c : replacement)
            *dst++ = c;
        dstLeft -= replacement.size();
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    iconv_close(cd);
    return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
    return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD");
}

std::string Utf8ToSjis(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8, "?");
}

}  // namespace tolv
