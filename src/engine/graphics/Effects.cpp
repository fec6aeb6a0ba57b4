#include "engine/graphics/Effects.h"

#include <algorithm>
#include <cstring>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/graphics/ImageTag.h"
#include "engine/plugin/PluginCalls.h"
#include "engine/text/Waits.h"
#include "engine/video/MoviePlayer.h"
#include "graphics/PixelLines.h"

namespace tolv {
namespace {

// Paces the steps of an effect on the platform clock and keeps the window
// responsive: each step is a turn of a wait that takes no input, and a step
// that finished early sleeps for the rest of its share.
class StepClock {
  public:
    explicit StepClock(Engine& e) : wait_(e, WaitAccepts::Nothing), start_(e.platform.host.Now()) {}
    // Ends a step that should take `share` ms (fractions accumulate).
    void EndStep(double share) {
        due_ += share;
        wait_.TurnUntil(start_ + static_cast<uint32_t>(std::max(0.0, due_)));
    }

  private:
    Wait wait_;
    uint32_t start_;
    double due_ = 0;
};

void CopyRect(Surface& to, const Surface& from, const Rect& r) {
    to.Blit(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, from, r.left, r.top);
}

Rect WholeScreen(const Engine& e) {
    return Rect{0, 0, e.screen.width - 1, e.screen.height - 1};
}

// Blinds: column (or row) s of every 16-pixel band, s = 0 ... 15 or back.
void Blinds(Engine& e, const Rect& r, int d, bool columns, bool reverse) {
    StepClock clock(e);
    for (int i = 0; i < 16; ++i) {
        const int s = reverse ? 15 - i : i;
        if (columns) {
            for (int x = r.left + s; x <= r.right; x += 16) {
                e.screen.window.Blit(x, r.top, 1, r.bottom - r.top + 1, e.screen.composition, x,
                                     r.top);
            }
        } else {
            for (int y = r.top + s; y <= r.bottom; y += 16) {
                e.screen.window.Blit(r.left, y, r.right - r.left + 1, 1, e.screen.composition,
                                     r.left, y);
            }
        }
        e.platform.window.Present(e.screen.window);
        clock.EndStep(d / 16.0);
    }
}

// Ragged wipes: at each p, the 24 lines p, p - 23, ... p - 23 x 23.
void RaggedWipe(Engine& e, const Rect& r, int d, bool columns, bool reverse) {
    const int W = e.screen.width, H = e.screen.height;
    const int limit = columns ? W * 1170 / 640 - 1 : H * 1010 / 480 - 1;
    const double share =
        columns ? d * static_cast<double>(W) / 30720 : d * static_cast<double>(H) / 20160;
    const int lo = columns ? r.left : r.top, hi = columns ? r.right : r.bottom;
    StepClock clock(e);
    std::vector<int> steps;
    for (int p = 0; p <= limit; p += 24)
        steps.push_back(p);
    if (reverse) {
        steps.clear();
        for (int p = limit; p >= 0; p -= 24)
            steps.push_back(p);
    }
    for (int p : steps) {
        for (int k = 0; k < 24; ++k) {
            const int line = p - 23 * k;
            if (line < lo || line > hi) continue;
            if (columns) {
                e.screen.window.Blit(line, r.top, 1, r.bottom - r.top + 1, e.screen.composition,
                                     line, r.top);
            } else {
                e.screen.window.Blit(r.left, line, r.right - r.left + 1, 1, e.screen.composition,
                                     r.left, line);
            }
        }
        e.platform.window.Present(e.screen.window);
        clock.EndStep(share);
    }
}

// One cross-fade frame: every second byte of the rectangle (by `parity`)
// becomes M(alpha, new) + M(255 - alpha, old).
void CrossFadeFrame(Engine& e, const Rect& r, unsigned alpha, int parity) {
    Surface& out = e.screen.display;
    const Surface& fresh = e.screen.composition;
    const Surface& old = e.screen.snapshot;
    const PixelLineRules& lines = PixelLines();
    const int first = r.left * 3, n = (r.right - r.left + 1) * 3;
    for (int y = r.top; y <= r.bottom; ++y) {
        lines.crossFade(out.Row(y) + first, fresh.Row(y) + first, old.Row(y) + first, n, alpha,
                        (first & 1) == parity);
    }
}

// The level a fade has reached by the time since it began: elapsed x full
// / duration, so an effect of d ms ends at d ms however many frames the
// machine draws. Each frame pumps one message and sleeps until its next level
// is due: at most one frame per level and per millisecond.
class FadeClock {
  public:
    FadeClock(Engine& e, int duration, int full)
        : e_(e),
          wait_(e, WaitAccepts::Nothing),
          start_(e.platform.host.Now()),
          duration_(std::max(0, duration)),
          full_(full) {}
    // Pumps one message, waits until the level after `current` is due, and
    // returns the level reached then (at most `full`).
    int Next(int current) {
        const int64_t due = (int64_t{current + 1} * duration_ + full_ - 1) / full_;
        wait_.TurnUntil(start_ + static_cast<uint32_t>(due));
        return std::min(full_, std::max(current + 1, LevelAt(Elapsed())));
    }

