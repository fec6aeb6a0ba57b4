// The background, the standing pictures, the screen settings that order
// them, bars and number displays, and whole-screen redrawing.
#include <algorithm>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/graphics/ImageTag.h"
#include "engine/graphics/PictureCommandSteps.h"
#include "engine/script/Arguments.h"
#include "engine/script/CommandTable.h"
#include "files/GameFiles.h"
#include "graphics/DrawPicture.h"

namespace tolv {
namespace {

// A picture loaded as the background: copied onto black at the middle of
// the screen unless it fills the screen exactly as a plain 24-bit picture.
// With bgalia on it is the background of that rectangle from its top-left.
void PlaceBackgroundPicture(Engine& e) {
    ScreenBuffers& scr = e.screen;
    Surface& bg = scr.background;
    bg.mode = TransparencyMode::Copy;
    if (e.defs.scene.bgalia.On() && !bg.Empty()) return;
    const bool exact = bg.VisibleWidth() == scr.width && bg.height == scr.height &&
                       bg.bitsPerPixel == 24 && bg.cellCount == 1;
    if (exact) return;
    scr.snapshot.Fill(0);
    if (!bg.Empty()) {
        DrawPicture(bg, scr.snapshot, nullptr, scr.width / 2 - bg.VisibleWidth() / 2,
                    scr.height / 2 - bg.height / 2, scr.width, scr.height);
    }
    bg.Reset();
    bg.Create(scr.width, scr.height);
    bg.Blit(0, 0, scr.width, scr.height, scr.snapshot, 0, 0);
}

// bg "picture" | #rrggbb | black | white, effect
void cmdBg(Engine& e) {
    EraseForPictureCommand(e);
    ScreenBuffers& scr = e.screen;
    Script& s = e.defs.script;
    e.lexer.SkipBlanks();
    std::string name;
    bool picture = s.Cur() == '"';
    if (!picture) {
        const BgAlias& alias = e.defs.scene.bgalia;
        scr.background.Reset();
        scr.background.Create(alias.On() ? std::max(alias.w, 1) : scr.width,
                              alias.On() ? std::max(alias.h, 1) : scr.height);
        const size_t start = s.pos;
        const char* begin = s.Ptr();
        if (s.Cur() == '#') {
            const uint32_t colour = e.lexer.ParseColour(s.Ptr() + 1);
            s.pos += 7;
            scr.background.Fill(0, 0, scr.width, scr.height, colour);
        } else {
            const std::string word = e.lexer.ReadWord();
            if (word == "black" || word == "white") {
                scr.background.Fill(0, 0, scr.width, scr.height, word == "white" ? 0xFFFFFF : 0);
            } else {
                s.pos = start;  // not a colour word: a string expression naming a picture
                picture = true;
            }
        }
        name.assign(begin, s.pos - start);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
    }
    if (picture) {
        name = e.lexer.ReadStringExpr();
        LoadPicture(e, name, scr.background);
        PlaceBackgroundPicture(e);
    }
    e.play.scene.backgroundName = name;
    for (StandingPicture& p : e.play.scene.standing) {
        p.name.clear();
        p.picture.Reset();
    }
    scr.AddWholeScreen();
    e.lexer.ExpectComma();
    ReadEffectAndShow(e);
}

// l, c or r as a standing-picture slot; -1 for any other word.
int StandingSlotOf(const std::string& word) {
    if (word == "l") return kLeft;
    if (word == "c") return kCentre;
    if (word == "r") return kRight;
    return -1;
}

void MarkStanding(Engine& e, const StandingPicture& p) {
    if (!p.name.empty()) AddPictureRect(e, p.x, p.y, p.picture);
}

// ld l|c|r, picture, effect
void cmdLd(Engine& e) {
    EraseForPictureCommand(e, true);
    const int slot = StandingSlotOf(e.lexer.ReadWord());
    e.lexer.ExpectComma();
    const std::string tag = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    if (slot >= 0) {
        Scene& scene = e.play.scene;
        StandingPicture& p = scene.standing[static_cast<size_t>(slot)];
        MarkStanding(e, p);
        LoadPicture(e, tag, p.picture);
        p.name = tag;
        p.x = StandingX(e.defs.scene.centres[static_cast<size_t>(slot)], p.picture);
        p.y = StandingY(e.defs.scene.baseLine, p.picture);
        MarkStanding(e, p);
    }
    ReadEffectAndShow(e);
}

// cl l|c|r|a, effect
void cmdCl(Engine& e) {
    EraseForPictureCommand(e, true);
    const std::string word = e.lexer.ReadWord();
    e.lexer.ExpectComma();
    for (int slot = kLeft; slot <= kRight; ++slot) {
        if (word != "a" && StandingSlotOf(word) != slot) continue;
        StandingPicture& p = e.play.scene.standing[static_cast<size_t>(slot)];
        MarkStanding(e, p);
        p.name.clear();
        p.picture.Reset();
    }
    ReadEffectAndShow(e);
}

// tal l|c|r|a, alpha [, effect]: the standing pictures' transparency (0 to
// 255, kept with the picture and saved with it), shown with the effect as ld
// shows a picture; without one the next print shows it.
void cmdTal(Engine& e) {
    EraseForPictureCommand(e, true);
    const std::string word = e.lexer.ReadWord();
    e.lexer.ExpectComma();
    const int alpha = std::clamp(e.lexer.ReadExpr(), 0, 255);
    for (int slot = kLeft; slot <= kRight; ++slot) {
        if (word != "a" && StandingSlotOf(word) != slot) continue;
        StandingPicture& p = e.play.scene.standing[static_cast<size_t>(slot)];
        p.picture.alpha = alpha;
        MarkStanding(e, p);
    }
    if (e.lexer.NextListItem()) ReadEffectAndShow(e);
}

void cmdHumanz(Engine& e) {
    const int32_t z = e.lexer.ReadExpr();
    if (z < 0 || z >= Scene::kSprites) ThrowScriptFault("エラー", "humanz指定が範囲外です。");
    e.defs.scene.humanz = z;
}

void cmdHumanpos(Engine& e) {
    std::array<int, 3>& c = e.defs.scene.centres;
    c[kLeft] = ReadNumberThenComma(e);
    c[kCentre] = ReadNumberThenComma(e);
    c[kRight] = e.lexer.ReadExpr();
}

void cmdUnderline(Engine& e) {
    e.defs.scene.baseLine = e.lexer.ReadExpr();
}

// noteraseman: allsphide leaves the standing pictures on the screen.
void cmdNoteraseman(Engine& e) {
    e.defs.scene.noteraseman = true;
}

// humanorder "letters", effect: the first letter's picture ends on top.
void cmdHumanorder(Engine& e) {
    e.play.scene.humanorder = e.lexer.ReadStringExpr();
    e.screen.AddWholeScreen();
    e.lexer.ExpectComma();
    ReadEffectAndShow(e);
}

void cmdWindowback(Engine& e) {
    e.defs.scene.windowback = true;
}

void cmdBgalia(Engine& e) {
    BgAlias& a = e.defs.scene.bgalia;
    a.x = ReadNumberThenComma(e);
    a.y = ReadNumberThenComma(e);
    a.w = ReadNumberThenComma(e);
    a.h = e.lexer.ReadExpr();
}

// A bar or number display number outside 0-99 is a script error.
size_t OverlayNumber(Engine& e, int32_t n, const char* what) {
    if (n < 0 || n > 99) ThrowScriptFault("エラー", Format("%s番号%dは0～99です。", what, n));
    return static_cast<size_t>(n);
}

// bar n, value, x, y, width, height, maximum, #rrggbb
void cmdBar(Engine& e) {
    BarDisplay& bar = e.play.scene.bars[OverlayNumber(e, ReadNumberThenComma(e), "bar")];
    BarDisplay b;
    b.value = ReadNumberThenComma(e);
    b.x = OnPlane(ReadNumberThenComma(e));
    b.y = OnPlane(ReadNumberThenComma(e));
    b.width = OnPlane(ReadNumberThenComma(e));
    b.height = OnPlane(ReadNumberThenComma(e));
    b.maximum = ReadNumberThenComma(e);
    b.colour = static_cast<uint32_t>(ReadColourArgument(e, "barの色指定は#rrggbbです。"));
    ScreenBuffers& scr = e.screen;
    if (bar.x != -1) scr.AddUpdateRect(bar.x, bar.y, bar.x + bar.width, bar.y + bar.height);
    bar = b;
    scr.AddUpdateRect(b.x, b.y, b.x + b.width, b.y + b.height);
}

void cmdBarclear(Engine& e) {
    e.play.scene.bars.fill(BarDisplay{});
}

// prnum n, value, x, y, character width, character height, #rrggbb
void cmdPrnum(Engine& e) {
    NumberDisplay& shown = e.play.scene.numbers[OverlayNumber(e, ReadNumberThenComma(e), "prnum")];
    NumberDisplay d;
    d.value = ReadNumberThenComma(e);
    d.x = OnPlane(ReadNumberThenComma(e));
    d.y = OnPlane(ReadNumberThenComma(e));
    d.charWidth = OnPlane(ReadNumberThenComma(e));
    d.charHeight = OnPlane(ReadNumberThenComma(e));
    d.colour = static_cast<uint32_t>(ReadColourArgument(e, "prnumの色指定は#rrggbbです。"));
    ScreenBuffers& scr = e.screen;
    if (shown.x != -1) {
        scr.AddUpdateRect(shown.x, shown.y, shown.x + 3 * shown.charWidth,
                          shown.y + shown.charHeight);
    }
    shown = d;
    scr.AddUpdateRect(d.x, d.y, d.x + 3 * d.charWidth, d.y + d.charHeight);
}

void cmdPrnumclear(Engine& e) {
    e.play.scene.numbers.fill(NumberDisplay{});
}

void cmdRepaint(Engine& e) {
    ComposeScreen(e, nullptr);
    RunEffect(e, 1, 0, "", nullptr);
}

// createdummy "file": a 640 x 480 white picture with its own name on it in black.
void cmdCreatedummy(Engine& e) {
    const std::string name = e.lexer.ReadStringExpr();
    Surface dummy;
    dummy.Create(640, 480);
    dummy.Fill(0xFFFFFF);
    GlyphFont font;
    font.file = e.platform.host.FontFile(Utf8ToSjis("ＭＳ ゴシック"));
    font.emWidth = 100;  // half-width characters 50 wide
    font.cellHeight = 100;
    font.bold = true;
    font.antialiased = false;
    if (e.glyphs.Select(font)) {
        e.glyphs.Render(name, [&dummy](int x, int y, uint8_t value) {
            y += 180;
            if (value == 0 || x < 0 || y < 0 || x >= dummy.width || y >= dummy.height) return;
            std::fill_n(dummy.Row(y) + x * 3, 3, uint8_t{0});
        });
    }
    if (!dummy.WriteBmp(PathForWriting(e.writes, name))) {
        ThrowScriptFault("エラー",
                         Format("ファイル%sを作成できません。", SjisToUtf8(name).c_str()));
    }
}

}  // namespace

void RegisterSceneCommands(CommandTable& t) {
    t.Add("bg", cmdBg);
    t.Add("ld", cmdLd);
    t.Add("cl", cmdCl);
    t.Add("tal", cmdTal);
    t.Add("humanz", cmdHumanz, kDefineOnly);
    t.Add("humanpos", cmdHumanpos, kDefineOnly);
    t.Add("underline", cmdUnderline, kDefineOnly);
    t.Add("noteraseman", cmdNoteraseman, kDefineOnly);
    t.Add("humanorder", cmdHumanorder);
    t.Add("windowback", cmdWindowback, kDefineOnly);
    t.Add("bgalia", cmdBgalia, kDefineOnly);
    t.Add("bar", cmdBar);
    t.Add("barclear", cmdBarclear);
    t.Add("prnum", cmdPrnum);
    t.Add("prnumclear", cmdPrnumclear);
    t.Add("repaint", cmdRepaint);
    t.Add("createdummy", cmdCreatedummy, kDefineOnly);
}

}  // namespace tolv
