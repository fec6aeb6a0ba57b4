/*
 * Turns an image tag, a string that can give transparency, cells, tint and a file name or text,
 * into a finished picture. LoadPicture runs LoadTaggedPicture, which has ParseImageTag split the
 * tag and then draws text, makes a one-pixel placeholder or reads a file. A file's picture then
 * gets its transparency and cells, its mask, the memory check and the tint, in an order where
 * later steps depend on earlier ones. A mask name goes through LoadPicture again as a tag of its
 * own. Bad tags and failed loads raise script faults, except where the quiet flag or the picture
 * settings let a failure pass.
 */
#include "engine/graphics/ImageTag.h"

#include <algorithm>
#include <climits>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/TextSprite.h"
#include "graphics/ImageDecoders.h"

namespace tolv {
namespace {

// The -1 also covers the '\0' that Peek gives past the end, so Colour stops on a tag that is cut
// short.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A cursor over the tag's text, which it does not own, so the text must outlive the reader. A
// failed Number or Colour leaves the cursor where reading stopped, and callers give up instead of
// trying again. A failed Expect consumes only blanks, which is why it can also test for optional
// parts.
class TagReader {
  public:
    explicit TagReader(std::string_view t) : t_(t) {}
    // Past the end this yields '\0', so callers can look ahead without checking the length.
    char Peek(size_t ahead = 0) const { return i_ + ahead < t_.size() ? t_[i_ + ahead] : '\0'; }
    bool AtEnd() const { return i_ >= t_.size(); }
    void Skip(size_t n = 1) { i_ += n; }
    void SkipBlanks() {
        while (Peek() == ' ' || Peek() == '\t')
            ++i_;
    }
    // Takes blanks on both sides, but none between the minus sign and the digits. On failure `out`
    // keeps its old value.
    bool Number(int& out) {
        SkipBlanks();
        const bool negative = Peek() == '-';
        if (negative) ++i_;
        if (Peek() < '0' || Peek() > '9') return false;
        long long v = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            // Holding v at INT_MAX after each digit keeps the next v * 10 within long long,
            // however many digits follow: 99999999999 becomes 2147483647. The negated limit also
            // fits an int.
            v = std::min<long long>(INT_MAX, v * 10 + (Peek() - '0'));
            ++i_;
        }
        out = static_cast<int>(negative ? -v : v);
        SkipBlanks();
        return true;
    }
    bool Expect(char c) {
        SkipBlanks();
        if (Peek() != c) return false;
        ++i_;
        return true;
    }
    // Six hex digits as 0xRRGGBB.
    bool Colour(int& rgb) {
        rgb = 0;
        for (int k = 0; k < 6; ++k) {
            const int h = Hex(Peek());
            if (h < 0) return false;
            rgb = rgb << 4 | h;
            ++i_;
        }
        return true;
    }
    // Skip does not stop at the end of the text, and substr throws for a start beyond it, hence
    // the min.
    std::string_view Rest() const { return t_.substr(std::min(i_, t_.size())); }

