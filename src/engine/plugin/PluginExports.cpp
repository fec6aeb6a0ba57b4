// The functions plug-ins call back (include/tolvarine/plugin.h). Each finds
// its engine through PluginEngine(): outside a call into a plug-in, or once
// the run is ending inside one, they do nothing and return 0. Sprite numbers
// outside 0-999 and null pointers are ignored.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "engine/Engine.h"
#include "engine/graphics/Effects.h"
#include "engine/graphics/ImageTag.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/plugin/PluginCall.h"
#include "engine/text/ClickWait.h"
#include "engine/text/Waits.h"
#include "graphics/DirectDrawing.h"
#include "graphics/DrawPicture.h"
#include "tolvarine/plugin.h"

namespace tolv {
namespace {

// The kept exception is tested first: while one is held, the engine is hidden from every export
// even though the call is still open.
Engine* Current() {
    return PluginCallEnding() ? nullptr : PluginEngine();
}

// Runs an export's body for the engine that is calling the plug-in. Nothing
// thrown may cross the plug-in's frames: an exception (the run ending, a
// wait interrupted, memory exhausted) stays with the engine, the plug-in
// gets `none`, and every later export returns at once until it has returned.
template <class Result, class Body>
Result Serve(Result none, Body body) {
    Engine* e = Current();
    if (!e) return none;
    try {
        return body(*e);
    } catch (...) {
        KeepUntilPluginReturns(std::current_exception());
        return none;
    }
}

template <class Body>
void Serve(Body body) {
    // For bodies without a result. The dummy 0 lets them go through the same catch as the others.
    Serve(0, [&](Engine& e) {
        body(e);
        return 0;
    });
}

// The plug-in receives the address of `dc`, so it must outlive the export; callers pass structs
// kept in e.plugins. Asking again refills the same struct, and an earlier pointer sees the new
// description.
TolvDC* Describe(TolvDC& dc, Surface& s) {
    dc = DescribeForPlugins(s);
    return &dc;
}

// Gives the live picture, not a copy: what a caller sets on it stays with the sprite after the
// export returns.
Surface* Sprite(Engine& e, int n) {
    if (n < 0 || n >= Scene::kSprites) return nullptr;
    return &e.play.scene.sprites[static_cast<size_t>(n)].picture;
}

// Copies the whole of `s` to (0, 0) of `dest`, as far as both reach.
void CopyToDC(const Surface& s, TolvDC* dest) {
    if (!dest || !dest->pixels || dest->bitsPerPixel != 24 || s.Empty()) return;
    // A stride shorter than three bytes per pixel would make one row's copy run into the next.
    if (dest->width <= 0 || dest->height <= 0 || dest->stride < dest->width * 3) return;
    const int w = std::min(s.width, dest->width), h = std::min(s.height, dest->height);
    for (int y = 0; y < h; ++y) {
        // The destination's rows are stored bottom up. With a height of 480, source row 0 goes to
        // stored row 479; a source 100 rows high fills stored rows 479 down to 380, which is the
        // top of the picture.
        uint8_t* d = dest->pixels + static_cast<size_t>(dest->height - 1 - y) * dest->stride;
        const uint8_t* row = s.Row(y);
        if (s.bitsPerPixel == 24) {
            std::memcpy(d, row, static_cast<size_t>(w) * 3);
            continue;
        }
        // Depths other than 24 and 8 leave on the first row, with nothing written.
        if (s.bitsPerPixel != 8) return;
        for (int x = 0; x < w; ++x) {
            // Palette entries take four bytes, of which the first three are copied. An index past
            // the palette gives black: with 16 entries (64 bytes), index 15 starts at 60 and fits,
            // while index 16 starts at 64 and does not.
            const size_t at = static_cast<size_t>(row[x]) * 4;
            for (int c = 0; c < 3; ++c)
                d[x * 3 + c] =
                    at + 3 <= s.palette.size() ? s.palette[at + static_cast<size_t>(c)] : 0;
        }
    }
}

// The display is copied over the window picture first, so anything drawn only on the window is
// lost. TolvPresentWindow shows the window picture as it stands.
void ShowWholeDisplay(Engine& e) {
    e.screen.window.Blit(0, 0, e.screen.width, e.screen.height, e.screen.display, 0, 0);
    e.platform.window.Present(e.screen.window);
}

}  // namespace
}  // namespace tolv

using namespace tolv;

