#include "files/Codecs.h"

#include <algorithm>
#include <cstdint>

#include "graphics/Surface.h"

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

std::string LzssDecode(std::string_view stored, size_t unpacked) {
    uint8_t window[256] = {};
    for (int i = 0; i < 239; ++i)
        window[i] = 0x20;
    unsigned write = 239;
    std::string out;
    // A lying length cannot make this allocate more than the stream can
    // give: at most 17 bytes for every 13 bits.
    out.reserve(std::min<size_t>(unpacked, stored.size() * 8 / 13 * 17 + 17));
    BitReader bits(stored, 0);
    while (out.size() < unpacked) {
        const uint32_t flag = bits.Read(1);
        if (flag) {
            const auto b = static_cast<uint8_t>(bits.Read(8));
            if (bits.Exhausted()) break;
            out.push_back(static_cast<char>(b));
            window[write] = b;
            write = (write + 1) & 0xFF;
            continue;
        }
        const uint32_t from = bits.Read(8);
        const uint32_t count = bits.Read(4) + 2;
        if (bits.Exhausted()) break;
        for (uint32_t i = 0; i < count && out.size() < unpacked; ++i) {
            const uint8_t b = window[(from + i) & 0xFF];
            out.push_back(static_cast<char>(b));
            window[write] = b;
            write = (write + 1) & 0xFF;
        }
    }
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

std::string LzssEncode(std::string_view data) {
    uint8_t window[256] = {};
    for (int i = 0; i < 239; ++i)
        window[i] = 0x20;
    unsigned write = 239;
    BitWriter bits;
    for (size_t pos = 0; pos < data.size();) {
        const size_t most = std::min<size_t>(17, data.size() - pos);
        int bestLength = 0;
        unsigned bestFrom = 0;
        for (unsigned from = 0; from < 256 && most >= 2; ++from) {
            if (window[from] != static_cast<uint8_t>(data[pos])) continue;
            // A copy reads what it writes: byte i comes from the window, or
            // from this copy's own output once the read reaches the write.
            size_t n = 0;
            for (; n < most; ++n) {
                const unsigned at = (from + n) & 0xFF;
                const unsigned written = (at - write) & 0xFF;
                const uint8_t b =
                    written < n ? static_cast<uint8_t>(data[pos + written]) : window[at];
                if (b != static_cast<uint8_t>(data[pos + n])) break;
            }
            if (static_cast<int>(n) > bestLength) {
                bestLength = static_cast<int>(n);
                bestFrom = from;
                if (n == most) break;
            }
        }
        const int length = bestLength >= 2 ? bestLength : 1;
        if (bestLength >= 2) {
            bits.Write(0, 1);
            bits.Write(bestFrom, 8);
            bits.Write(static_cast<uint32_t>(bestLength - 2), 4);
        } else {
            bits.Write(1, 1);
            bits.Write(static_cast<uint8_t>(data[pos]), 8);
        }
        for (int i = 0; i < length; ++i) {
            window[write] = static_cast<uint8_t>(data[pos + static_cast<size_t>(i)]);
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
    if (width < 1 || height < 1 || width > kMaxSpbSide || height > kMaxSpbSide) {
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

}  // namespace tolv
