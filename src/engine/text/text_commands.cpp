// The text window's commands: its place, size and background, the fonts and
// speeds, the cursor, and showing, hiding and clearing it.
#include <algorithm>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/graphics/ImageTag.h"
#include "engine/script/Arguments.h"
#include "engine/text/TextDrawing.h"

namespace tolv {
namespace {

// Handlers that read their arguments from the script as they go, so the order of the Read calls is
// the argument order a script must follow. The values go into the text window's state, the
// player's settings or the definitions, and RegisterTextCommands ties the handlers to their names.
// A command that changes what is on screen first alters that state, then composes the screen, then
// runs an effect over the part that changed. Some bad values throw a script fault, others are
// quietly brought into range.
constexpr size_t kMaxFaceBytes = 255;

// Loads a window picture; a missing or unreadable one is the loader's error.
void LoadWindowPicture(Engine& e, const std::string& name) {
    TextWindow& w = e.play.textWindow;
    LoadPicture(e, name, w.picture);
    // Set after the load, so the mode is Copy whichever one the loader left in the picture.
    w.picture.mode = TransparencyMode::Copy;
}

// "#rrggbb" or a picture name: the window's background.
void ReadBackground(Engine& e, bool withRectangle) {
    TextWindow& w = e.play.textWindow;
    Script& s = e.defs.script;
    e.lexer.SkipBlanks();
    // The character is looked at without being consumed: '#' picks the colour form, anything else
    // is read as a picture name.
    if (s.Cur() == '#') {
        w.backgroundColour = static_cast<int>(e.lexer.ParseColour(s.Ptr() + 1));
        // The colour was parsed through a pointer, so the script position is moved by hand: '#'
        // and six digits make 7.
        s.pos += 7;
        e.lexer.SkipBlanks();
        w.picture.Release();
        // A colour has no size of its own, so the script gives all four edges, right and bottom as
        // positions and not as width and height.
        if (withRectangle) {
            e.lexer.ExpectComma();
            w.left = OnPlane(ReadNumberThenComma(e));
            w.top = OnPlane(ReadNumberThenComma(e));
            w.right = OnPlane(ReadNumberThenComma(e));
            w.bottom = OnPlane(e.lexer.ReadExpr());
        }
        return;
    }
    // -1 marks that no colour is in use and the picture is the background.
    w.backgroundColour = -1;
    LoadWindowPicture(e, e.lexer.ReadStringExpr());
    if (withRectangle) {
        e.lexer.ExpectComma();
        w.left = OnPlane(ReadNumberThenComma(e));
        w.top = OnPlane(e.lexer.ReadExpr());
        // The edges are inclusive, hence the - 1: a picture 640 wide at left 0 gives right 639.
        // Without the rectangle argument the earlier edges stay, whatever the new picture's size.
        w.right = w.left + w.picture.VisibleWidth() - 1;
        w.bottom = w.top + w.picture.height - 1;
    }
}

void SetWindow(Engine& e, bool emptyBacklog) {
    TextWindow& w = e.play.textWindow;
    // The old window is erased and its page cleared before the first argument is read, while its
    // rectangle and geometry are still the old ones.
    EraseTextWindow(e, true);
    ClearTextPage(e);
    if (emptyBacklog) e.play.backlog.Clear();
    w.originX = ReadNumberThenComma(e);
    w.originY = ReadNumberThenComma(e);
    w.columns = ReadNumberThenComma(e);
    w.lines = ReadNumberThenComma(e);
    if (w.columns < 0 || w.lines < 0) {
        ThrowScriptFault("エラー", "setwindowの縦横文字数指定が間違っています。");
    }
    w.fontWidth = ReadNumberThenComma(e);
    w.fontHeight = ReadNumberThenComma(e);
    if (w.fontWidth < 1 || w.fontHeight < 1 || w.fontWidth > e.screen.width ||
        w.fontHeight > e.screen.height) {
        ThrowScriptFault(
            "エラー",
            Format("setwindowの文字の大きさ%d×%dが間違っています（1から画面の大きさまで）。",
                   w.fontWidth, w.fontHeight));
    }
    // A spacing far past the screen draws nothing more: held where the
    // positions made from it cannot overflow.
    auto pitch = [&](int size) {
        // The sum is made in 64 bits, so a huge spacing cannot overflow before the clamp. The
        // pitch is the step from one character to the next: size 24 with spacing 2 gives 26, and a
        // negative spacing makes characters overlap.
        const int64_t spacing = ReadNumberThenComma(e);
        return static_cast<int>(std::clamp<int64_t>(size + spacing, -kMaxPitch, kMaxPitch));
    };
    // Needs the font sizes read above, because the script gives the gap and not the pitch.
    w.pitchX = pitch(w.fontWidth);
    w.pitchY = pitch(w.fontHeight);
    w.speed = ReadNumberThenComma(e);
    w.bold = ReadNumberThenComma(e) != 0;
    w.shadow = ReadNumberThenComma(e) != 0;
    ReadBackground(e, true);
    RepaintWindow(e);
}

void cmdSetwindow(Engine& e) {
    SetWindow(e, true);
}
void cmdSetwindow3(Engine& e) {
    SetWindow(e, false);
}

// setwindow2: a new background only, shown at once.
void cmdSetwindow2(Engine& e) {
    TextWindow& w = e.play.textWindow;
    ScreenBuffers& s = e.screen;
    // Both flags are down while the old rectangle is composed, and go up again once the new
    // background has been read and the window composed.
    w.composed = w.shown = false;
    s.AddUpdateRect(w.left, w.top, w.right, w.bottom);
    Rect r = s.updateRect;
    ComposeScreen(e, &r);
    // With false the edges stay as they were: a larger or smaller picture does not resize the
    // window.
    ReadBackground(e, false);
    ComposeTextWindow(e, nullptr);
    s.AddUpdateRect(w.left, w.top, w.right, w.bottom);
    w.composed = w.shown = true;
    r = s.updateRect;
    RunEffect(e, 1, 0, "", &r);
    RepaintWindow(e);
}

std::string ReadFace(Engine& e) {
    std::string face = e.lexer.ReadStringExpr();
    // The limit counts bytes, so a name in two-byte characters may hold 127 of them.
    if (face.size() > kMaxFaceBytes) {
        ThrowScriptFault("エラー", "フォント名が長すぎます（255バイトまで）。");
    }
    return face;
}

void cmdFont(Engine& e) {
    e.settings.fontFace = ReadFace(e);
}
void cmdDefaultfont(Engine& e) {
    e.defaultFont = ReadFace(e);
}

// spfont clear | face [, width, height, spacing, line spacing, bold, shadow]
void cmdSpfont(Engine& e) {
    SpriteFont& f = e.defs.textSettings.spriteFont;
    const TextWindow& w = e.play.textWindow;
    e.lexer.SkipBlanks();
    const unsigned char c = e.defs.script.Cur();
    // A bare letter can only be the word clear; a face name has to start with something else, such
    // as a quote.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        if (e.lexer.ReadWord() != "clear") {
            ThrowScriptFault("エラー", "spfontの引数は、文字列もしくはclearです。");
        }
        // A width of -1 is the mark clear leaves; the other fields keep their old values.
        f.width = -1;
        return;
    }
    f.face = ReadFace(e);
    if (!e.lexer.NextListItem()) {
        // With a face alone, the sizes are copied from the window as it is now, so a later
        // setwindow does not change them. The pitches already contain the spacing.
        f.width = w.fontWidth;
        f.height = w.fontHeight;
        f.pitchX = w.pitchX;
        f.pitchY = w.pitchY;
        f.bold = w.bold;
        f.shadow = w.shadow;
        return;
    }
    f.width = ReadNumberThenComma(e);
    f.height = ReadNumberThenComma(e);
    // Spacing becomes a pitch here as well, so width and height must be read first.
    f.pitchX = f.width + ReadNumberThenComma(e);
    f.pitchY = f.height + ReadNumberThenComma(e);
    f.bold = ReadNumberThenComma(e) != 0;
    f.shadow = e.lexer.ReadExpr() != 0;
}