extern "C" {

TolvDC* TolvGetDestDC(void) {
    // The result type is spelled out because a bare nullptr would deduce std::nullptr_t instead of
    // TolvDC*.
    return Serve<TolvDC*>(nullptr,
                          [](Engine& e) { return Describe(e.plugins.display, e.screen.display); });
}

TolvDC* TolvGetSrcDC(void) {
    return Serve<TolvDC*>(
        nullptr, [](Engine& e) { return Describe(e.plugins.composition, e.screen.composition); });
}

TolvWindow* TolvGetWindow(void) {
    // An opaque handle: the address of the engine's own window object, the same value that
    // exec_dll passes to TolvPlugInMain.
    return Serve<TolvWindow*>(nullptr,
                              [](Engine& e) { return reinterpret_cast<TolvWindow*>(&e.window); });
}

void TolvGetWindowSize(int* width, int* height) {
    Serve([&](Engine& e) {
        if (width) *width = e.screen.width;
        if (height) *height = e.screen.height;
    });
}

void TolvRefreshWindow(void) {
    Serve([](Engine& e) { ShowWholeDisplay(e); });
}

int TolvDoEvents(void) {
    // 1 also when the run is ending: the plug-in returns first, then the
    // engine goes on unwinding.
    return Serve(1, [](Engine& e) {
        // The answer is 1 when a quit is requested after this turn, when the turn throws, and when
        // no engine is found, so a plug-in looping until it sees 1 stops in all three cases.
        Wait(e, WaitAccepts::Input).Turn(2);
        return e.requests.quit ? 1 : 0;
    });
}

void TolvGetFontType(char* face, int* index) {
    Serve([&](Engine& e) {
        if (!face) return;
        const std::string& current = e.settings.fontFace;
        // `face` must have room for TOLV_TEXT_SIZE bytes; a longer name is cut to leave space for
        // the closing zero.
        const size_t n = std::min(current.size(), size_t{TOLV_TEXT_SIZE - 1});
        std::memcpy(face, current.data(), n);
        face[n] = '\0';
        const std::vector<std::string> faces = e.platform.host.FontFaces();
        const auto found = std::find(faces.begin(), faces.end(), current);
        // A current face that is not in the host's list leaves *index as the caller set it.
        if (found != faces.end() && index) *index = static_cast<int>(found - faces.begin());
    });
}

int TVAGetFile(const char* name, char* archivePath, int* offset, int* length) {
    return Serve(0, [&](Engine& e) {
        if (!name) return 0;
        const std::optional<FoundEntry> found = FindEntry(e.ArchiveFiles(), name);
        if (!found) return 0;
        if (archivePath) {
            const std::string path = found->archive.string();
            const size_t n = std::min(path.size(), size_t{TOLV_PATH_SIZE - 1});
            std::memcpy(archivePath, path.data(), n);
            archivePath[n] = '\0';
        }
        // Values too large for an int are held at 2147483647 rather than turning negative. The
        // length given below is the unpacked size, not the space the entry takes in the archive.
        if (offset) *offset = static_cast<int>(std::min<uint64_t>(found->entry.offset, INT32_MAX));
        if (length)
            *length = static_cast<int>(std::min<uint32_t>(found->entry.unpacked, INT32_MAX));
        return 1;
    });
}

void BltSpriteTo(TolvDC* dest, int sprite) {
    Serve([&](Engine& e) {
        // The whole picture is copied, all cells side by side and without blending.
        if (Surface* s = Sprite(e, sprite)) CopyToDC(*s, dest);
    });
}

void BltBGTo(TolvDC* dest) {
    Serve([&](Engine& e) { CopyToDC(e.screen.background, dest); });
}

void GetSpriteData(int sprite, int* cellWidth, int* height, int* cells) {
    Serve([&](Engine& e) {
        const Surface* s = Sprite(e, sprite);
        if (!s) return;
        // A sprite without cells reports a width of 0, and VisibleWidth is not asked.
        if (cellWidth) *cellWidth = s->cellCount > 0 ? s->VisibleWidth() : 0;
        if (height) *height = s->height;
        if (cells) *cells = s->cellCount;
    });
}

void RenderSprite(int sprite, int cell, int x, int y, int alpha) {
    Serve([&](Engine& e) {
        Surface* s = Sprite(e, sprite);
        if (!s || s->cellCount <= 0) return;
        // Kept as given; DrawPicture holds both to what it can draw.
        s->currentCell = cell;
        s->alpha = alpha;
        // The right and bottom edges are inclusive, hence the -1: x = 10 with a visible width of
        // 32 gives a right edge of 41. The drawing goes into the composition, whereas DrawSP and
        // DrawSP2 draw on the display.
        const Rect clip{x, y, x + s->VisibleWidth() - 1, y + s->height - 1};
        DrawPicture(*s, e.screen.composition, &clip, x, y, e.screen.width, e.screen.height);
    });
}

void DrawBG(void) {
    Serve([](Engine& e) {
        // Only the display picture changes; the player sees it once the window is refreshed from
        // it, as TolvRefreshWindow does.
        e.screen.display.Blit(0, 0, e.screen.width, e.screen.height, e.screen.background, 0, 0);
    });
}

void DrawBG2(int x, int y, int scaleX, int scaleY, int angle) {
    Serve([&](Engine& e) {
        DrawBackgroundRotated(e.screen.background, e.screen.display, x, y, scaleX, scaleY, angle);
    });
}

void DrawSP(int sprite, int cell, int alpha, int x, int y) {
    Serve([&](Engine& e) {
        Surface* s = Sprite(e, sprite);
        if (!s || s->cellCount <= 0) return;
        // Cell and alpha travel as arguments here and are not stored on the sprite first, as
        // RenderSprite does.
        DrawSpriteDirect(*s, e.screen.display, cell, alpha, x, y, e.screen.width, e.screen.height);
    });
}

void DrawSP2(int sprite, int cell, int alpha, int x, int y, int scaleX, int scaleY, int angle) {
    Serve([&](Engine& e) {
        Surface* s = Sprite(e, sprite);
        if (!s || s->cellCount <= 0) return;
        // Unlike drawsp2, the plug-ins' DrawSP2 keeps the alpha too.
        DrawSpriteRotated(*s, e.screen.display, cell, alpha, true, x, y, scaleX, scaleY, angle);
    });
}

void DrawClear(void) {
    Serve(
        [](Engine& e) { FillDisplay(e.screen.display, e.screen.width, e.screen.height, 0, 0, 0); });
}

void DrawFill(int red, int green, int blue) {
    Serve([&](Engine& e) {
        FillDisplay(e.screen.display, e.screen.width, e.screen.height, red, green, blue);
    });
}

void AllocDIB(TolvPictureRecord* out, const char* picture) {
    // The record is cleared before Serve, so the caller finds zeros even when no engine is found
    // or the load throws. Pixels from an earlier AllocDIB must be freed before the record is used
    // again, since their pointer is overwritten.
    if (!out) return;
    *out = TolvPictureRecord{0, 0, 0, nullptr};
    Serve([&](Engine& e) {
        // Quietly: a picture that cannot be loaded gives four zeros, never a
        // script error.
        ImageTag tag;
        if (!picture || !ParseImageTag(picture, tag) || tag.placeholder) return;
        Surface s;
        // The file is tried first because LoadPictureFile reports failure as a value; LoadPicture
        // then loads into the same surface from the full tag. String pictures have no file to try.
        if (!tag.stringPicture && LoadPictureFile(e, tag.file, s) != PictureLoad::Loaded) return;
        LoadPicture(e, picture, s, true);
        if (s.Empty()) return;
        // `s` dies with this body, so the plug-in gets its own copy. It comes from malloc because
        // FreeDIB releases it with free.
        auto* copy = static_cast<unsigned char*>(std::malloc(s.pixels.size()));
        if (!copy) return;
        std::memcpy(copy, s.pixels.data(), s.pixels.size());
        *out =
            TolvPictureRecord{s.width, s.height, static_cast<int32_t>(s.palette.size() / 4), copy};
    });
}

// Works without Serve, so a plug-in can still release its pictures while the run is ending.
// Clearing the pointer makes a second call on the same record harmless.
void FreeDIB(TolvPictureRecord* record) {
    if (!record) return;
    std::free(record->pixels);
    record->pixels = nullptr;
}

TolvDC* TolvGetWindowDC(TolvWindow* window) {
    return Serve<TolvDC*>(nullptr,
                          [](Engine& e) { return Describe(e.plugins.window, e.screen.window); });
}

void TolvPresentWindow(const TolvRect* area) {
    Serve([&](Engine& e) {
        if (!area) {
            e.platform.window.Present(e.screen.window);
            return;
        }
        const int left = std::max(area->left, 0), top = std::max(area->top, 0);
        // Edges are inclusive, so the last column is width - 1. On a screen 640 wide, 600 to 700
        // becomes 600 to 639, while an area starting at 640 ends up with left > right and is not
        // presented.
        const int right = std::min(area->right, e.screen.width - 1);
        const int bottom = std::min(area->bottom, e.screen.height - 1);
        if (left > right || top > bottom) return;
        e.platform.window.PresentRect(e.screen.window, left, top, right, bottom);
    });
}

uint32_t TolvGetTime(void) {
    return Serve<uint32_t>(0, [](Engine& e) { return e.platform.host.Now(); });
}

int TolvKeyHeld(const char* name) {
    return Serve(0, [&](Engine& e) { return name && KeyDown(e, name) ? 1 : 0; });
}

void TolvGetCursorPos(int* x, int* y) {
    Serve([&](Engine& e) {
        if (x) *x = e.input.mouseX;
        if (y) *y = e.input.mouseY;
    });
}

}  // extern "C"
