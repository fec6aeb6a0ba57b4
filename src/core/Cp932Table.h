#pragma once
// Shift-JIS (CP932) conversions from a table made at build time from the
// build machine's glibc iconv (tools/web/cp932_table.py), for a C library
// whose iconv has no CP932 (WebAssembly's). They give what iconv's CP932
// gives natively, also for bytes that form no character; a test holds them
// to that.
#include <string>
#include <string_view>

namespace tolv::cp932 {

// Each byte that starts no character becomes U+FFFD.
std::string ToUtf8(std::string_view sjis);
// Each byte of a character CP932 cannot hold, and each stray byte, becomes "?".
std::string FromUtf8(std::string_view utf8);
// The code point of a single byte (c1) or a pair; 0 for none.
char32_t CodePoint(unsigned char c1, unsigned char c2);

}  // namespace tolv::cp932