void cmdShadedistance(Engine& e) {
    TextWindow& w = e.play.textWindow;
    w.shadowDx = OnPlane(ReadNumberThenComma(e));
    w.shadowDy = OnPlane(e.lexer.ReadExpr());
    w.shadowDistanceOn = true;
}

void cmdMojitype(Engine& e) {
    const int32_t style = e.lexer.ReadExpr();
    // Out of range falls back to 0 and not to the nearest style: 3 gives 0, not 2.
    e.play.textWindow.glyphStyle = style >= 0 && style <= 2 ? style : 0;
}

void cmdTextspeed(Engine& e) {
    e.play.textWindow.speed = e.lexer.ReadExpr();
}

void cmdTextspeeddefault(Engine& e) {
    e.play.textWindow.speed = e.textSpeedFromDialog ? e.defs.textSettings.defaultSpeed[0] : -1;
}

void cmdDefaultspeed(Engine& e) {
    auto& speeds = e.defs.textSettings.defaultSpeed;
    speeds[0] = ReadNumberThenComma(e);
    speeds[1] = ReadNumberThenComma(e);
    speeds[2] = e.lexer.ReadExpr();
}

void cmdSettextspeed(Engine& e) {
    e.settings.textSpeedMin = ReadNumberThenComma(e);
    e.settings.textSpeedMax = e.lexer.ReadExpr();
}

void cmdLocate(Engine& e) {
    TextCursor& c = e.play.textWindow.cursor;
    // Both count from 0. In horizontal text with a pitch of 26, column 2 starts 52 pixels right of
    // the origin; in vertical text the column runs downwards.
    c.column = ReadNumberThenComma(e);
    c.line = e.lexer.ReadExpr();
}

