#pragma once
// The two compressions of TVA archives: LZSS for any file, SPB for pictures.
#include <cstddef>
#include <string>
#include <string_view>

namespace tolv {

struct Surface;

// Unpacks an LZSS stream: flag bits (1 = a literal byte, 0 = a copy of 2 to
// 17 bytes from a 256-byte window that starts as spaces up to position 238,
// written from 239 on). Stops when the stream runs out; never returns more
// than `unpacked` bytes.
std::string LzssDecode(std::string_view stored, size_t unpacked);

// Packs bytes into an LZSS stream that LzssDecode reads back exactly:
// greedy, the longest copy (2 to 17 bytes) from any window position, else a
// literal.
std::string LzssEncode(std::string_view data);

// Unpacks an SPB picture into `out` (24 bits): each colour byte runs its own
// serpentine scan in groups of four; bytes missing at the end read as all
// ones. False, with `out` released, for a side of 0 or over 16,384.
bool SpbDecode(std::string_view data, Surface& out);

// Packs a 24-bit picture into an SPB stream that SpbDecode reads back
// exactly: each group of four takes the fewest bits that hold its deltas.
std::string SpbEncode(const Surface& picture);

// The largest side an SPB picture may claim.
constexpr int kMaxSpbSide = 16384;

}  // namespace tolv