  private:
    int64_t Elapsed() const { return static_cast<uint32_t>(e_.platform.host.Now() - start_); }
    int LevelAt(int64_t elapsed) const {
        if (elapsed >= duration_) return full_;
        return static_cast<int>(elapsed * full_ / duration_);
    }
    Engine& e_;
    Wait wait_;
    uint32_t start_;
    int duration_;
    int full_;
};

void CrossFade(Engine& e, const Rect& r, int d) {
    e.screen.snapshot = e.screen.display;
    // Alpha runs from 1 to 255 over the duration.
    FadeClock clock(e, d, 254);
    for (int frame = 0, level = 0;; ++frame) {
        CrossFadeFrame(e, r, static_cast<unsigned>(1 + level), frame & 1);
        ShowOnWindow(e, e.screen.display, r);
        if (level == 254) break;
        level = clock.Next(level);
    }
}

// Scrolls: the window moves by `step` pixels and the uncovered strip takes the
// next lines of the new picture.
void Slide(Engine& e, int d, int type) {
    const int W = e.screen.width, H = e.screen.height;
    const bool horizontal = type == 11 || type == 12;
    const int step = horizontal ? 8 : 6;
    const int count = (horizontal ? W : H) / step;
    const double share =
        horizontal ? d * static_cast<double>(W) / 51200 : d * static_cast<double>(H) / 38400;
    Surface& win = e.screen.window;
    const Surface& fresh = e.screen.composition;
    StepClock clock(e);
    Surface moved;
    for (int i = 1; i <= count; ++i) {
        moved = win;
        switch (type) {
            case 11:  // content moves right; new columns enter at the left
                win.Blit(step, 0, W - step, H, moved, 0, 0);
                win.Blit(0, 0, step, H, fresh, W - step * i, 0);
                break;
            case 12:
                win.Blit(0, 0, W - step, H, moved, step, 0);
                win.Blit(W - step, 0, step, H, fresh, step * (i - 1), 0);
                break;
            case 13:  // content moves down; new rows enter at the top
                win.Blit(0, step, W, H - step, moved, 0, 0);
                win.Blit(0, 0, W, step, fresh, 0, H - step * i);
                break;
            default:
                win.Blit(0, 0, W, H - step, moved, 0, step);
                win.Blit(0, H - step, W, step, fresh, 0, step * (i - 1));
                break;
        }
        e.platform.window.Present(win);
        clock.EndStep(share);
    }
}

// The rule picture tiled over the whole EffectSnapshot; a missing one is a script error.
void TileRulePicture(Engine& e, const std::string& name) {
    Surface rule;
    LoadPicture(e, name, rule);
    if (rule.Empty() || rule.bitsPerPixel != 24) {
        ThrowScriptFault("ロードエラー",
                         Format("ファイル%sを開けません。", SjisToUtf8(name).c_str()));
    }
    rule.mode = TransparencyMode::Copy;
    Surface& snap = e.screen.snapshot;
    for (int y = 0; y < snap.height; ++y) {
        const uint8_t* src = rule.Row(y % rule.height);
        uint8_t* dst = snap.Row(y);
        for (int x = 0; x < snap.width; ++x)
            std::memcpy(dst + x * 3, src + (x % rule.width) * 3, 3);
    }
}

void HardRuleFade(Engine& e, const Rect& r, int d, const std::string& picture) {
    TileRulePicture(e, picture);
    Surface& snap = e.screen.snapshot;
    // t runs from 1 to 255 over the duration.
    FadeClock clock(e, d, 254);
    for (int t = 1; t < 255;) {
        for (int y = r.top; y <= r.bottom; ++y) {
            uint8_t* m = snap.Row(y);
            uint8_t* out = e.screen.display.Row(y);
            const uint8_t* in = e.screen.composition.Row(y);
            for (int x = r.left; x <= r.right; ++x) {
                if (m[x * 3] > t) continue;
                std::memcpy(out + x * 3, in + x * 3, 3);
                m[x * 3] = 255;
            }
        }
        ShowOnWindow(e, e.screen.display, r);
        t = 1 + clock.Next(t - 1);
    }
}

void SoftRuleFade(Engine& e, const Rect& r, int d, const std::string& picture) {
    TileRulePicture(e, picture);
    const Surface old = e.screen.display;
    // One byte a pixel's byte: set once the byte shows the new picture.
    std::vector<uint8_t> finished(static_cast<size_t>(e.screen.width) * e.screen.height * 3, 0);
    const PixelLineRules& lines = PixelLines();
    const int first = r.left * 3, w = r.right - r.left + 1;
    // t runs from 1 past 511 over the duration.
    FadeClock clock(e, d, 511);
    for (int t = 1; t <= 511;) {
        for (int y = r.top; y <= r.bottom; ++y) {
            uint8_t* done = finished.data() + static_cast<size_t>(y) * e.screen.width * 3;
            lines.softRule(e.screen.display.Row(y) + first, e.screen.composition.Row(y) + first,
                           old.Row(y) + first, e.screen.snapshot.Row(y) + first, done + first, w,
                           t);
        }
        ShowOnWindow(e, e.screen.display, r);
        t = 1 + clock.Next(t - 1);
    }
}

// Every block of `target`, laid from the bottom-left corner, takes the colour
// of its bottom-left pixel in `from`.
void Mosaic(Surface& target, const Surface& from, int size) {
    const int W = target.width, H = target.height;
    for (int bottom = H - 1; bottom >= 0; bottom -= size) {
        const int top = std::max(0, bottom - size + 1);
        for (int left = 0; left < W; left += size) {
            const int right = std::min(W - 1, left + size - 1);
            const uint8_t* c = from.Row(bottom) + left * 3;
            const uint32_t rgb = static_cast<uint32_t>(c[2] << 16 | c[1] << 8 | c[0]);
            target.Fill(left, top, right - left + 1, bottom - top + 1, rgb);
        }
    }
}

void MosaicOut(Engine& e, int d) {
    e.screen.snapshot = e.screen.display;
    const int W = e.screen.width;
    std::vector<int> sizes = {5, 10, 20, 40, 80};
    if (W >= 640) sizes.push_back(160);
    StepClock clock(e);
    for (int size : sizes) {
        Mosaic(e.screen.display, e.screen.snapshot, size);
        ShowOnWindow(e, e.screen.display, WholeScreen(e));
        clock.EndStep(W >= 640 ? d / 10.0 : d / 5.0);
    }
}

void MosaicIn(Engine& e, int d) {
    const int W = e.screen.width;
    StepClock clock(e);
    for (int size = W >= 640 ? 160 : 80; size >= 5; size /= 2) {
        Mosaic(e.screen.display, e.screen.composition, size);
        ShowOnWindow(e, e.screen.display, WholeScreen(e));
        clock.EndStep(W >= 640 ? d / 10.0 : d / 5.0);
    }
}

void Hold(Engine& e, int d) {
    e.screen.snapshot = e.screen.display;
    StepClock clock(e);
    for (int i = 0; i < 10; ++i) {
        RepaintWindow(e);
        clock.EndStep(d / 10.0);
    }
}

}  // namespace

void ShowOnWindow(Engine& e, const Surface& from, const Rect& r) {
    // While a plug-in or a movie draws on the window itself, the engine
    // leaves it alone; an asynchronous movie is drawn over what it shows,
    // except under the system menu, which is drawn over the movie's picture
    // as over the rest of the screen.
    const bool asyncMovie = AsyncMovieShowing(e);
    if (e.plugins.externalDrawing && !asyncMovie) return;
    CopyRect(e.screen.window, from, r);
    if (asyncMovie && !e.defs.systemMenu.active) PaintMovieOver(e, e.screen.window);
    e.platform.window.Present(e.screen.window);
}

void RepaintWindow(Engine& e) {
    ShowOnWindow(e, e.screen.display, WholeScreen(e));
}

void RunEffect(Engine& e, int type, int duration, const std::string& picture, const Rect* rect) {
    EffectSettings& fx = e.defs.effects;
    const bool skipping = PlayerSkipping(e);
    // An effect module runs unless the player wants no effects or skips
    // past them; then it is a plain copy.
    if (type == 99 && (fx.speed == 2 || (fx.cut && skipping))) type = 1;
    if (type == -1) ThrowScriptFault("エラー", "未定義のエフェクトを使いました");
    if (type == 0) return;
    Rect r = rect ? *rect : WholeScreen(e);
    e.screen.updateRect = Rect{};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, e.screen.width - 1);
    r.bottom = std::min(r.bottom, e.screen.height - 1);
    int d = std::max(0, duration);  // a negative duration is no duration
    if (fx.speed == 1) d /= 2;
    if (fx.speed == 2) type = 1;
    if (skipping) {
        if (fx.cut) {
            type = 1;
        } else {
            d /= 8;
        }
    }
    if (r.right < r.left || r.bottom < r.top) return;
    switch (type) {
        case 1:
            break;
        case 2:
        case 3:
            Blinds(e, r, d, true, type == 3);
            break;
        case 4:
        case 5:
            Blinds(e, r, d, false, type == 5);
            break;
        case 6:
        case 7:
            RaggedWipe(e, r, d, true, type == 7);
            break;
        case 8:
        case 9:
            RaggedWipe(e, r, d, false, type == 9);
            break;
        case 10:
            CrossFade(e, r, d);
            break;
        case 11:
        case 12:
        case 13:
        case 14:
            Slide(e, d, type);
            break;
        case 15:
            HardRuleFade(e, r, d, picture);
            break;
        case 16:
        case 90:
            if (type == 16) {
                MosaicOut(e, d);
            } else {
                Hold(e, d);
            }
            Pause(e, static_cast<uint32_t>(std::max(0, fx.blank)));
            e.screen.AddWholeScreen();
            return;
        case 17:
            MosaicIn(e, d);
            r = WholeScreen(e);  // the mosaic covered the whole screen
            break;
        case 18:
            SoftRuleFade(e, r, d, picture);
            break;
        case 99:
            RunEffectModule(e, picture, d, r);
            break;
        default:
            ThrowScriptFault("エラー",
                             "不正なエフェクト番号です。EFFECT命令をチェックしてください。");
    }
    CopyRect(e.screen.display, e.screen.composition, r);
    RepaintWindow(e);
    if (type != 1) Pause(e, static_cast<uint32_t>(std::max(0, fx.blank)));
}

}  // namespace tolv
