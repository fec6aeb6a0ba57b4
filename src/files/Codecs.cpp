#include "files/Codecs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/Surface.h"

namespace tolv {
namespace {

// Bits most significant first, a byte at a time. Past the end, `missing`
// stands in for every byte (and `exhausted` says so).
class BitReader {
  public:
    BitReader(std::string_view data, uint8_t missing) : data_(data), missing_(missing) {}
    uint32_t Read(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (left_ == 0) {
                if (next_ < data_.size()) {
                    current_ = static_cast<uint8_t>(data_[next_]);
                } else {
                    current_ = missing_;
                    exhausted_ = true;
                }
                ++next_;
                left_ = 8;
            }
            --left_;
            v = v << 1 | ((current_ >> left_) & 1u);
        }
        return v;
    }
    bool Exhausted() const { return exhausted_; }

  private:
    std::string_view data_;
    uint8_t missing_;
    size_t next_ = 0;
    uint8_t current_ = 0;
    int left_ = 0;
    bool exhausted_ = false;
};

}  // namespace

namespace {

// The 64 bits of `data` from bit `at` on, most significant first; bytes past
// the end read as zeros.
uint64_t PeekBits(std::string_view data, uint64_t at) {
    const size_t byte = static_cast<size_t>(at >> 3);
    uint64_t v = 0;
    if (byte + 8 <= data.size()) {
        std::memcpy(&v, data.data() + byte, 8);
        v = __builtin_bswap64(v);
    } else {
        for (size_t i = 0; i < 8; ++i) {
            const size_t b = byte + i;
            v = v << 8 | (b < data.size() ? static_cast<uint8_t>(data[b]) : 0u);
        }
    }
    return v << (at & 7);
}

}  // namespace

std::string LzssDecode(std::string_view stored, size_t unpacked) {
    uint8_t window[256];
    std::memset(window, 0x20, 239);
    std::memset(window + 239, 0, 256 - 239);
    unsigned write = 239;
    // A lying length cannot make this allocate more than the stream can
    // give: at most 17 bytes for every 13 bits.
    std::string out(std::min<size_t>(unpacked, stored.size() * 8 / 13 * 17 + 17), '\0');
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    const size_t size = out.size();
    size_t n = 0;
    const uint64_t bitsHeld = uint64_t{stored.size()} * 8;
    uint64_t used = 0;
    // A literal takes 9 bits and a copy 13; one cut short by the end of the
    // stream ends the output.
    while (n < size && used + 9 <= bitsHeld) {
        const uint64_t v = PeekBits(stored, used);
        if (v >> 63) {
            const auto b = static_cast<uint8_t>(v >> 55);
            used += 9;
            o[n++] = b;
            window[write] = b;
            write = (write + 1) & 0xFF;
            continue;
        }
        if (used + 13 > bitsHeld) break;
        used += 13;
        const unsigned from = static_cast<unsigned>(v >> 55) & 0xFF;
        const size_t count = std::min<size_t>((v >> 51 & 0xF) + 2, size - n);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t b = window[(from + i) & 0xFF];
            o[n++] = b;
            window[write] = b;
            write = (write + 1) & 0xFF;
        }
    }
    out.resize(n);
    return out;
}

namespace {

class BitWriter {
  public:
    void Write(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            current_ = static_cast<uint8_t>(current_ << 1 | (value >> i & 1));
            if (++count_ == 8) {
                out_.push_back(static_cast<char>(current_));
                current_ = 0;
                count_ = 0;
            }
        }
    }
    std::string Finish() {
        if (count_) out_.push_back(static_cast<char>(current_ << (8 - count_)));
        return std::move(out_);
    }

  private:
    std::string out_;
    uint8_t current_ = 0;
    int count_ = 0;
};

}  // namespace