  private:
    std::string_view t_;
    size_t i_ = 0;
};

// "<" b n / rgb r,g,b ... ">".
bool ReadPrefix(TagReader& r, ImageTag& out) {
    r.Skip();  // "<"
    for (;;) {
        // Commas and blanks both separate the items, so "<b 128, rgb 255,0,0>" sets both tints.
        while (r.Peek() == ' ' || r.Peek() == ',' || r.Peek() == '\t')
            r.Skip();
        const char c = r.Peek();
        if (c == '>') {
            r.Skip();
            return true;
        }
        const bool rgb = (c == 'r' || c == 'R') && (r.Peek(1) == 'g' || r.Peek(1) == 'G') &&
                         (r.Peek(2) == 'b' || r.Peek(2) == 'B');
        if (rgb) {
            r.Skip(3);
            if (!r.Number(out.factors[0]) || !r.Expect(',') || !r.Number(out.factors[1]) ||
                !r.Expect(',') || !r.Number(out.factors[2])) {
                return false;
            }
        } else if (c == 'b' || c == 'B') {
            r.Skip();
            if (!r.Number(out.brightness)) return false;
        } else {
            // The end of the text lands here too, so a prefix without its ">" fails instead of
            // looping.
            return false;
        }
    }
}

// "/" count "," (wait | "<" waits ">") "," mode.
bool ReadCells(TagReader& r, ImageTag& out) {
    // "/3,100,0" gives three cells of wait 100 in mode 0; "/3,<100,200,300>,0" gives each cell its
    // own wait.
    r.Skip();  // "/"
    if (!r.Number(out.cellCount) || out.cellCount < 1 || !r.Expect(',')) return false;
    if (r.Expect('<')) {
        // The -1 tells CurrentCellWait to use the list of waits instead of a common one.
        out.cellWait = -1;
        for (int i = 0; i < out.cellCount; ++i) {
            int w = 0;
            if (!r.Number(w)) return false;
            out.cellWaits.push_back(w);
            // The list must hold exactly cellCount waits: too few fail at this comma, too many at
            // the ">" below.
            if (i + 1 < out.cellCount && !r.Expect(',')) return false;
        }
        if (!r.Expect('>')) return false;
    } else if (!r.Number(out.cellWait)) {
        return false;
    }
    if (!r.Expect(',') || !r.Number(out.animationMode)) return false;
    out.cellsGiven = true;
    return true;
}

bool Suppressed(const Engine& e) {
    return e.defs.pictures.jpegMode || e.defs.pictures.noLoadError;
}

// A StringPicture: ":s" [/w,h,p[,t];] colours text. Each cell holds the
// text in one colour on black, then its mask (255 - coverage).
bool RenderStringPicture(Engine& e, std::string_view description, Surface& s) {
    // The font starts from the settings and the style from the text window; the optional "/" part
    // replaces the font's face, size, pitch, bold and shadow, and the style only if a fourth
    // number is given.
    TagReader r(description);
    const TextWindow& w = e.play.textWindow;
    SpriteFont font = e.defs.textSettings.spriteFont;
    int style = w.glyphStyle;
    if (r.Peek() == '/') {
        r.Skip();
        int fw = 0, fh = 0, p = 0;
        if (!r.Number(fw) || !r.Expect(',') || !r.Number(fh) || !r.Expect(',') || !r.Number(p)) {
            return false;
        }
        if (r.Expect(',') && !r.Number(style)) return false;
        if (!r.Expect(';')) return false;
        font.face = w.currentFace;
        font.width = fw;
        font.height = fh;
        // p is the gap between characters: width 24 with p = 2 advances 26 pixels.
        font.pitchX = fw + p;
        font.bold = w.bold;
        font.shadow = w.shadow;
    }
    std::vector<int> colours;
    // Each colour becomes a cell of its own. After eleven, a further "#" counts as the start of
    // the text.
    while (r.Peek() == '#' && colours.size() < 11) {
        r.Skip();
        int rgb = 0;
        if (!r.Colour(rgb)) return false;
        colours.push_back(rgb);
    }
    if (colours.empty()) {
        ThrowScriptFault("エラー", "画像タグ:sの次は色指定#rrggbbです。");
    }
    std::string text(r.Rest());
    // "$5" stands for the contents of string variable 5, and a number outside the store gives an
    // empty text. A lone "$" is drawn as it is.
    if (text.size() > 1 && text[0] == '$') {
        const int n = std::atoi(text.c_str() + 1);
        text = n >= 0 && n < VariableStore::kCount ? e.vars.str[static_cast<size_t>(n)] : "";
    }
    // A width of -1 means the font has no measures of its own, so the text window's are used.
    const bool own = font.width != -1;
    const int cw = own ? font.width : w.fontWidth, ch = own ? font.height : w.fontHeight;
    const int advance = own ? font.pitchX : w.pitchX;
    const bool shadow = own ? font.shadow : w.shadow;
    // The size is in bytes, and a double-byte character takes one full advance, so each byte
    // counts for half. Ten bytes at advance 20 need 100 pixels; if characters are 24 wide, the
    // last one sticks out by 4, making 104.
    int d = static_cast<int>(text.size()) * advance / 2 + (advance < cw ? cw - advance : 0);
    int eh = ch;
    if (shadow && style == 0) {
        if (w.shadowDistanceOn) {
            d += w.shadowDx;
            eh += w.shadowDy;
        } else {
            d += 1;
        }
    }
    if (style == 2) {
        d += 2;
        eh += 2;
    }
    const int n = static_cast<int>(colours.size());
    // Every cell needs its width twice, for text and mask, and the cells lie side by side: three
    // colours at d = 104 make 624 pixels. Empty text can also end here, with no width to draw, and
    // the caller reports a tag error.
    if (d < 1 || eh < 1 || eh > kMaxPictureSide || int64_t{2} * d * n > kMaxPictureSide)
        return false;
    MakeColourCells(s, d, eh, colours, [&](Surface& target, int x, int colour) {
        DrawStringLine(e, target, text, x, 0, colour, font, style);
    });
    return true;
}

// The mask file's visible part beside the picture: twice as wide, alpha.
void MergeMask(Engine& e, const std::string& maskTag, Surface& s) {
    // The loader has already set cellCount from the tag, so this sees the number of cells asked
    // for.
    if (s.cellCount > 1) {
        ThrowScriptFault("エラー",
                         "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
    }
    Surface mask;
    LoadPicture(e, maskTag, mask);
    // Both are read before s takes on the merged size and mode further down.
    const int w = s.VisibleWidth(), h = s.height;
    Surface merged;
    // For a picture 100 wide, columns 0 to 99 hold the picture and 100 to 199 the mask.
    merged.Create(2 * w, h);
    merged.Fill(0xFFFFFF);  // a mask smaller than the picture leaves white: transparent
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto pixel = [](const Surface& p, int px, int py, uint8_t* out) {
                // Either source may be 8-bit; looking its colours up in the palette makes the
                // merged picture 24-bit in every case. Palette entries are four bytes, of which
                // the first three are the colour.
                if (p.bitsPerPixel == 8) {
                    const uint8_t* entry = &p.palette[p.Row(py)[px] * 4u];
                    std::copy(entry, entry + 3, out);
                } else {
                    std::copy(p.Row(py) + px * 3, p.Row(py) + px * 3 + 3, out);
                }
            };
            pixel(s, x, y, merged.Row(y) + x * 3);
            if (x < mask.VisibleWidth() && y < mask.height && !mask.Empty())
                pixel(mask, x, y, merged.Row(y) + (w + x) * 3);
        }
    }
    const std::string name = s.name;
    // Only the pixels and their layout are taken over, so the key colour and animation fields
    // already set on s survive. The palette is dropped because 24-bit pixels do not use it.
    s.pixels.swap(merged.pixels);
    s.width = merged.width;
    s.height = merged.height;
    s.stride = merged.stride;
    s.bitsPerPixel = 24;
    s.palette.clear();
    s.colorsUsed = 0;
    s.name = name;
    s.mode = TransparencyMode::Alpha;
}

