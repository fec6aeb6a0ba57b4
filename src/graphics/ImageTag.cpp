/*
 * Turns an image tag into an ImageTag and uses that to fill a Surface. A small cursor class walks
 * the text between ":" and ";", one switch picks the transparency mode, and a helper reads the
 * cell section after "/". Loading then runs in a fixed order: reset the Surface, parse the tag,
 * load the file, and only then set mode, key and cells, with the tag's mode winning over the one
 * the file suggests.
 */
#include "graphics/ImageTag.h"

#include <climits>

#include "graphics/PictureFiles.h"
#include "host/Engine.h"
#include "text/ShiftJis.h"

namespace tolv {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class TagReader {
  public:
    explicit TagReader(std::string_view t) : t_(t) {}
    // Gives '\0' past the end, which is no blank, digit or hex digit, so the loops and tests built
    // on it stop there without a check of their own.
    char Peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
    bool AtEnd() const { return i_ >= t_.size(); }
    void Skip() { ++i_; }
    void SkipBlanks() {
        while (Peek() == ' ' || Peek() == '\t')
            ++i_;
    }
    // `out` is written on success only, though blanks and a minus sign are used up either way. The
    // value is capped at INT_MAX after each digit, so a long run of digits cannot overflow the
    // long long.
    bool Number(int& out) {
        SkipBlanks();
        bool negative = Peek() == '-';
        if (negative) ++i_;
        if (Peek() < '0' || Peek() > '9') return false;
        long long v = 0;
        while (Peek() >= '0' && Peek() <= '9') {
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
    // Skip may have moved the position past the end, where substr would throw, hence the min.
    std::string_view Rest() const { return t_.substr(std::min(i_, t_.size())); }

  private:
    std::string_view t_;
    size_t i_ = 0;
};

// "/" count "," (wait | "<" waits ">") "," mode.
bool ReadCells(TagReader& r, ImageTag& out) {
    r.Skip();  // "/"
    if (!r.Number(out.cellCount) || !r.Expect(',')) return false;
    if (r.Expect('<')) {
        out.cellWait = -1;
        for (int i = 0; i < out.cellCount; ++i) {
            int w = 0;
            if (!r.Number(w)) return false;
            out.cellWaits.push_back(w);
            if (i + 1 < out.cellCount && !r.Expect(',')) return false;
        }
        if (!r.Expect('>')) return false;
    } else if (!r.Number(out.cellWait)) {
        return false;
    }
    if (!r.Expect(',') || !r.Number(out.animationMode)) return false;
    if (out.cellCount < 1) out.cellCount = 1;
    out.cellsGiven = true;
    return true;
}

}  // namespace

// ":a/3,100,0;button.bmp" goes like this: "a" sets alpha mode, ReadCells takes "/3,100,0" and
// stops at ";", and the rest is the file name. A tag that does not start with ":" or "*" is a file
// name as a whole, and an empty one gives an empty name.
bool ParseImageTag(std::string_view tag, ImageTag& out) {
    out = ImageTag{};
    if (!tag.empty() && tag[0] == '*') {
        out.placeholder = true;
        return true;
    }
    if (tag.empty() || tag[0] != ':') {
        out.file = std::string(tag);
        return true;
    }
    TagReader r(tag.substr(1));
    r.SkipBlanks();
    const char m = r.Peek();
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
            int rgb[6];
            // Exactly six digits are needed, as the end of the text fails in Hex too. "#ff8000"
            // gives red 255, green 128, blue 0.
            for (int& h : rgb) {
                h = Hex(r.Peek());
                if (h < 0) return false;
                r.Skip();
            }
            set(TransparencyMode::ColourKey);
            out.keyRed = rgb[0] * 16 + rgb[1];
            out.keyGreen = rgb[2] * 16 + rgb[3];
            out.keyBlue = rgb[4] * 16 + rgb[5];
            break;
        }
        case '!':
            if (!r.Number(out.keyIndex)) return false;
            set(TransparencyMode::ColourKey);
            break;
        default:
            break;  // the default transparency stays
    }
    while (!r.AtEnd() && r.Peek() != ';') {
        if (r.Peek() == '/') {
            if (!ReadCells(r, out)) return false;
        } else {
            // Characters not understood here are passed over, not refused.
            r.Skip();
        }
    }
    if (r.AtEnd()) return false;  // no ";" before the end
    r.Skip();
    out.file = std::string(r.Rest());
    return true;
}

void LoadTaggedPicture(Engine& e, const std::string& tag, Surface& s, bool quiet) {
    // The whole tag is compared, so the same file under another mode or cell count is loaded
    // afresh. With `quiet`, a file that failed also leaves its tag as the name, so asking again
    // does not search for it again.
    if (!s.Empty() && s.name == tag) {
        s.currentCell = 0;
        return;
    }
    s.Reset();
    ImageTag t;
    if (!ParseImageTag(tag, t)) ReportScriptError(e, "タグエラー", "タグの指定がおかしいです。");
    s.name = tag;
    s.animationClock = e.platform.Now();
    // A placeholder is done before any file is looked for.
    if (t.placeholder) {
        s.Create(1, 1);
        s.mode = TransparencyMode::LeftUp;
        s.name = tag;
        return;
    }
    bool alphaLayout = false;
    if (!LoadPictureFile(e, t.file, s, t.cellsGiven ? t.cellCount : 1, &alphaLayout)) {
        if (!quiet) {
            ReportScriptError(e, "ロードエラー",
                              Format("ファイル%sを開けません。", SjisToUtf8(t.file).c_str()));
        }
        s.Create(2, 2);
    }
    s.name = tag;
    // A PNG with transparency is in alpha mode unless the tag says otherwise.
    s.mode = t.modeGiven   ? t.mode
             : alphaLayout ? TransparencyMode::Alpha
                           : TransparencyMode::LeftUp;
    s.keyRed = t.keyRed;
    s.keyGreen = t.keyGreen;
    s.keyBlue = t.keyBlue;
    s.keyIndex = t.keyIndex;
    if (t.cellsGiven) {
        s.cellCount = t.cellCount;
        // Animation mode 3 puts this fixed wait in place of the tag's own.
        s.cellWait = t.animationMode == 3 ? 16777215 : t.cellWait;
        s.cellWaits = t.cellWaits;
        s.animationMode = t.animationMode;
    }
    s.currentCell = 0;
}

}  // namespace tolv
