#pragma once
// Turns Shift-JIS characters into coverage with FreeType, the same on every
// backend: headless and desktop frames of one text are equal.
//
// The size follows the Windows font the engine asks for: the cell (ascender
// to descender) is `cellHeight` pixels high and a full-width character
// `emWidth` pixels wide. Bold is weight 700 made by widening the outline;
// vertical writing keeps full-width characters upright (punctuation in its
// vertical form) and turns half-width ones. Rendered characters are kept,
// so a character drawn before costs a copy; what is kept for all fonts and
// sizes together stays within one budget, the fonts used longest ago going
// first (a game that changes its size every page would otherwise keep every
// size it ever used).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tolv {

struct Surface;

struct GlyphFont {
    std::string file;  // the font file
    int emWidth = 0;
    int cellHeight = 0;
    bool bold = false;
    bool vertical = false;
    bool antialiased = true;  // false: every pixel fully on or off
    // By tie, not <=>: the WebAssembly build's standard library has no <=> for strings.
    bool operator<(const GlyphFont& o) const {
        return std::tie(file, emWidth, cellHeight, bold, vertical, antialiased) <
               std::tie(o.file, o.emWidth, o.cellHeight, o.bold, o.vertical, o.antialiased);
    }
    bool operator==(const GlyphFont&) const = default;
};

class GlyphRenderer {
  public:
    GlyphRenderer();
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // Makes the font current; false (and no current font) when its file
    // cannot be read as a font.
    bool Select(const GlyphFont& font);
    // The current font; none before a font is selected.
    const GlyphFont* Current() const;
    // Calls `pixel(x, y, value)` for every covered pixel of the characters of
    // `sjis`, laid from the cell's top-left corner (0, 0) to the right (down
    // in vertical writing). Bytes that are no character draw "〓".
    void Render(std::string_view sjis, const std::function<void(int, int, uint8_t)>& pixel);
    // The same into the grey bytes of a 24-bit picture (all three equal),
    // merged by maximum, `shift` pixels to the right.
    void RenderInto(Surface& target, std::string_view sjis, int shift);
    // What the caller made of a string in the current font (its coverage),
    // kept: `make` runs only the first time.
    const std::vector<uint8_t>& Kept(std::string_view sjis,
                                     const std::function<std::vector<uint8_t>()>& make);

    // What is kept for all fonts, in bytes, and the most it may be.
    size_t KeptBytes() const { return keptBytes_; }
    static constexpr size_t kBudget = size_t{48} << 20;
    // The fonts selected last are never let go (what was drawn with them may
    // still be in use).
    static constexpr size_t kRecentFonts = 8;

  private:
    struct Bitmap {
        int left = 0, top = 0, width = 0, rows = 0, advance = 0;
        std::vector<uint8_t> values;
    };
    struct Face;
    struct Sized;
    const Bitmap& GlyphFor(char32_t code, bool halfWidth);
    template <typename Visit>
    void ForEachGlyph(std::string_view sjis, Visit visit);
    Face* FaceFor(const std::string& file);
    void Account(Sized& sized, ptrdiff_t bytes);
    void KeepWithinBudget();

    void* library_ = nullptr;  // FT_Library
    std::unordered_map<std::string, std::unique_ptr<Face>> faces_;
    std::map<GlyphFont, std::unique_ptr<Sized>> sized_;
    Sized* current_ = nullptr;
    size_t keptBytes_ = 0;
    uint64_t selections_ = 0;  // counts Select calls: when each font was last used
};

// Makes the font that was current again when it goes: for drawing in the
// middle of someone else's text (the number displays of a composition that
// a character wait runs).
class KeepCurrentFont {
  public:
    explicit KeepCurrentFont(GlyphRenderer& glyphs) : glyphs_(glyphs) {
        if (const GlyphFont* f = glyphs.Current()) font_ = *f;
    }
    ~KeepCurrentFont() {
        if (font_) glyphs_.Select(*font_);
    }
    KeepCurrentFont(const KeepCurrentFont&) = delete;
    KeepCurrentFont& operator=(const KeepCurrentFont&) = delete;

  private:
    GlyphRenderer& glyphs_;
    std::optional<GlyphFont> font_;
};

}  // namespace tolv