void cmdTextmode(Engine& e) {
    const bool on = e.lexer.ReadExpr() != 0;
    // The window is erased under the old mode; the new one is set afterwards.
    if (e.play.textWindow.shown) EraseTextWindow(e);
    e.play.textWindow.textMode = on;
}

void ShowWindowChips(Engine& e, bool visible) {
    for (int n : e.defs.textSettings.windowChips)
        e.play.scene.sprites[static_cast<size_t>(n)].visible = visible;
}

// The window's rectangle with one more pixel right and down, cut to the screen.
Rect WindowRectPlusOne(const Engine& e) {
    const TextWindow& w = e.play.textWindow;
    // On a screen 640 wide, a window whose right edge is 639 would reach 640 and is held at 639; a
    // left edge of -5 becomes 0.
    return Rect{std::max(w.left, 0), std::max(w.top, 0), std::min(w.right + 1, e.screen.width - 1),
                std::min(w.bottom + 1, e.screen.height - 1)};
}

void cmdTexton(Engine& e) {
    // The chips and the window's flag are set before the one composition, so a single effect
    // brings both in.
    ShowWindowChips(e, true);
    e.play.textWindow.composed = true;
    ComposeScreen(e, nullptr);
    RunWindowEffect(e, WindowRectPlusOne(e));
}

void cmdTextoff(Engine& e) {
    // Hidden before the erase, so the chips are already off when the window goes.
    ShowWindowChips(e, false);
    EraseTextWindow(e, true);
}

void TextHidden(Engine& e, bool hidden) {
    e.play.textWindow.textHidden = hidden;
    // One rectangle serves the composition and the effect, so the area shown is the area just
    // composed.
    const Rect r = WindowRectPlusOne(e);
    ComposeScreen(e, &r);
    RunWindowEffect(e, r);
}
void cmdTexthide(Engine& e) {
    TextHidden(e, true);
}
void cmdTextshow(Engine& e) {
    TextHidden(e, false);
}

// textclear: the page committed and cleared; its text buttons, their
// numbering and the rest-of-page flag stay.
void cmdTextclear(Engine& e) {
    CommitBacklogPage(e);
    ClearTextPage(e, PageButtons::Keep);
}

void cmdTextcommit(Engine& e) {
    CommitBacklogPage(e);
}

void cmdErasetextwindow(Engine& e) {
    const int32_t mode = e.lexer.ReadExpr();
    // A value out of range is clamped without a fault: 5 becomes 2, -1 becomes 0.
    e.play.textWindow.eraseMode = std::clamp(mode, 0, 2);
}

void cmdWindowchip(Engine& e) {
    const int32_t n = e.lexer.ReadExpr();
    auto& chips = e.defs.textSettings.windowChips;
    if (n < 0 || n >= Scene::kSprites) {
        ThrowScriptFault("エラー",
                         Format("windowchipのスプライト番号%dは範囲外です（0～999）。", n));
    }
    if (chips.size() >= TextSettings::kMaxWindowChips) {
        ThrowScriptFault("エラー", "windowchipは1000個までです。");
    }
    // Duplicates are kept, and each entry counts towards the limit.
    chips.push_back(n);
}

void cmdTateyoko(Engine& e) {
    TextWindow& w = e.play.textWindow;
    w.verticalSetting = e.lexer.ReadExpr() != 0;
    // The direction changes at once only while the cursor is at the start of the page. Later on
    // the new setting is just remembered, so text already placed and text still to come share the
    // same axes.
    if (w.cursor.column == 0 && w.cursor.line == 0) w.vertical = w.verticalSetting;
}

}  // namespace

void RegisterTextCommands(CommandTable& t) {
    t.Add("setwindow", cmdSetwindow);
    t.Add("setwindow3", cmdSetwindow3);
    t.Add("setwindow2", cmdSetwindow2);
    t.Add("font", cmdFont);
    // A second name for the same handler.
    t.Add("setfont", cmdFont);
    t.Add("defaultfont", cmdDefaultfont, kDefineOnly);
    t.Add("spfont", cmdSpfont);
    t.Add("shadedistance", cmdShadedistance);
    t.Add("mojitype", cmdMojitype);
    t.Add("textspeed", cmdTextspeed);
    t.Add("textspeeddefault", cmdTextspeeddefault);
    t.Add("defaultspeed", cmdDefaultspeed, kDefineOnly);
    t.Add("settextspeed", cmdSettextspeed, kDefineOnly);
    t.Add("locate", cmdLocate);
    t.Add("textmode", cmdTextmode);
    t.Add("texton", cmdTexton);
    t.Add("textoff", cmdTextoff);
    t.Add("texthide", cmdTexthide);
    t.Add("textshow", cmdTextshow);
    t.Add("textclear", cmdTextclear);
    t.Add("textcommit", cmdTextcommit);
    t.Add("erasetextwindow", cmdErasetextwindow);
    t.Add("windowchip", cmdWindowchip, kDefineOnly);
    t.Add("tateyoko", cmdTateyoko);
}

}  // namespace tolv
