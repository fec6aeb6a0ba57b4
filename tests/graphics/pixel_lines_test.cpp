// Every vector path of the pixel lines against the scalar reference, over
// random rows with odd widths and unaligned starts.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/PixelLines.h"

using namespace tolv;

namespace {

// Five byte rows of equal length for one drawing call. The draws take d as the destination, and d
// and done are the two rows compared afterwards.
struct Rows {
    std::vector<uint8_t> d, s, mask, old, done;
};

// Random bytes, with runs of the extremes the rules treat apart: opaque and
// clear masks, bytes equal to the key, finished bytes.
Rows RandomRows(std::mt19937& random, int bytes, const uint8_t key[3]) {
    std::uniform_int_distribution<int> byte(0, 255);
    Rows r;
    for (auto* v : {&r.d, &r.s, &r.mask, &r.old, &r.done}) {
        // The five spare bytes lie past the range a draw is given. Whole vectors are compared
        // later, so a stray write there shows up as a difference from the reference.
        v->resize(static_cast<size_t>(bytes) + 5);
        for (uint8_t& b : *v)
            b = static_cast<uint8_t>(byte(random));
    }
    for (size_t i = 0; i + 3 <= r.s.size(); i += 3) {
        // A quarter of the triples copy the key, a quarter get an opaque mask byte, and the other
        // half stay random.
        switch (byte(random) % 4) {
            case 0:
                r.s[i] = key[0], r.s[i + 1] = key[1], r.s[i + 2] = key[2];
                r.mask[i] = 0;
                break;
            case 1:
                r.mask[i] = 255;
                r.s[i + 1] = key[1];  // one byte like the key is not the key
                break;
            default:
                break;
        }
    }
    // Turns random bytes into flags: 64 of the 256 values give 1, so about a quarter of the
    // entries start finished.
    for (uint8_t& b : r.done)
        b = b < 64 ? 1 : 0;
    return r;
}

void ExpectScalarBytes(const PixelLineRules& path) {
    const PixelLineRules& reference = ScalarPixelLines();
    // The fixed seed, set afresh on each call, gives every path the same rows and makes a failure
    // repeatable.
    std::mt19937 random(7);
    const uint8_t key[3] = {12, 200, 77};
    // 16, 32 and 48 are tested with both neighbours, so a row ends just before, on and just after
    // those widths.
    for (int w : {1, 3, 15, 16, 17, 31, 32, 33, 47, 48, 49, 100, 643}) {
        for (int offset : {0, 1, 2}) {  // rows that start off any alignment
            SCOPED_TRACE(std::string(path.name) + " width " + std::to_string(w) + " offset " +
                         std::to_string(offset));
            const Rows in = RandomRows(random, w * 3 + offset, key);
            auto run = [&](auto&& draw) {
                // Both sides start from fresh copies of the same input, so no draw sees the output
                // of an earlier one.
                Rows want = in, got = in;
                draw(reference, want);
                draw(path, got);
                EXPECT_EQ(want.d, got.d);
                EXPECT_EQ(want.done, got.done);
            };
            for (int alpha : {-1, 0, 1, 128, 254, 255}) {
                SCOPED_TRACE("alpha " + std::to_string(alpha));
                // blend and crossFade take alpha unsigned, so -1 goes only to mask and key below.
                if (alpha >= 0) {
                    run([&](const PixelLineRules& l, Rows& r) {
                        // The length here is in bytes, as for crossFade: width 17 passes 51. mask,
                        // key and softRule take the width in pixels.
                        l.blend(r.d.data() + offset, r.s.data() + offset, w * 3,
                                static_cast<unsigned>(alpha));
                    });
                    for (bool first : {true, false}) {
                        run([&](const PixelLineRules& l, Rows& r) {
                            l.crossFade(r.d.data() + offset, r.s.data() + offset,
                                        r.old.data() + offset, w * 3, static_cast<unsigned>(alpha),
                                        first);
                        });
                    }
                }
                for (bool premultiplied : {false, true}) {
                    run([&](const PixelLineRules& l, Rows& r) {
                        l.mask(r.d.data() + offset, r.s.data() + offset, r.mask.data() + offset, w,
                               alpha, premultiplied);
                    });
                }
                run([&](const PixelLineRules& l, Rows& r) {
                    l.key(r.d.data() + offset, r.s.data() + offset, w, key, alpha);
                });
            }
            for (int t : {1, 2, 100, 254, 255, 256, 300, 509, 510, 511}) {
                SCOPED_TRACE("level " + std::to_string(t));
                run([&](const PixelLineRules& l, Rows& r) {
                    l.softRule(r.d.data() + offset, r.s.data() + offset, r.old.data() + offset,
                               r.mask.data() + offset, r.done.data() + offset, w, t);
                });
            }
        }
    }
}

}  // namespace

TEST(PixelLines, EveryVectorPathGivesTheScalarBytes) {
    const PixelLineRules* choices[3];
    const int count = PixelLineChoices(choices);
    // Stops the test here, since the lines below index the array by count.
    ASSERT_GE(count, 2);  // the baseline vector lines exist everywhere
    EXPECT_STREQ(choices[count - 1]->name, "scalar");
    EXPECT_EQ(&PixelLines(), choices[0]);
    // Leaves out the last entry, the scalar reference itself.
    for (int i = 0; i < count - 1; ++i)
        ExpectScalarBytes(*choices[i]);
}
