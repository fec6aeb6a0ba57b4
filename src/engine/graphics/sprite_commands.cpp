// Sprites: loading, hiding, moving, cells, text sprites, and what the
// script can ask about them.
#include <algorithm>
#include <climits>

#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/ImageTag.h"
#include "engine/graphics/PictureCommandSteps.h"
#include "engine/script/Arguments.h"
#include "engine/script/CommandTable.h"
#include "engine/text/TextSprite.h"
#include "engine/ui/ExtendedString.h"

namespace tolv {
namespace {

SpriteSlot& Sprite(Engine& e, int n) {
    return e.play.scene.sprites[static_cast<size_t>(n)];
}

bool IsLayer(const std::string& name) {
    return !name.empty() && name[0] == '*';
}

// A sprite's rectangle, or the whole screen for a layer, whose plug-in may
// draw anywhere.
void MarkSprite(Engine& e, int n) {
    if (IsLayer(Sprite(e, n).name)) {
        e.screen.AddWholeScreen();
    } else {
        AddSpriteRect(e, n);
    }
}

// A sprite's own alpha setting: held to 0-255.
int HeldAlpha(int64_t alpha) {
    return static_cast<int>(std::clamp<int64_t>(alpha, 0, 255));
}

// lsp / lsph n, picture, x, y [, alpha]: a layer name ("*n") reads no position.
void LoadSprite(Engine& e, bool visible) {
    EraseForPictureCommand(e);
    const int n = ReadSpriteNumber(e);
    e.lexer.ExpectComma();
    const std::string tag = e.lexer.ReadStringExpr();
    SpriteSlot& s = Sprite(e, n);
    if (s.visible && !s.name.empty()) AddSpriteRect(e, n);
    if (!IsLayer(tag)) {
        e.lexer.ExpectComma();
        s.x = e.lexer.ReadExpr();
        e.lexer.ExpectComma();
        s.y = e.lexer.ReadExpr();
    }
    const bool alphaGiven = e.lexer.NextListItem();
    const int alpha = alphaGiven ? HeldAlpha(e.lexer.ReadExpr()) : -1;
    LoadPicture(e, tag, s.picture);
    s.name = tag;
    s.visible = visible;
    if (alphaGiven) s.picture.alpha = alpha;
    if (visible) MarkSprite(e, n);
}

void cmdLsp(Engine& e) {
    LoadSprite(e, true);
}
void cmdLsph(Engine& e) {
    LoadSprite(e, false);
}

// Forgets a sprite; its visible flag stays as it was.
void ClearSprite(Engine& e, int n) {
    SpriteSlot& s = Sprite(e, n);
    if (s.name.empty()) return;
    if (s.visible) MarkSprite(e, n);
    s.name.clear();
    s.picture.Reset();
}

// csp n: one sprite; csp -1: every sprite, each moved to (-1000, -1000).
void cmdCsp(Engine& e) {
    EraseForPictureCommand(e);
    const int32_t n = e.lexer.ReadExpr();
    if (n != -1) {
        ClearSprite(e, CheckSpriteNumber(e, n));
        return;
    }
    for (int i = 0; i < Scene::kSprites; ++i) {
        SpriteSlot& s = Sprite(e, i);
        if (s.name.empty()) continue;
        ClearSprite(e, i);
        s.x = s.y = -1000;
    }
}

void cmdVsp(Engine& e) {
    EraseForPictureCommand(e);
    const int n = ReadSpriteNumber(e);
    e.lexer.ExpectComma();
    const bool visible = e.lexer.ReadExpr() != 0;
    SpriteSlot& s = Sprite(e, n);
    if (s.name.empty() || s.visible == visible) return;
    s.visible = visible;
    MarkSprite(e, n);
}

// msp (relative) and amsp (absolute): n, x, y [, alpha].
void MoveSprite(Engine& e, bool relative) {
    EraseForPictureCommand(e);
    const int n = ReadSpriteNumber(e);
    e.lexer.ExpectComma();
    const int32_t x = e.lexer.ReadExpr();
    e.lexer.ExpectComma();
    const int32_t y = e.lexer.ReadExpr();
    const bool alphaGiven = e.lexer.NextListItem();
    const int32_t alpha = alphaGiven ? e.lexer.ReadExpr() : 0;
    SpriteSlot& s = Sprite(e, n);
    if (s.name.empty()) {
        ThrowScriptFault("エラー", Format("定義されていないスプライト%dを使おうとしました。", n));
    }
    if (s.visible) AddSpriteRect(e, n);
    // Held in the int range, however far a script moves it.
    auto held = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
    };
    s.x = relative ? held(int64_t{s.x} + x) : x;
    s.y = relative ? held(int64_t{s.y} + y) : y;
    if (alphaGiven) {
        const int from = s.picture.alpha < 0 ? 255 : s.picture.alpha;
        s.picture.alpha = HeldAlpha(relative ? int64_t{from} + alpha : alpha);
    }
    if (s.visible) AddSpriteRect(e, n);
}

void cmdMsp(Engine& e) {
    MoveSprite(e, true);
}
void cmdAmsp(Engine& e) {
    MoveSprite(e, false);
}

// cell n, c: shows cell c from now (a negative cell is drawn as cell 0).
void cmdCell(Engine& e) {
    const int n = ReadSpriteNumber(e);
    e.lexer.ExpectComma();
    const int32_t c = e.lexer.ReadExpr();
    SpriteSlot& s = Sprite(e, n);
    s.picture.currentCell = c;
    s.picture.animationClock = e.platform.host.Now();
    if (s.visible && !s.name.empty()) MarkSprite(e, n);
}

void cmdSpstr(Engine& e) {
    RunExtendedString(e, e.lexer.ReadStringExpr());
}

// strsp / strsph n, text, x, y, columns, lines, font width, font height,
// spacing, line spacing, bold, shadow [, #rrggbb ...]: a text page as a sprite.
void TextSprite(Engine& e, bool visible) {
    EraseForPictureCommand(e);
    const int n = ReadSpriteNumber(e);
    e.lexer.ExpectComma();
    const std::string text = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const int x = ReadNumberThenComma(e);
    const int y = ReadNumberThenComma(e);
    TextPageGeometry g;
    g.columns = ReadNumberThenComma(e);
    g.lines = ReadNumberThenComma(e);
    g.fontWidth = ReadNumberThenComma(e);
    g.fontHeight = ReadNumberThenComma(e);
    g.pitchX = g.fontWidth + ReadNumberThenComma(e);
    g.pitchY = g.fontHeight + ReadNumberThenComma(e);
    g.bold = ReadNumberThenComma(e) != 0;
    g.shadow = e.lexer.ReadExpr() != 0;
    std::vector<int> colours;
    while (e.lexer.NextListItem())
        colours.push_back(ReadColourArgument(e, "strspの色指定は#rrggbbです。"));
    SpriteSlot& s = Sprite(e, n);
    if (s.visible && !s.name.empty()) AddSpriteRect(e, n);
    s.x = x;
    s.y = y;
    s.picture.Reset();
    if (!RenderTextPage(e, text, g, colours, s.picture)) {
        ThrowScriptFault("エラー", "strspの文字の大きさか桁数・行数が範囲外です。");
    }
    s.name = "bklg";
    s.visible = visible;
    if (visible) AddSpriteRect(e, n);
}

void cmdStrsp(Engine& e) {
    TextSprite(e, true);
}
void cmdStrsph(Engine& e) {
    TextSprite(e, false);
}

// Loads a picture's own tag again from its file, past the same-name
// shortcut; its alpha stays.
void Reload(Engine& e, Surface& picture) {
    const std::string tag = picture.name;
    const int alpha = picture.alpha;
    picture.Reset();
    LoadPicture(e, tag, picture);
    picture.alpha = alpha;
}

// spreload n: sprite n again from its file; -1: the text window's picture.
void cmdSpreload(Engine& e) {
    const int32_t n = e.lexer.ReadExpr();
    if (n == -1) {
        TextWindow& w = e.play.textWindow;
        if (w.picture.name.empty()) return;
        Reload(e, w.picture);
        w.picture.mode = TransparencyMode::Copy;
        e.screen.AddUpdateRect(w.left, w.top, w.right, w.bottom);
        return;
    }
    SpriteSlot& s = Sprite(e, CheckSpriteNumber(e, n));
    // Layers and text sprites have no file to read.
    if (s.name.empty() || IsLayer(s.name) || s.name == "bklg") return;
    if (s.visible) AddSpriteRect(e, n);
    Reload(e, s.picture);
    if (s.visible) AddSpriteRect(e, n);
}

// getspsize n, %w, %h [, %cells]
void cmdGetspsize(Engine& e) {
    const int n = ReadSpriteNumber(e);
    e.lexer.ExpectComma();
    const int w = ReadNumericDestination(e, "getspsizeの第ニ引数は数字変数です。");
    e.lexer.ExpectComma();
    const int h = ReadNumericDestination(e, "getspsizeの第三引数は数字変数です。");
    const Surface& p = Sprite(e, n).picture;
    StoreNumeric(e, w, p.VisibleWidth());
    StoreNumeric(e, h, p.height);
    if (e.lexer.NextListItem()) {
        const int cells = ReadNumericDestination(e, "getspsizeの第四引数は数字変数です。");
        StoreNumeric(e, cells, p.cellCount);
    }
}

// getspmode %v, n
void cmdGetspmode(Engine& e) {
    const int v = ReadNumericDestination(e, "getspmodeの第一引数は数字変数です。");
    e.lexer.ExpectComma();
    StoreNumeric(e, v, Sprite(e, ReadSpriteNumber(e)).visible ? 1 : 0);
}

void cmdAllsphide(Engine& e) {
    e.play.scene.allHidden = true;
    e.screen.AddWholeScreen();
}

void cmdAllspresume(Engine& e) {
    e.play.scene.allHidden = false;
    e.screen.AddWholeScreen();
}

// A debugging aid: sprite 1's position, as title and message, ending the run.
void cmdTestfunc(Engine& e) {
    const SpriteSlot& s = Sprite(e, 1);
    const std::string text = Format("%d %d", s.x, s.y);
    ThrowScriptFault(text, text);
}

}  // namespace

void RegisterSpriteCommands(CommandTable& t) {
    t.Add("lsp", cmdLsp);
    t.Add("lsph", cmdLsph);
    t.Add("csp", cmdCsp);
    t.Add("vsp", cmdVsp);
    t.Add("msp", cmdMsp);
    t.Add("amsp", cmdAmsp);
    t.Add("cell", cmdCell);
    t.Add("spstr", cmdSpstr);
    t.Add("strsp", cmdStrsp);
    t.Add("strsph", cmdStrsph);
    t.Add("spreload", cmdSpreload);
    t.Add("getspsize", cmdGetspsize);
    t.Add("getspmode", cmdGetspmode);
    t.Add("allsphide", cmdAllsphide);
    t.Add("allspresume", cmdAllspresume);
    t.Add("testfunc", cmdTestfunc);
}

}  // namespace tolv