namespace {

// A set of the 256 window positions.
struct WindowSet {
    uint64_t w[4] = {};
    void Set(unsigned p) { w[p >> 6] |= uint64_t{1} << (p & 63); }
    void Clear(unsigned p) { w[p >> 6] &= ~(uint64_t{1} << (p & 63)); }
    bool Empty() const { return !(w[0] | w[1] | w[2] | w[3]); }
    // The positions p for which p + k is in this set.
    WindowSet ShiftedDown(unsigned k) const {
        WindowSet r;
        const unsigned words = k >> 6, bits = k & 63;
        for (unsigned i = 0; i < 4; ++i) {
            const uint64_t lo = w[(i + words) & 3];
            const uint64_t hi = w[(i + words + 1) & 3];
            r.w[i] = bits ? lo >> bits | hi << (64 - bits) : lo;
        }
        return r;
    }
    WindowSet operator&(const WindowSet& o) const {
        WindowSet r;
        for (unsigned i = 0; i < 4; ++i)
            r.w[i] = w[i] & o.w[i];
        return r;
    }
    unsigned First() const {
        for (unsigned i = 0; i < 4; ++i)
            if (w[i]) return i * 64 + static_cast<unsigned>(__builtin_ctzll(w[i]));
        return 256;
    }
};

// The window with, for every byte value, the set of positions holding it.
class EncoderWindow {
  public:
    EncoderWindow() {
        for (unsigned p = 0; p < 256; ++p)
            Put(p, p < 239 ? 0x20 : 0);
    }
    void Put(unsigned p, uint8_t b) {
        where_[bytes_[p]].Clear(p);
        bytes_[p] = b;
        where_[b].Set(p);
    }
    uint8_t At(unsigned p) const { return bytes_[p & 0xFF]; }
    const WindowSet& Where(uint8_t b) const { return where_[b]; }

  private:
    uint8_t bytes_[256] = {};
    WindowSet where_[256];
};

// The 17 positions just before `write`.
const WindowSet& NearWrite(unsigned write) {
    static const auto table = [] {
        std::array<WindowSet, 256> sets;
        for (unsigned w = 0; w < 256; ++w)
            for (unsigned d = 1; d <= 17; ++d)
                sets[w].Set((w - d) & 0xFF);
        return sets;
    }();
    return table[write & 0xFF];
}

struct Copy {
    int length = 0;
    unsigned from = 0;
};

// The longest copy of `ahead` from the window (the lowest position among
// equals). A copy from up to 17 positions before `write` reads bytes it has
// written itself; those are tried one by one, the rest as sets.
Copy LongestCopy(const EncoderWindow& window, unsigned write, std::string_view ahead) {
    const size_t most = std::min<size_t>(17, ahead.size());
    Copy best;
    if (most < 2) return best;
    const WindowSet& first = window.Where(static_cast<uint8_t>(ahead[0]));
    const WindowSet& nearWrite = NearWrite(write);
    WindowSet far = first;
    for (unsigned i = 0; i < 4; ++i)
        far.w[i] &= ~nearWrite.w[i];
    for (size_t n = 1; n <= most && !far.Empty(); ++n) {
        best = {static_cast<int>(n), far.First()};
        if (n == most) break;
        far = far &
              window.Where(static_cast<uint8_t>(ahead[n])).ShiftedDown(static_cast<unsigned>(n));
    }
    WindowSet near = first & nearWrite;
    for (unsigned from = near.First(); from < 256; from = near.First()) {
        near.Clear(from);
        size_t n = 1;
        for (; n < most; ++n) {
            const unsigned at = (from + n) & 0xFF;
            const unsigned written = (at - write) & 0xFF;
            const uint8_t b = written < n ? static_cast<uint8_t>(ahead[written]) : window.At(at);
            if (b != static_cast<uint8_t>(ahead[n])) break;
        }
        if (static_cast<int>(n) > best.length ||
            (static_cast<int>(n) == best.length && from < best.from)) {
            best = {static_cast<int>(n), from};
        }
    }
    return best;
}

}  // namespace

std::string LzssEncode(std::string_view data) {
    EncoderWindow window;
    unsigned write = 239;
    BitWriter bits;
    for (size_t pos = 0; pos < data.size();) {
        const Copy copy = LongestCopy(window, write, data.substr(pos));
        const int length = copy.length >= 2 ? copy.length : 1;
        if (copy.length >= 2) {
            bits.Write(0, 1);
            bits.Write(copy.from, 8);
            bits.Write(static_cast<uint32_t>(copy.length - 2), 4);
        } else {
            bits.Write(1, 1);
            bits.Write(static_cast<uint8_t>(data[pos]), 8);
        }
        for (int i = 0; i < length; ++i) {
            window.Put(write, static_cast<uint8_t>(data[pos + static_cast<size_t>(i)]));
            write = (write + 1) & 0xFF;
        }
        pos += static_cast<size_t>(length);
    }
    return bits.Finish();
}