// <b n> over the first cell, then <rgb r,g,b>.
void Tint(Engine& e, const ImageTag& t, Surface& s) {
    // A negative value means that tint was not asked for; red alone decides for the rgb tint.
    if (t.brightness < 0 && t.factors[0] < 0) return;
    auto scale = [](uint8_t c, int f) {
        // A factor of 255 leaves a byte unchanged and 0 makes it black; 200 with factor 128
        // becomes 25600 / 255 = 100.
        return static_cast<uint8_t>(std::min(255, c * std::clamp(f, 0, 255) / 255));
    };
    // Columns beyond the visible width, where a mask or further cells lie, keep their values;
    // scaling a mask would change the transparency.
    const int w = std::min(s.VisibleWidth(), s.width);
    // Brightness is silently left out for pictures that are not 24-bit, whereas the rgb tint below
    // raises a fault for them.
    if (t.brightness >= 0 && s.bitsPerPixel == 24) {
        for (int y = 0; y < s.height; ++y)
            for (int b = 0; b < w * 3; ++b)
                s.Row(y)[b] = scale(s.Row(y)[b], t.brightness);
    }
    if (t.factors[0] >= 0) {
        if (s.bitsPerPixel != 24) {
            ThrowScriptFault("エラー", "フルカラー画像以外ではフィルタはかけられません");
        }
        for (int y = 0; y < s.height; ++y) {
            uint8_t* p = s.Row(y);
            for (int x = 0; x < w; ++x) {
                // Bytes run blue, green, red while the factors run red, green, blue, hence the
                // reversed indexes.
                p[x * 3] = scale(p[x * 3], t.factors[2]);
                p[x * 3 + 1] = scale(p[x * 3 + 1], t.factors[1]);
                p[x * 3 + 2] = scale(p[x * 3 + 2], t.factors[0]);
            }
        }
    }
}

}  // namespace

