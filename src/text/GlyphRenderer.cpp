/*
 * Draws Shift-JIS text as coverage through FreeType, with two caches per font: single glyphs, and
 * whole strings the caller rendered. Select must succeed first; it finds or builds the sized font
 * and makes it current, and the drawing calls do nothing without one. ForEachGlyph decodes the
 * bytes, moves the pen and fetches each bitmap from GlyphFor; Render and RenderInto differ in
 * where the pixels go. Stored bitmaps and strings are charged to their font and to a common total,
 * which Select trims.
 */
#include "text/GlyphRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>

#include "core/ShiftJis.h"
#include "core/Surface.h"

namespace tolv {

// One open font file, shared by the sizes and styles made from it. FreeType keeps the active size
// on the face itself, so the last one set is remembered here.
struct GlyphRenderer::Face {
    FT_Face face = nullptr;
    FT_F26Dot6 xSize = 0, ySize = 0;  // the size set on it last
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

// One GlyphFont made ready to draw. The face is borrowed from faces_, which must outlive it.
struct GlyphRenderer::Sized {
    GlyphFont font;
    Face* face = nullptr;
    FT_F26Dot6 xSize = 0, ySize = 0;  // 26.6 pixels
    int baseline = 0;
    std::unordered_map<char32_t, Bitmap> glyphs;
    std::unordered_map<std::string, std::vector<uint8_t>> kept;
    size_t bytes = 0;       // what its glyphs and kept coverages hold
    uint64_t lastUsed = 0;  // the selection that last made it current
};

namespace {

// What an entry costs besides its bytes (the map node, the vector).
constexpr size_t kEntryBytes = 64;

constexpr char32_t kSubstitute = 0x3013;  // "〓", the usual mark of a missing character

// The vertical forms of punctuation that turns in vertical writing.
char32_t VerticalForm(char32_t c) {
    switch (c) {
        case 0x3001:
            return 0xFE11;  // 、
        case 0x3002:
            return 0xFE12;  // 。
        case 0x300C:
            return 0xFE41;  // 「
        case 0x300D:
            return 0xFE42;  // 」
        case 0x300E:
            return 0xFE43;  // 『
        case 0x300F:
            return 0xFE44;  // 』
        case 0xFF08:
            return 0xFE35;  // （
        case 0xFF09:
            return 0xFE36;  // ）
        case 0x2026:
            return 0xFE19;  // …
        default:
            return c;
    }
}

}  // namespace

GlyphRenderer::GlyphRenderer() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

GlyphRenderer::~GlyphRenderer() {
    // Faces must close while the library still lives: FT_Done_FreeType frees the faces left open,
    // and ~Face would then free them again. The sized fonts point at faces, so they go first.
    sized_.clear();
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

GlyphRenderer::Face* GlyphRenderer::FaceFor(const std::string& file) {
    auto it = faces_.find(file);
    if (it != faces_.end()) return it->second.get();
    auto face = std::make_unique<Face>();
    // A file that cannot be opened or scaled is not remembered, so the next call tries it again;
    // the local Face closes whatever was opened.
    if (!library_ ||
        FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), 0, &face->face) != 0 ||
        !FT_IS_SCALABLE(face->face)) {
        return nullptr;
    }
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    return faces_.emplace(file, std::move(face)).first->second.get();
}

bool GlyphRenderer::Select(const GlyphFont& font) {
    // Cleared first, so that a failed call leaves no font selected instead of the previous one.
    current_ = nullptr;
    auto it = sized_.find(font);
    if (it == sized_.end()) {
        Face* face = FaceFor(font.file);
        if (!face || font.emWidth < 1 || font.cellHeight < 1) return false;
        auto sized = std::make_unique<Sized>();
        sized->font = font;
        sized->face = face;
        const FT_Face f = face->face;
        const double span = std::max<double>(1, f->ascender - f->descender);
        // The em is as wide as a full-width character; its height makes the
        // cell (ascender to descender) the height asked for.
        sized->xSize = static_cast<FT_F26Dot6>(font.emWidth * 64.0);
        // With ascender 900, descender -300, 1000 units per em and a cell of 24, the span is 1200:
        // ySize is 24 * 64 * 1000 / 1200 = 1280, or 20 pixels, and the baseline lies 18 pixels
        // below the cell's top.
        sized->ySize = static_cast<FT_F26Dot6>(font.cellHeight * 64.0 * f->units_per_EM / span);
        sized->baseline = static_cast<int>(std::lround(font.cellHeight * f->ascender / span));
        it = sized_.emplace(font, std::move(sized)).first;
    }
    current_ = it->second.get();
    // Stamped before the trimming, so the font just selected counts as recent and current_ is not
    // left dangling.
    current_->lastUsed = ++selections_;
    KeepWithinBudget();
    return true;
}

// Changes both totals together, which keeps keptBytes_ equal to the sum over the sized fonts; a
// negative amount gives bytes back.
void GlyphRenderer::Account(Sized& sized, ptrdiff_t bytes) {
    sized.bytes = static_cast<size_t>(static_cast<ptrdiff_t>(sized.bytes) + bytes);
    keptBytes_ = static_cast<size_t>(static_cast<ptrdiff_t>(keptBytes_) + bytes);
}

void GlyphRenderer::KeepWithinBudget() {
    while (keptBytes_ > kBudget) {
        auto oldest = sized_.end();
        for (auto it = sized_.begin(); it != sized_.end(); ++it) {
            // At selection 20 a font last used at 13 stays (13 + 8 > 20) and one last used at 12
            // may go. Selections are counted, not distinct fonts, so selecting one font eight
            // times makes the others old. Fonts that hold nothing are skipped, since erasing them
            // frees nothing.
            if (it->second->lastUsed + kRecentFonts > selections_ || it->second->bytes == 0)
                continue;
            if (oldest == sized_.end() || it->second->lastUsed < oldest->second->lastUsed)
                oldest = it;
        }
        if (oldest == sized_.end()) return;  // only recent fonts hold anything
        Account(*oldest->second, -static_cast<ptrdiff_t>(oldest->second->bytes));
        sized_.erase(oldest);
    }
}

const GlyphFont* GlyphRenderer::Current() const {
    return current_ ? &current_->font : nullptr;
}

// The reference stays good while other glyphs are added, but not past the clearing below or the
// font's eviction, so it must be used before the next glyph is asked for.
const GlyphRenderer::Bitmap& GlyphRenderer::GlyphFor(char32_t code, bool halfWidth) {
    auto found = current_->glyphs.find(code);
    if (found != current_->glyphs.end()) return found->second;
    if (current_->glyphs.size() > 8192) {  // a bound on the kept glyphs of one font
        ptrdiff_t freed = 0;
        for (const auto& [c, g] : current_->glyphs)
            freed += static_cast<ptrdiff_t>(g.values.size() + kEntryBytes);
        Account(*current_, -freed);
        current_->glyphs.clear();
    }
    Bitmap& out = current_->glyphs[code];
    // Counted once it is made, whichever way it ends below.
    struct Counted {
        GlyphRenderer& r;
        Sized& sized;
        const Bitmap& b;
        ~Counted() { r.Account(sized, static_cast<ptrdiff_t>(b.values.size() + kEntryBytes)); }
    } counted{*this, *current_, out};
    const GlyphFont& font = current_->font;
    const FT_Face f = current_->face->face;
    Face& face = *current_->face;
    // Another size of the same file may have been drawn since. At 72 dpi a point is a pixel, so
    // the 26.6 sizes are pixels.
    if (face.xSize != current_->xSize || face.ySize != current_->ySize) {
        FT_Set_Char_Size(f, current_->xSize, current_->ySize, 72, 72);
        face.xSize = current_->xSize;
        face.ySize = current_->ySize;
    }
    FT_UInt index = FT_Get_Char_Index(f, code);
    // Index 0 means the font lacks the character; if it lacks the substitute too, its own
    // missing-glyph shape is drawn.
    if (index == 0) index = FT_Get_Char_Index(f, kSubstitute);
    // Drawn three times larger and filtered down, anti-aliased text needs no
    // hinting; the plain styles keep it for crisp edges.
    const FT_Int32 load =
        FT_LOAD_NO_BITMAP | (font.antialiased ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_MONO);
    out.advance = halfWidth ? font.emWidth / 2 : font.emWidth;
    // On failure the empty bitmap stays in the cache with its advance, so the pen still moves and
    // the load is not tried again.
    if (FT_Load_Glyph(f, index, load) != 0) return out;
    if (font.bold) FT_GlyphSlot_Embolden(f->glyph);
    if (FT_Render_Glyph(f->glyph, font.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) !=
        0) {
        return out;
    }
    const FT_Bitmap& b = f->glyph->bitmap;
    out.left = f->glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline: with a baseline of 18 and a top of 15, the
    // glyph starts at row 3 of the cell.
    out.top = current_->baseline - f->glyph->bitmap_top;
    out.width = static_cast<int>(b.width);
    out.rows = static_cast<int>(b.rows);
    out.values.assign(static_cast<size_t>(out.width) * out.rows, 0);
    for (int y = 0; y < out.rows; ++y) {
        const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
        for (int x = 0; x < out.width; ++x) {
            // Mono rows pack eight pixels to a byte, highest bit first: x = 10 is byte 1, shifted
            // right by 5.
            const uint8_t v = b.pixel_mode == FT_PIXEL_MODE_MONO
                                  ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                                  : row[x];
            out.values[static_cast<size_t>(y) * out.width + x] = v;
        }
    }
    if (font.vertical && halfWidth) {
        // Turned a quarter clockwise, set in the middle of the column.
        Bitmap turned;
        turned.width = out.rows;
        turned.rows = out.width;
        turned.values.assign(out.values.size(), 0);
        // Row y becomes column rows - 1 - y: of 10 rows, the top one ends up as column 9, the
        // rightmost.
        for (int y = 0; y < out.rows; ++y) {
            for (int x = 0; x < out.width; ++x)
                turned.values[static_cast<size_t>(x) * turned.width + (out.rows - 1 - y)] =
                    out.values[static_cast<size_t>(y) * out.width + x];
        }
        turned.left = (font.emWidth - turned.width) / 2;
        // The old left bearing becomes the gap above; a negative one is cut to 0 so the glyph does
        // not reach into the character before it.
        turned.top = std::max(0, out.left);
        turned.advance = out.advance;
        out = std::move(turned);
    }
    return out;
}

const std::vector<uint8_t>& GlyphRenderer::Kept(std::string_view sjis,
                                                const std::function<std::vector<uint8_t>()>& make) {
    static const std::vector<uint8_t> none;
    if (!current_) return none;
    auto& kept = current_->kept;
    auto it = kept.find(std::string(sjis));
    if (it != kept.end()) return it->second;
    if (kept.size() > 8192) {  // a bound on what is kept for one font
        ptrdiff_t freed = 0;
        for (const auto& [text, coverage] : kept)
            freed += static_cast<ptrdiff_t>(text.size() + coverage.size() + kEntryBytes);
        Account(*current_, -freed);
        kept.clear();
    }
    // make may draw with this renderer but must leave the same font current: the entry goes into
    // the table bound above, while Account charges whatever is current afterwards.
    const auto& made = kept.emplace(std::string(sjis), make()).first->second;
    Account(*current_, static_cast<ptrdiff_t>(sjis.size() + made.size() + kEntryBytes));
    return made;
}

// Walks the characters of `sjis` with each one's bitmap and its top-left
// corner in the cell.
template <typename Visit>
void GlyphRenderer::ForEachGlyph(std::string_view sjis, Visit visit) {
    if (!current_) return;
    int pen = 0;
    for (size_t i = 0; i < sjis.size();) {
        const auto c1 = static_cast<unsigned char>(sjis[i]);
        // A lead byte that ends the string has no partner and is taken as a single, half-width
        // character.
        const bool pair = IsLeadByte(c1) && i + 1 < sjis.size();
        char32_t code = SjisCodePoint(c1, pair ? static_cast<unsigned char>(sjis[i + 1]) : 0);
        i += pair ? 2 : 1;
        if (code == 0) code = kSubstitute;
        const bool halfWidth = !pair;
        if (current_->font.vertical && !halfWidth) code = VerticalForm(code);
        const Bitmap& g = GlyphFor(code, halfWidth);
        const bool down = current_->font.vertical;
        visit(g, (down ? 0 : pen) + g.left, (down ? pen : 0) + g.top);
        // Downwards, with emWidth 24 and cellHeight 26, a full-width character moves the pen by 26
        // and a half-width one by 12.
        pen += down ? (halfWidth ? g.advance : current_->font.cellHeight) : g.advance;
    }
}

void GlyphRenderer::Render(std::string_view sjis,
                           const std::function<void(int, int, uint8_t)>& pixel) {
    ForEachGlyph(sjis, [&](const Bitmap& g, int ox, int oy) {
        for (int y = 0; y < g.rows; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const uint8_t v = g.values[static_cast<size_t>(y) * g.width + x];
                if (v) pixel(ox + x, oy + y, v);
            }
        }
    });
}

void GlyphRenderer::RenderInto(Surface& target, std::string_view sjis, int shift) {
    ForEachGlyph(sjis, [&](const Bitmap& g, int ox, int oy) {
        ox += shift;
        // Clips to the target: with ox = -3 drawing starts at glyph column 3, and with ox = 630 in
        // a width of 640 it stops before column 10.
        const int x0 = std::max(0, -ox), x1 = std::min(g.width, target.width - ox);
        for (int y = std::max(0, -oy); y < std::min(g.rows, target.height - oy); ++y) {
            const uint8_t* src = g.values.data() + static_cast<size_t>(y) * g.width;
            uint8_t* dst = target.Row(oy + y) + ox * 3;
            for (int x = x0; x < x1; ++x) {
                // The maximum keeps a glyph's faint edge from erasing a neighbour it overlaps.
                const uint8_t v = std::max(dst[x * 3], src[x]);
                dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = v;
            }
        }
    });
}

}  // namespace tolv
