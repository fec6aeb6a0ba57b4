// The CP932 table the WebAssembly build converts with gives what iconv's
// CP932 gives here: every byte and pair, and UTF-8 with characters CP932
// has, has twice, or lacks, and with stray bytes.
#include <gtest/gtest.h>

#include "core/Cp932Table.h"
#include "core/ShiftJis.h"

namespace tolv::test {
namespace {

TEST(Cp932Table, EveryByteAndPairAsIconvReadsThem) {
    int differ = 0;
    for (int c1 = 0; c1 < 256; ++c1) {
        for (int c2 = IsLeadByte(static_cast<unsigned char>(c1)) ? 0 : 0x41; c2 < 256; ++c2) {
            const std::string bytes =
                IsLeadByte(static_cast<unsigned char>(c1))
                    ? std::string{static_cast<char>(c1), static_cast<char>(c2)}
                    : std::string{static_cast<char>(c1)};
            const auto a = static_cast<unsigned char>(c1), b = static_cast<unsigned char>(c2);
            if (cp932::ToUtf8(bytes) != SjisToUtf8(bytes) ||
                cp932::CodePoint(a, b) != SjisCodePoint(a, b)) {
                if (++differ <= 5) ADD_FAILURE() << std::hex << c1 << " " << c2;
            }
            if (!IsLeadByte(static_cast<unsigned char>(c1))) break;
        }
    }
    EXPECT_EQ(differ, 0);
    // Written back: every character the table reads.
    for (int c1 = 0x81; c1 <= 0xFC; ++c1) {
        for (int c2 = 0x40; c2 <= 0xFC && IsLeadByte(static_cast<unsigned char>(c1)); ++c2) {
            const std::string utf8 =
                SjisToUtf8(std::string{static_cast<char>(c1), static_cast<char>(c2)});
            EXPECT_EQ(cp932::FromUtf8(utf8), Utf8ToSjis(utf8)) << std::hex << c1 << " " << c2;
        }
    }
}

TEST(Cp932Table, TextWithStrayAndMissingCharacters) {
    const char* const texts[] = {
        "ゆうき、１７歳。①Ⅱ～∵￢ⅰ纊",  // CP932's own rows and the forms held twice
        "a\\b~\x7F",                   // ASCII as CP932 keeps it
        "ｶﾀｶﾅ",                        // half-width katakana, one byte each
        "Ω😀€",                         // characters CP932 lacks
        "\xC3(\xE3\x81\xFF\xF0\x9F",   // stray and cut-short bytes
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(cp932::FromUtf8(text), Utf8ToSjis(text));
        const std::string sjis = Utf8ToSjis(text) + "\x81\x7F\x85\xFF\x82";  // and bad pairs
        EXPECT_EQ(cp932::ToUtf8(sjis), SjisToUtf8(sjis));
    }
}

}  // namespace
}  // namespace tolv::test
