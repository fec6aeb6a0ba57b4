/*
 * Converts text between Shift-JIS and UTF-8, looks up code points and cuts text between
 * characters. Under Emscripten conversion and lookup go to the cp932 tables. Elsewhere they rest
 * on iconv: Convert opens a converter for each call, while SjisCodePoint reads a table that is
 * filled on first use and then kept. CutSjis needs only IsLeadByte.
 */
#include "core/ShiftJis.h"

#include "core/Cp932Table.h"

#include <iconv.h>
#include <algorithm>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tolv {
namespace {

#if !defined(__EMSCRIPTEN__)
// Runs iconv over the input; on an invalid or incomplete sequence it skips
// `skipBytes` input bytes and writes `replacement` instead.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert");
    // Closed however the conversion ends (a string that cannot grow throws).
    const std::unique_ptr<void, int (*)(iconv_t)> closeAtEnd(cd, iconv_close);
    std::string out;
    // A generous first guess; the E2BIG branch below grows the buffer if it is still too small.
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        // iconv moves both pointers and both counts itself. After an error src stands at the
        // sequence that failed, and the output written before it is kept.
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            // resize may move the buffer, so the position is kept as an offset and dst is made
            // anew from it.
            size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: replace one byte and go on.
        ++src;
        // Only one byte is skipped, so the second byte of a bad pair is tried again as the start
        // of a character.
        --srcLeft;
        if (dstLeft < replacement.size()) {
            size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2 + replacement.size());
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        for (char c : replacement)
            *dst++ = c;
        dstLeft -= replacement.size();
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}
#endif

}  // namespace

#if defined(__EMSCRIPTEN__)
std::string SjisToUtf8(std::string_view sjis) {
    return cp932::ToUtf8(sjis);
}

std::string Utf8ToSjis(std::string_view utf8) {
    return cp932::FromUtf8(utf8);
}
#else
std::string SjisToUtf8(std::string_view sjis) {
    return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD");
}

std::string Utf8ToSjis(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8, "?");
}
#endif

}  // namespace tolv

namespace tolv {
namespace {

#if !defined(__EMSCRIPTEN__)
// Code points of every one- and two-byte Shift-JIS character, made once
// with iconv: index c for a single byte, 256 + (c1 << 8 | c2) for a pair.
struct CodePointTable {
    // Places that are never filled stay 0, which means no character: a lead byte on its own, or a
    // pair whose second byte is outside 0x40 to 0xFC.
    std::vector<char32_t> points;
    CodePointTable() : points(256 + 65536, 0) {
        // With the byte order named in the encoding, iconv writes no byte order mark, which would
        // otherwise take up the four bytes of out.
        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        // The table then stays all 0 and every lookup answers that there is no character, whereas
        // Convert throws in the same case.
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        auto convert = [cd](const char* bytes, size_t n) -> char32_t {
            char in[2] = {bytes[0], n > 1 ? bytes[1] : '\0'};
            char32_t out = 0;
            char* src = in;
            size_t srcLeft = n;
            char* dst = reinterpret_cast<char*>(&out);
            size_t dstLeft = sizeof out;
            // Puts the converter back in its initial state, so that nothing of the previous
            // character affects this one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Counts as a character only if all input was used and exactly one code point came
            // out.
            if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) ||
                srcLeft != 0 || dstLeft != 0) {
                return 0;
            }
            return out;
        };
        for (int c = 0; c < 256; ++c) {
            if (IsLeadByte(static_cast<unsigned char>(c))) continue;
            const char b = static_cast<char>(c);
            points[static_cast<size_t>(c)] = convert(&b, 1);
        }
        for (int c1 = 0x81; c1 <= 0xFC; ++c1) {
            if (!IsLeadByte(static_cast<unsigned char>(c1))) continue;
            for (int c2 = 0x40; c2 <= 0xFC; ++c2) {
                const char pair[2] = {static_cast<char>(c1), static_cast<char>(c2)};
                points[256 + static_cast<size_t>(c1 << 8 | c2)] = convert(pair, 2);
            }
        }
        iconv_close(cd);
    }
};

// The table is built at the first call, and the language makes sure that happens once even with
// several threads.
const CodePointTable& Table() {
    static const CodePointTable table;
    return table;
}
#endif

}  // namespace

char32_t SjisCodePoint(unsigned char c1, unsigned char c2) {
#if defined(__EMSCRIPTEN__)
    return cp932::CodePoint(c1, c2);
#else
    const auto& points = Table().points;
    // The pair 0x82 0xA0 is at 256 + 0x82A0 = 33696. The 256 keeps pairs clear of the single
    // bytes.
    if (IsLeadByte(c1)) return points[256 + static_cast<size_t>(c1 << 8 | c2)];
    return points[c1];
#endif
}

std::string CutSjis(std::string_view sjis, size_t most) {
    size_t end = 0;
    while (end < sjis.size()) {
        const size_t length = IsLeadByte(static_cast<unsigned char>(sjis[end])) ? 2 : 1;
        // With most = 3, two two-byte characters are cut to the first: 2 + 2 would pass 3.
        if (end + length > most) break;
        end += length;
    }
    // A lead byte at the very end is counted as two bytes, so end can be one past the size.
    return std::string(sjis.substr(0, std::min(end, sjis.size())));
}

}  // namespace tolv