// ":a/3,100,0;face.png" gives alpha transparency, three cells of wait 100 in mode 0 and the file
// face.png; plain "face.png" gives only the file. On false, `out` holds whatever was read up to
// the error.
bool ParseImageTag(std::string_view tag, ImageTag& out) {
    out = ImageTag{};
    if (!tag.empty() && tag[0] == '*') {
        out.placeholder = true;
        return true;
    }
    TagReader r(tag);
    if (r.Peek() == '<' && !ReadPrefix(r, out)) return false;
    if (r.Peek() != ':') {
        out.file = std::string(r.Rest());
        return true;
    }
    r.Skip();
    r.SkipBlanks();
    const char m = r.Peek();
    // If nothing follows the ":", this moves past the end, and the missing ";" is then reported
    // below.
    r.Skip();
    auto set = [&](TransparencyMode mode) {
        out.modeGiven = true;
        out.mode = mode;
    };
    switch (m) {
        case 'l':
            set(TransparencyMode::LeftUp);
            break;
        case 'r':
            set(TransparencyMode::RightUp);
            break;
        case 'c':
            set(TransparencyMode::Copy);
            break;
        case 'a':
            set(TransparencyMode::Alpha);
            break;
        case '#': {
            int rgb = 0;
            if (!r.Colour(rgb)) return false;
            set(TransparencyMode::ColourKey);
            // "#FF8000" splits into red 255, green 128 and blue 0.
            out.keyRed = rgb >> 16;
            out.keyGreen = rgb >> 8 & 0xFF;
            out.keyBlue = rgb & 0xFF;
            break;
        }
        case '!':
            if (!r.Number(out.keyIndex)) return false;
            set(TransparencyMode::ColourKey);
            break;
        case 'm':
            // The mask name ends at "/" or ";", so it can contain neither. No mode is set here, as
            // MergeMask switches the picture to alpha once the mask is in.
            while (!r.AtEnd() && r.Peek() != '/' && r.Peek() != ';') {
                out.mask.push_back(r.Peek());
                r.Skip();
            }
            break;
        case 's':
            // What follows has its own syntax, with its own ";", so it is handed on whole for
            // RenderStringPicture to read.
            out.stringPicture = true;
            out.file = std::string(r.Rest());
            return true;
        default:
            break;  // the default transparency stays
    }
    while (!r.AtEnd() && r.Peek() != ';') {
        if (r.Peek() == '/') {
            if (!ReadCells(r, out)) return false;
        } else {
            // Characters that start no cell description are passed over up to the ";".
            r.Skip();
        }
    }
    if (r.AtEnd()) return false;  // no ";" before the end
    r.Skip();
    out.file = std::string(r.Rest());
    return true;
}

namespace {

// What the pictures the engine holds take, with `s` (a picture being
// loaded, held or not).
uint64_t LoadedPictureBytes(const Engine& e, const Surface& s) {
    // Capacity is summed, not size, because that is the memory actually held. `counted` keeps s
    // from being added twice when it is one of the engine's own pictures; a local one, such as a
    // mask, is added at the end.
    uint64_t bytes = 0;
    bool counted = false;
    auto add = [&](const Surface& p) {
        bytes += p.pixels.capacity();
        counted = counted || &p == &s;
    };
    for (const SpriteSlot& sprite : e.play.scene.sprites)
        add(sprite.picture);
    for (const StandingPicture& standing : e.play.scene.standing)
        add(standing.picture);
    for (const WaitCursor& cursor : e.play.waits.cursors)
        add(cursor.picture);
    for (const Surface& arrow : e.defs.backlogViewer.arrows)
        add(arrow);
    add(e.defs.buttons.picture);
    add(e.play.textWindow.picture);
    if (!counted) bytes += s.pixels.capacity();
    return bytes;
}

}  // namespace