bool SpbDecode(std::string_view data, Surface& out) {
    BitReader bits(data, 0xFF);
    const int width = static_cast<int>(bits.Read(16));
    const int height = static_cast<int>(bits.Read(16));
    if (width < 1 || height < 1 || width > kMaxSpbSide || height > kMaxSpbSide ||
        !PictureAreaAllowed(width, height)) {
        out.Release();
        return false;
    }
    out.Create(width, height);
    const int64_t pixels = int64_t{width} * height;
    // The t-th pixel of the serpentine scan: left to right on even lines
    // from the top, right to left on odd ones.
    auto at = [&](int64_t t, int channel) -> uint8_t& {
        const int y = static_cast<int>(t / width);
        const int r = static_cast<int>(t % width);
        const int x = y % 2 == 0 ? r : width - 1 - r;
        return out.Row(y)[x * 3 + channel];
    };
    for (int channel = 0; channel < 3; ++channel) {
        uint32_t c = bits.Read(8);
        at(0, channel) = static_cast<uint8_t>(c);
        for (int64_t t = 1; t < pixels;) {
            // Data that runs out before the picture is full is a cut-short
            // file: a few bytes must not spin through a huge picture.
            if (bits.Exhausted()) {
                out.Release();
                return false;
            }
            const uint32_t k = bits.Read(3);
            const int n = k == 0  ? 0
                          : k < 7 ? static_cast<int>(k) + 2
                                  : static_cast<int>(bits.Read(1)) + 1;
            for (int g = 0; g < 4; ++g, ++t) {
                if (n) {
                    const uint32_t m = bits.Read(n);
                    if (n == 8) {
                        c = m;
                    } else if (m & 1) {
                        c += (m + 1) / 2;
                    } else {
                        c -= m / 2;
                    }
                }
                if (t < pixels) at(t, channel) = static_cast<uint8_t>(c);
            }
        }
    }
    return true;
}

namespace {

// The fewest bits a pixel that code all four deltas of a group, each in
// -128 .. 127; 8 means the values themselves.
int DeltaBits(const int deltas[4]) {
    for (int n = 0; n < 8; ++n) {
        const int high = n == 0 ? 0 : 1 << (n - 1);
        const int low = n == 0 ? 0 : -(high - 1);
        if (std::all_of(deltas, deltas + 4, [&](int d) { return d >= low && d <= high; })) return n;
    }
    return 8;
}

}  // namespace

std::string SpbEncode(const Surface& picture) {
    BitWriter bits;
    const int width = picture.width, height = picture.height;
    bits.Write(static_cast<uint32_t>(width), 16);
    bits.Write(static_cast<uint32_t>(height), 16);
    const int64_t pixels = int64_t{width} * height;
    auto at = [&](int64_t t, int channel) -> uint8_t {
        const int y = static_cast<int>(t / width);
        const int r = static_cast<int>(t % width);
        const int x = y % 2 == 0 ? r : width - 1 - r;
        return picture.Row(y)[x * 3 + channel];
    };
    for (int channel = 0; channel < 3; ++channel) {
        uint8_t c = at(0, channel);
        bits.Write(c, 8);
        for (int64_t t = 1; t < pixels; t += 4) {
            // Pixels past the end of the picture repeat the last value.
            uint8_t values[4];
            int deltas[4];
            uint8_t previous = c;
            for (int g = 0; g < 4; ++g) {
                values[g] = t + g < pixels ? at(t + g, channel) : previous;
                deltas[g] = static_cast<int8_t>(static_cast<uint8_t>(values[g] - previous));
                previous = values[g];
            }
            const int n = DeltaBits(deltas);
            if (n == 1 || n == 2) {
                bits.Write(7, 3);
                bits.Write(static_cast<uint32_t>(n - 1), 1);
            } else {
                bits.Write(n == 0 ? 0u : static_cast<uint32_t>(n - 2), 3);
            }
            for (int g = 0; g < 4 && n > 0; ++g) {
                const int d = deltas[g];
                bits.Write(n == 8  ? values[g]
                           : d > 0 ? static_cast<uint32_t>(2 * d - 1)
                                   : static_cast<uint32_t>(-2 * d),
                           n);
            }
            c = previous;
        }
    }
    return bits.Finish();
}

}  // namespace tolv
