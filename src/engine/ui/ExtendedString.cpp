/*
 * Interprets the command text in one pass from left to right. RunExtendedString takes a letter,
 * lets ExtendedReader cut out its arguments, and applies the command to the scene's sprites or a
 * sound channel before it reads the next. A syntax error therefore raises a script fault with the
 * earlier commands already carried out. Sprites that are not loaded are passed over silently, and
 * nothing is composed here: changed rectangles are only marked.
 */
#include "engine/ui/ExtendedString.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/graphics/Compose.h"

namespace tolv {
namespace {

// A cursor over text it does not own, so the caller's string must outlive it. Past the end Peek
// and Take give '\0', which matches no digit or separator, so the parsing needs no bounds checks
// of its own.
class ExtendedReader {
  public:
    explicit ExtendedReader(std::string_view text) : t_(text) {}
    bool AtEnd() const { return i_ >= t_.size(); }
    char Peek() const { return AtEnd() ? '\0' : t_[i_]; }
    char Take() { return AtEnd() ? '\0' : t_[i_++]; }
    void SkipBlanks() {
        while (Peek() == ' ' || Peek() == '\t')
            ++i_;
    }
    // A run of decimal digits (none reads 0). Nineteen digits fit 64 bits
    // unsigned; the value is held at the largest signed one.
    int64_t Number() {
        const size_t start = i_;
        uint64_t v = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            // Tested before the twentieth digit is taken, so v cannot overflow. Nineteen nines
            // still fit and come back as INT64_MAX. No sign is read, so the result is never
            // negative.
            if (i_ - start == 19) {
                ThrowScriptFault("構文エラー",
                                 Format("数字が長すぎます。:%s",
                                        SjisToUtf8(std::string(t_.substr(start))).c_str()));
            }
            v = v * 10 + static_cast<uint64_t>(Take() - '0');
        }
        return static_cast<int64_t>(std::min<uint64_t>(v, INT64_MAX));
    }
    [[noreturn]] void Wrong() {
        ThrowScriptFault("エラー", Format("拡張ボタン指定が間違っています：%s",
                                          SjisToUtf8(std::string(t_)).c_str()));
    }
    // The text up to ")" (or the end), the ")" taken.
    std::string UpToClosing() {
        std::string out;
        while (!AtEnd() && Peek() != ')')
            out.push_back(Take());
        Take();
        return out;
    }

  private:
    std::string_view t_;
    size_t i_ = 0;
};

// A loaded sprite, or none for a number out of range or an empty slot.
SpriteSlot* Loaded(Engine& e, int64_t n) {
    // Compared in 64 bits before the cast, so a huge number cannot wrap round to a real slot.
    if (n < 0 || n >= Scene::kSprites) return nullptr;
    SpriteSlot& s = e.play.scene.sprites[static_cast<size_t>(n)];
    return s.name.empty() ? nullptr : &s;
}

void Hide(Engine& e, int64_t n) {
    SpriteSlot* s = Loaded(e, n);
    if (!s || !s->visible) return;
    s->visible = false;
    AddSpriteRect(e, static_cast<int>(n));
}

}  // namespace

void RunExtendedString(Engine& e, std::string_view text) {
    ExtendedReader r(text);
    for (r.SkipBlanks(); !r.AtEnd(); r.SkipBlanks()) {
        switch (r.Take()) {
            case 'C': {
                const int64_t from = r.Number();
                int64_t to = from;
                if (r.Peek() == '-') {
                    r.Take();
                    to = r.Number();
                }
                // "C3" hides sprite 3 alone, "C1-3" hides 1, 2 and 3, and "C5-2" hides none. The
                // second bound keeps a huge end number from spinning the loop.
                for (int64_t n = from; n <= to && n < Scene::kSprites; ++n)
                    Hide(e, n);
                break;
            }
            case 'P': {
                const int64_t n = r.Number();
                int64_t cell = 0;
                if (r.Peek() == ',') {
                    r.Take();
                    cell = r.Number();
                }
                SpriteSlot* s = Loaded(e, n);
                // The arguments are already read at this point, so leaving early keeps the reader
                // at the start of the next command.
                if (!s) break;
                const int c = static_cast<int>(std::min<int64_t>(cell, INT32_MAX));
                // The rectangle is marked only on a real change; a repeated "P4,1" costs no
                // redraw.
                if (!s->visible || s->picture.currentCell != c) {
                    s->visible = true;
                    s->picture.currentCell = c;
                    AddSpriteRect(e, static_cast<int>(n));
                }
                break;
            }
            case 'M': {
                const int64_t n = r.Number();
                r.Take();  // whatever separates the numbers
                const int64_t x = r.Number();
                r.Take();
                const int64_t y = r.Number();
                SpriteSlot* s = Loaded(e, n);
                if (!s) break;
                // The old place is marked before x and y change and the new one after. Without the
                // first mark the sprite's image would stay behind where it was.
                if (s->visible) AddSpriteRect(e, static_cast<int>(n));
                s->x = static_cast<int>(std::min<int64_t>(x, INT32_MAX));
                s->y = static_cast<int>(std::min<int64_t>(y, INT32_MAX));
                s->visible = true;
                AddSpriteRect(e, static_cast<int>(n));
                break;
            }
            case 'S': {
                const int64_t channel = r.Number();
                // The two Take calls run in order and stop at the first mismatch; "S1,(on.wav)"
                // leaves the reader at the "o" of the file name.
                if (r.Take() != ',' || r.Take() != '(') r.Wrong();
                const std::string file = r.UpToClosing();
                // Only the upper bound needs a test, as Number gives nothing below zero.
                if (channel >= SoundChannels::kChannels) r.Wrong();
                StartDwave(e, static_cast<int>(channel), file, false);
                break;
            }
            default:
                // Blanks are skipped only between commands, so a stray comma or a lower-case
                // letter also ends here.
                r.Wrong();
        }
    }
}

}  // namespace tolv