void LoadTaggedPicture(Engine& e, const std::string& tag, Surface& s, bool quiet) {
    // The same tag again only rewinds to the first cell, without reading the file. This also
    // applies to a missing file that was let pass, as its picture keeps the tag as its name.
    if (!s.name.empty() && s.name == tag) {
        s.currentCell = 0;
        return;
    }
    s.Reset();
    s.name = tag;
    s.mode = e.defs.pictures.defaultTransparency;
    ImageTag t;
    if (!ParseImageTag(tag, t)) ThrowScriptFault("タグエラー", "タグの指定がおかしいです。");
    s.animationClock = e.platform.host.Now();
    if (t.stringPicture) {
        if (!RenderStringPicture(e, t.file, s)) {
            ThrowScriptFault("タグエラー", "タグの指定がおかしいです。");
        }
        s.name = tag;
        return;
    }
    if (t.placeholder) {
        // A single pixel keeps the picture from being empty. Sprites whose name starts with "*"
        // are drawn by DrawSprites from the name, not from this picture.
        s.Create(1, 1);
        s.mode = TransparencyMode::LeftUp;
        s.name = tag;
        return;
    }
    if (e.global.fileLogOn) e.global.fileLog.Add(t.file);
    bool alphaLayout = false;
    const PictureLoad result =
        LoadPictureFile(e, t.file, s, t.cellsGiven ? t.cellCount : 1, &alphaLayout);
    const std::string shown = SjisToUtf8(t.file);
    const bool missing = result != PictureLoad::Loaded && result != PictureLoad::Undecodable;
    const std::string extension = PictureExtension(t.file);
    // An undecodable JPEG faults at once, whatever quiet, jpegMode or noLoadError say.
    if (result == PictureLoad::Undecodable && (extension == "jpg" || extension == "jpeg")) {
        ThrowScriptFault("エラー", "JPEGがロード出来ません。OLEが使えません");
    }
    if (missing) {
        s.Release();
        // A quiet load gets a small picture in place of the file, so it is not empty and passes
        // the check below. With errors suppressed it stays empty and is dealt with there.
        if (quiet) {
            s.Create(2, 2);
        } else if (!Suppressed(e)) {
            if (result == PictureLoad::MissingInTva) {
                ThrowScriptFault(
                    "エラー", Format("TVAアーカイブからファイル%sがみつかりません", shown.c_str()));
            }
            ThrowScriptFault("ロードエラー", Format("ファイル%sを開けません。", shown.c_str()));
        }
    }
    s.name = tag;
    // A mode in the tag wins over the file's own alpha layout, and that over the default set at
    // the start.
    if (t.modeGiven) {
        s.mode = t.mode;
    } else if (alphaLayout) {
        s.mode = TransparencyMode::Alpha;  // a transparent PNG, unless the tag says otherwise
    }
    s.keyRed = t.keyRed;
    s.keyGreen = t.keyGreen;
    s.keyBlue = t.keyBlue;
    s.keyIndex = t.keyIndex;
    if (t.cellsGiven) {
        s.cellCount = t.cellCount;
        // Mode 3 replaces the tag's wait with one very long one. A list of waits is then ignored
        // too, since the value is no longer -1.
        s.cellWait = t.animationMode == 3 ? 16777215 : t.cellWait;
        s.cellWaits = t.cellWaits;
        s.animationMode = t.animationMode;
    }
    s.currentCell = 0;
    // This has to follow the mode and cell settings: MergeMask checks the cell count, and its
    // alpha mode must be the last one set.
    if (!t.mask.empty() && !s.Empty()) MergeMask(e, t.mask, s);
    // Past the budget of loaded pictures the picture is refused, as one that
    // cannot be read.
    if (!s.Empty() && LoadedPictureBytes(e, s) > e.defs.pictures.budgetBytes) s.Release();
    // A file that loaded but was refused for its size has `missing` false, so noLoadError does not
    // excuse it; only jpegMode does.
    if (s.Empty()) {
        // A missing file under noloaderror or jpegmode leaves nothing to draw
        // and the game goes on; a file that is there but unreadable does not.
        if (e.defs.pictures.jpegMode || (missing && e.defs.pictures.noLoadError)) return;
        ThrowScriptFault("エラー", "ロード失敗!");
    }
    // Tinting comes after the merge, which has made an 8-bit picture 24-bit, so that a masked one
    // can take the rgb tint.
    Tint(e, t, s);
}

void LoadPicture(Engine& e, const std::string& tag, Surface& s, bool quiet) {
    LoadTaggedPicture(e, tag, s, quiet);
    // Outside jpegMode an empty picture can reach the caller when noLoadError is on, so callers
    // that need pixels must check for it.
    if (!e.defs.pictures.jpegMode || !s.Empty()) return;
    // ".bmp" read as ".jpg": after the last ".", a "b" first becomes "j",
    // then an "m" next "p", then a "p" next "g".
    std::string retry = tag;
    const size_t dot = retry.rfind('.');
    if (dot != std::string::npos) {
        const char from[3] = {'b', 'm', 'p'}, to[3] = {'j', 'p', 'g'};
        // Each letter is compared at its own place and in lower case only: "room.bmp" becomes
        // "room.jpg", while "room.BMP" stays the same.
        for (size_t k = 0; k < 3 && dot + 1 + k < retry.size(); ++k)
            if (retry[dot + 1 + k] == from[k]) retry[dot + 1 + k] = to[k];
    }
    // s now carries the changed name, so a later call with the original tag does not match it and
    // goes through both attempts again.
    LoadTaggedPicture(e, retry, s, quiet);
    // Once the second name has failed too, it is a fault even with noLoadError on.
    if (s.Empty()) ThrowScriptFault("ロードエラー(JPEGMODE)", SjisToUtf8(retry));
}

}  // namespace tolv
