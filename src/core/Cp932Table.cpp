/*
 * Converts between CP932 and UTF-8 by table lookup. Decoding reads kCp932Singles and kCp932Pairs
 * through CodePoint; encoding uses a hash map that Encoder builds from the same two arrays on
 * first use. Both directions walk the input a character at a time, and where nothing fits they
 * write one replacement and step on by one byte, so they end on any input. A 0 in either array
 * means no character, so the NUL byte needs a test of its own.
 */
#include "core/Cp932Table.h"

#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Cp932Table.inc"  // made by tools/web/cp932_table.py
#include "core/ShiftJis.h"

namespace tolv::cp932 {
namespace {

// 189 places for each lead byte: the whole range 0x40 to 0xFC, with 0x7F taking a place like the
// rest.
constexpr int kTrails = 0xFC - 0x40 + 1;

// The pair's place in kCp932Pairs, or -1 when c2 is no trail byte.
int PairIndex(unsigned char c1, unsigned char c2) {
    if (c2 < 0x40 || c2 > 0xFC) return -1;
    // The caller must have checked that c1 is a lead byte. 0x81 to 0x9F give rows 0 to 30 and 0xE0
    // goes on at row 31, so the pair 0xE0 0x40 has index 31 * 189 + 0 = 5859.
    const int lead = c1 <= 0x9F ? c1 - 0x81 : c1 - 0xE0 + (0x9F - 0x81 + 1);
    return lead * kTrails + (c2 - 0x40);
}

// Writes at most three bytes, so c must not exceed 0xFFFF. U+3042 becomes E3 81 82.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The bytes each code point is written as: one byte, or lead << 8 | trail.
const std::unordered_map<char32_t, uint16_t>& Encoder() {
    static const std::unordered_map<char32_t, uint16_t> encoder = [] {
        std::unordered_map<char32_t, uint16_t> m;
        for (int c = 0; c < 256; ++c)
            if (kCp932Singles[c] || c == 0) m.emplace(kCp932Singles[c], static_cast<uint16_t>(c));
        // These pairs decode to a character but must not be chosen when it is written.
        std::vector<bool> decodeOnly(std::size(kCp932Pairs));
        for (uint16_t i : kCp932DecodeOnly)
            decodeOnly[i] = true;
        for (int c1 = 0x81; c1 <= 0xFC; ++c1) {
            if (!IsLeadByte(static_cast<unsigned char>(c1))) continue;
            for (int c2 = 0x40; c2 <= 0xFC; ++c2) {
                const int i =
                    PairIndex(static_cast<unsigned char>(c1), static_cast<unsigned char>(c2));
                // emplace keeps an entry that is already there, so for a code point found twice a
                // single byte wins over a pair, and a lower pair over a higher one.
                if (kCp932Pairs[i] && !decodeOnly[static_cast<size_t>(i)])
                    m.emplace(kCp932Pairs[i], static_cast<uint16_t>(c1 << 8 | c2));
            }
        }
        return m;
    }();
    return encoder;
}

// The next UTF-8 character at `at`: its code point and length; length 0 for
// a byte that starts none.
std::pair<char32_t, size_t> NextUtf8(std::string_view s, size_t at) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(at);
    const size_t length = c < 0x80             ? 1
                          : (c & 0xE0) == 0xC0 ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (length == 0 || at + length > s.size()) return {0, 0};
    // Keeps the payload bits of the first byte: for length 3 the mask is 0xFF >> 4 = 0x0F, so 0xE3
    // gives 3.
    char32_t point = length == 1 ? c : c & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        if ((b(at + i) & 0xC0) != 0x80) return {0, 0};
        point = point << 6 | (b(at + i) & 0x3F);
    }
    // The least code point that needs each length. C0 80 would decode to 0 in two bytes, below
    // 0x80, and is refused as overlong.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return {0, 0};
    return {point, length};
}

}  // namespace

char32_t CodePoint(unsigned char c1, unsigned char c2) {
    if (!IsLeadByte(c1)) return kCp932Singles[c1];
    const int i = PairIndex(c1, c2);
    return i < 0 ? 0 : kCp932Pairs[i];
}

std::string ToUtf8(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size() * 3 / 2);
    for (size_t i = 0; i < sjis.size();) {
        const auto c1 = static_cast<unsigned char>(sjis[i]);
        const auto c2 = i + 1 < sjis.size() ? static_cast<unsigned char>(sjis[i + 1]) : 0;
        const char32_t point = IsLeadByte(c1) && i + 1 >= sjis.size() ? 0 : CodePoint(c1, c2);
        if (point || c1 == 0) {
            AppendUtf8(out, point);
            i += IsLeadByte(c1) ? 2 : 1;
        } else {
            // Only the lead byte of a bad pair is used up: 0x81 0x20 gives U+FFFD and then a
            // space.
            out += "\xEF\xBF\xBD";  // one byte replaced, then on from the next
            ++i;
        }
    }
    return out;
}

std::string FromUtf8(std::string_view utf8) {
    const auto& encoder = Encoder();
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto [point, length] = NextUtf8(utf8, i);
        const auto found = length ? encoder.find(point) : encoder.end();
        if (found == encoder.end()) {
            out += '?';  // one byte replaced, then on from the next
            ++i;
            continue;
        }
        // A value above 0xFF is a pair and goes out lead byte first.
        if (found->second > 0xFF) out += static_cast<char>(found->second >> 8);
        out += static_cast<char>(found->second & 0xFF);
        i += length;
    }
    return out;
}

}  // namespace tolv::cp932
