// The archive codecs from streams written bit by bit here.
#include <gtest/gtest.h>

#include "files/Codecs.h"
#include "graphics/Surface.h"

namespace tolv {
namespace {

// "1 01000001 ..." -> bytes, most significant bit first, the last byte padded
// with `pad` bits.
std::string Bits(const std::string& text, char pad = '0') {
    std::string bits;
    for (char c : text)
        if (c == '0' || c == '1') bits.push_back(c);
    while (bits.size() % 8)
        bits.push_back(pad);
    std::string out;
    for (size_t i = 0; i < bits.size(); i += 8) {
        int v = 0;
        for (size_t j = 0; j < 8; ++j)
            v = v << 1 | (bits[i + j] - '0');
        out.push_back(static_cast<char>(v));
    }
    return out;
}

std::string Byte(int v, int width = 8) {
    std::string s;
    for (int i = width - 1; i >= 0; --i)
        s.push_back((v >> i & 1) ? '1' : '0');
    return s + " ";
}

TEST(LzssDecode, LiteralsCopiesAndLimits) {
    const std::string literalA = "1" + Byte('a');
    // A copy of k + 2 bytes from window position p.
    auto copy = [](int p, int k) { return "0" + Byte(p) + Byte(k, 4); };
    struct Case {
        const char* name;
        std::string bits;
        size_t unpacked;
        std::string want;
    };
    const Case cases[] = {
        {"literals", "1" + Byte('A') + "1" + Byte('B'), 2, "AB"},
        {"the first copy gives spaces", copy(0, 1), 3, "   "},
        {"a copy reads what it has just written", literalA + copy(239, 2), 5, "aaaaa"},
        {"output cut at the unpacked length", literalA + copy(239, 2), 3, "aaa"},
        {"the stream ends early", literalA + copy(239, 0), 100, "aaa"},
        {"positions wrap around the window", copy(254, 3), 5, std::string(2, '\0') + "   "},
        {"nothing at all", "", 10, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LzssDecode(Bits(c.bits), c.unpacked), c.want) << c.name;
    }
    // A lying unpacked length gets only what the stream holds.
    EXPECT_EQ(LzssDecode(Bits(copy(0, 15)), 4000000000u).size(), 17u);
}

TEST(LzssEncode, RoundTripsAndCompresses) {
    std::string random;
    uint32_t seed = 7;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        random.push_back(static_cast<char>(seed >> 16));
    }
    const std::string repetitive = std::string(3000, 'x') + "abcabcabcabc" + std::string(500, '\0');
    for (const std::string& data :
         {std::string(), std::string("a"), random, repetitive, std::string(40, ' ') + "text",
          std::string("\x20\x20\x00\x00", 4)}) {
        const std::string packed = LzssEncode(data);
        EXPECT_EQ(LzssDecode(packed, data.size()), data) << data.size();
    }
    EXPECT_LT(LzssEncode(repetitive).size(), repetitive.size() / 5);
    // Leading spaces come from the window's start: one copy, 13 bits.
    EXPECT_EQ(LzssEncode(std::string(17, ' ')).size(), 2u);
}

TEST(SpbDecode, ScansDeltasAndLimits) {
    auto pixel = [](const Surface& s, int x, int y) {
        const uint8_t* p = s.Row(y) + x * 3;
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    Surface s;
    // 5 x 2, k = 0 in every group: every pixel of a colour is its first value;
    // groups of four run across the line end (nine pixels after the first).
    std::string flat = Byte(5, 16) + Byte(2, 16);
    for (int value : {10, 20, 30})
        flat += Byte(value) + "000 000 000 ";
    ASSERT_TRUE(SpbDecode(Bits(flat), s));
    EXPECT_EQ(s.width, 5);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixel(s, x, y), "10,20,30");

    // 3 x 1: blue in 8-bit values, green with odd and even deltas of 3 bits
    // (k = 1), red with 1-bit deltas (k = 7, then b = 0); the last slot of
    // each group lies past the picture but still takes its bits.
    const std::string deltas = Byte(3, 16) + Byte(1, 16) + Byte(7) + "110 " + Byte(100) +
                               Byte(101) + Byte(9) + Byte(9) + Byte(50) + "001 011 100 000 000 " +
                               Byte(7) + "111 0 1 0 1 1 ";
    ASSERT_TRUE(SpbDecode(Bits(deltas), s));
    EXPECT_EQ(pixel(s, 0, 0), "7,50,7");
    EXPECT_EQ(pixel(s, 1, 0), "100,52,8");
    EXPECT_EQ(pixel(s, 2, 0), "101,50,8");

    // 2 x 2: the second line runs right to left, and the top line is the
    // last row in memory.
    const std::string snake = Byte(2, 16) + Byte(2, 16) + Byte(1) + "110 " + Byte(2) + Byte(3) +
                              Byte(4) + Byte(0) + Byte(0) + "000 " + Byte(0) + "000 ";
    ASSERT_TRUE(SpbDecode(Bits(snake), s));
    EXPECT_EQ(s.Row(0)[0], 1);
    EXPECT_EQ(s.Row(0)[3], 2);
    EXPECT_EQ(s.Row(1)[3], 3);
    EXPECT_EQ(s.Row(1)[0], 4);
    EXPECT_EQ(s.pixels[0], 4);  // bottom-up: the bottom-left pixel comes first

    // Sides of 0 or over 16,384; missing bytes read as ones.
    for (const std::string& bad : {Bits(Byte(0, 16) + Byte(5, 16)),
                                   Bits(Byte(16385, 16) + Byte(1, 16)), Bits(Byte(1, 16))}) {
        EXPECT_FALSE(SpbDecode(bad, s));
        EXPECT_TRUE(s.Empty());
    }
    ASSERT_TRUE(SpbDecode(Bits(Byte(1, 16) + Byte(1, 16)), s));
    EXPECT_EQ(pixel(s, 0, 0), "255,255,255");
}

}  // namespace
}  // namespace tolv
