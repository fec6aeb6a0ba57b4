#pragma once
// Shift-JIS helpers. Script text stays in Shift-JIS inside the engine; these
// convert at the edges (messages, titles, file names, the state report).
#include <string>
#include <string_view>

namespace tolv {

// True for the first byte of a two-byte Shift-JIS character.
inline bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The longest start of a text that fits in `most` bytes without splitting
// a two-byte character.
std::string CutSjis(std::string_view sjis, size_t most);

// Converts Shift-JIS (CP932) bytes to UTF-8. Bytes that do not form a valid
// character become U+FFFD, so the result is always valid UTF-8.
std::string SjisToUtf8(std::string_view sjis);

// The Unicode code point of one character: a lead byte with its second
// byte, or a single byte (c2 unused). 0 when the bytes are no character.
char32_t SjisCodePoint(unsigned char c1, unsigned char c2);

// Converts UTF-8 to Shift-JIS (CP932). Characters CP932 cannot hold become "?".
std::string Utf8ToSjis(std::string_view utf8);

}  // namespace tolv
