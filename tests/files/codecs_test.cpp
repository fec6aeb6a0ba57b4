// The archive codecs from streams written bit by bit here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/Surface.h"
#include "files/Codecs.h"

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

// The plain greedy encoder: every window position tried, byte by byte, the
// first longest copy taken. The engine's encoder must give the same stream.
std::string GreedyLzss(std::string_view data) {
    uint8_t window[256] = {};
    for (int i = 0; i < 239; ++i)
        window[i] = 0x20;
    unsigned write = 239;
    std::string bits;
    for (size_t pos = 0; pos < data.size();) {
        const size_t most = std::min<size_t>(17, data.size() - pos);
        size_t best = 0;
        unsigned bestFrom = 0;
        for (unsigned from = 0; from < 256 && most >= 2; ++from) {
            size_t n = 0;
            uint8_t copy[256];
            std::memcpy(copy, window, 256);
            for (unsigned w = write; n < most; ++n, w = (w + 1) & 0xFF) {
                const uint8_t b = copy[(from + n) & 0xFF];
                if (b != static_cast<uint8_t>(data[pos + n])) break;
                copy[w] = b;
            }
            if (n > best) best = n, bestFrom = from;
        }
        const size_t length = best >= 2 ? best : 1;
        bits += best >= 2
                    ? "0" + Byte(static_cast<int>(bestFrom)) + Byte(static_cast<int>(best) - 2, 4)
                    : "1" + Byte(static_cast<uint8_t>(data[pos]));
        for (size_t i = 0; i < length; ++i, write = (write + 1) & 0xFF)
            window[write] = static_cast<uint8_t>(data[pos + i]);
        pos += length;
    }
    return Bits(bits);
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
    // Text from a small alphabet: many copies, some reading their own output.
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        text.push_back(static_cast<char>("ab  cd\0"[(seed >> 16) % 7]));
    }
    for (const std::string& data : {text, repetitive, random, std::string(40, ' ') + "text"})
        EXPECT_EQ(LzssEncode(data), GreedyLzss(data)) << data.size();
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

TEST(SpbEncode, RoundTripsOddSizesAndEveryDeltaWidth) {
    uint32_t seed = 11;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    struct Case {
        int width, height;
        int spread;  // how far a byte may stray from its neighbour
    };
    for (const Case c : {Case{1, 1, 0}, Case{5, 3, 1}, Case{7, 2, 3}, Case{3, 7, 40},
                         Case{2, 9, 256}, Case{33, 5, 6}}) {
        Surface picture;
        picture.Create(c.width, c.height);
        uint8_t v = 128;
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            if (c.spread) v = static_cast<uint8_t>(v + next() % c.spread - c.spread / 2);
            picture.pixels[i] = v;
        }
        for (int y = 0; y < c.height; ++y)  // the row padding holds nothing
            std::fill(picture.Row(y) + c.width * 3, picture.Row(y) + picture.stride, 0);
        Surface back;
        ASSERT_TRUE(SpbDecode(SpbEncode(picture), back)) << c.width << "x" << c.height;
        EXPECT_EQ(back.pixels, picture.pixels) << c.width << "x" << c.height;
    }
    // A flat picture takes 3 bits for every four pixels of a colour.
    Surface flat;
    flat.Create(64, 64);
    EXPECT_EQ(SpbEncode(flat).size(), (32 + 3 * (8 + 1023 * 3 + 3) + 7) / 8);
}

}  // namespace
}  // namespace tolv
