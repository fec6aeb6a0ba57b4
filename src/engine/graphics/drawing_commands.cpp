// The colour filters, direct drawing into the display picture, and the
// picture tools that write BMP files for authors.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/graphics/ImageTag.h"
#include "engine/graphics/PictureCommandSteps.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/script/Arguments.h"
#include "engine/script/CommandTable.h"
#include "engine/text/TextDrawing.h"
#include "files/GameFiles.h"
#include "graphics/DirectDrawing.h"
#include "graphics/DrawRotated.h"
#include "graphics/GifDecoder.h"
#include "graphics/ImageDecoders.h"
#include "graphics/PictureTools.h"

namespace tolv {
namespace {

int32_t Next(Engine& e) {
    e.lexer.ExpectComma();
    return e.lexer.ReadExpr();
}

Surface& SpritePicture(Engine& e, int n) {
    return e.play.scene.sprites[static_cast<size_t>(n)].picture;
}

// monocro #rrggbb | off
void cmdMonocro(Engine& e) {
    static constexpr char kMessage[] =
        "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。";
    Script& s = e.defs.script;
    e.lexer.SkipBlanks();
    std::string text;
    if (s.Cur() == '#') {
        text = "#";
        ++s.pos;
        while (text.size() < 7 && std::isxdigit(s.Cur())) {
            text += static_cast<char>(s.Cur());
            ++s.pos;
        }
    } else if (s.Cur() == '"' || s.Cur() == '$') {
        text = e.lexer.ReadStringExpr();
    } else {
        text = e.lexer.ReadWord();
    }
    Scene& scene = e.play.scene;
    const bool colour =
        text.size() == 7 && text[0] == '#' && std::all_of(text.begin() + 1, text.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        });
    if (colour) {
        scene.monocro = true;
        scene.monocroColour = e.lexer.ParseColour(text.c_str() + 1);
    } else if (text == "off" || text == "OFF") {
        scene.monocro = false;
    } else {
        ThrowScriptFault("構文エラー", kMessage);
    }
    e.screen.AddWholeScreen();
}

// nega n: 1 inverts before the monocro tint, 2 after it, anything else not at all.
void cmdNega(Engine& e) {
    e.play.scene.nega = e.lexer.ReadExpr();
    e.screen.AddWholeScreen();
}

// sp_rgb_gradation n, r1, g1, b1, r2, g2, b2, kr, kg, kb, m; n = -1 is the
// text window's picture.
void cmdSpRgbGradation(Engine& e) {
    const int32_t n = e.lexer.ReadExpr();
    int32_t v[10];
    for (int32_t& value : v)
        value = Next(e);
    auto rgb = [&](int i) {
        return static_cast<uint32_t>(v[i] & 0xFF) << 16 |
               static_cast<uint32_t>(v[i + 1] & 0xFF) << 8 | static_cast<uint32_t>(v[i + 2] & 0xFF);
    };
    if (n == -1) {
        TextWindow& w = e.play.textWindow;
        if (w.picture.Empty()) return;
        Gradation(w.picture, rgb(0), rgb(3), rgb(6), v[9]);
        e.screen.AddUpdateRect(w.left, w.top, w.right, w.bottom);
        return;
    }
    const int sprite = CheckSpriteNumber(e, n);
    Gradation(SpritePicture(e, sprite), rgb(0), rgb(3), rgb(6), v[9]);
    AddSpriteRect(e, sprite);
}

// ofscpy, ofscopy: what the window shows into the display picture.
void cmdOfscpy(Engine& e) {
    e.screen.display.Blit(0, 0, e.screen.width, e.screen.height, e.screen.window, 0, 0);
}

void cmdDrawclear(Engine& e) {
    FillDisplay(e.screen.display, e.screen.width, e.screen.height, 0, 0, 0);
}

// drawfill r, g, b
void cmdDrawfill(Engine& e) {
    const int32_t r = e.lexer.ReadExpr();
    const int32_t g = Next(e);
    const int32_t b = Next(e);
    FillDisplay(e.screen.display, e.screen.width, e.screen.height, r, g, b);
}

// drawbg: as much of the background as there is (less under bgalia).
void cmdDrawbg(Engine& e) {
    e.screen.display.Blit(0, 0, e.screen.width, e.screen.height, e.screen.background, 0, 0);
}

// drawbg2 x, y, sx, sy, angle
void cmdDrawbg2(Engine& e) {
    const int32_t x = e.lexer.ReadExpr();
    const int32_t y = Next(e), sx = Next(e), sy = Next(e), angle = Next(e);
    DrawBackgroundRotated(e.screen.background, e.screen.display, x, y, sx, sy, angle);
}

// bgcopy, bgcpy: what the window shows becomes the display and the background.
void cmdBgcopy(Engine& e) {
    ScreenBuffers& s = e.screen;
    s.display.Blit(0, 0, s.width, s.height, s.window, 0, 0);
    if (s.background.width != s.width || s.background.height != s.height ||
        s.background.bitsPerPixel != 24) {
        s.background.Create(s.width, s.height);
    }
    s.background.Blit(0, 0, s.width, s.height, s.display, 0, 0);
    s.background.name.clear();
    e.play.scene.backgroundName = "*bgcpy";
}

// drawsp n, cell, alpha, x, y: cell and alpha stay with the sprite.
void cmdDrawsp(Engine& e) {
    const int n = ReadSpriteNumber(e);
    const int32_t cell = Next(e), alpha = Next(e), x = Next(e), y = Next(e);
    DrawSpriteDirect(SpritePicture(e, n), e.screen.display, cell, alpha, x, y, e.screen.width,
                     e.screen.height);
}

// drawsp2 n, cell, alpha, x, y, sx, sy, angle: the alpha for this draw only.
void cmdDrawsp2(Engine& e) {
    const int n = ReadSpriteNumber(e);
    const int32_t cell = Next(e), alpha = Next(e), x = Next(e), y = Next(e);
    const int32_t sx = Next(e), sy = Next(e), angle = Next(e);
    DrawSpriteRotated(SpritePicture(e, n), e.screen.display, cell, alpha, false, x, y, sx, sy,
                      angle);
}

// drawsp3 n, cell, alpha, x, y, a, b, c, d: the sprite stays in alpha mode.
void cmdDrawsp3(Engine& e) {
    const int n = ReadSpriteNumber(e);
    const int32_t cell = Next(e), alpha = Next(e), x = Next(e), y = Next(e);
    const int32_t a = Next(e), b = Next(e), c = Next(e), d = Next(e);
    Surface& s = SpritePicture(e, n);
    const int before = s.alpha;
    HoldCellAndAlpha(s, cell, alpha);
    s.mode = TransparencyMode::Alpha;
    DrawAffine(s, e.screen.display, x, y, a, b, c, d);
    s.alpha = before;
}

// drawtext: the text window as the compositor draws it, into the display.
void cmdDrawtext(Engine& e) {
    ScreenBuffers& s = e.screen;
    const bool shown = e.play.textWindow.shown;
    std::swap(s.composition, s.display);
    ComposeTextWindow(e, nullptr);
    std::swap(s.composition, s.display);
    e.play.textWindow.shown = shown;
}

void cmdDraw(Engine& e) {
    RepaintWindow(e);
}

// blt x, y, w, h, sx, sy [, sw, sh]: part of the button picture stretched
// onto the window (nearest pixel); the display picture is not changed.
void cmdBlt(Engine& e) {
    const int32_t x = e.lexer.ReadExpr();
    const int32_t y = Next(e), w = Next(e), h = Next(e), sx = Next(e), sy = Next(e);
    int32_t sw = w, sh = h;
    if (e.lexer.NextListItem()) {
        sw = e.lexer.ReadExpr();
        sh = Next(e);
    }
    auto edge = [](int32_t from, int32_t length) {
        return static_cast<int>(
            std::clamp<int64_t>(int64_t{from} + length - 1, INT32_MIN, INT32_MAX));
    };
    StretchNearest(e.defs.buttons.picture, Rect{sx, sy, edge(sx, sw), edge(sy, sh)},
                   e.screen.window, Rect{x, y, edge(x, w), edge(y, h)});
    e.platform.window.Present(e.screen.window);
}

// ---- The picture tools: plain BMP files in the game folder. ----

void ToolLog(const char* command, const std::string& sjisName, const std::string& why) {
    std::fprintf(stderr, "tolvarine: %s: %s %s\n", command, SjisToUtf8(sjisName).c_str(),
                 why.c_str());
}

// A plain BMP input; a missing or unreadable one is logged and gives none.
std::optional<Surface> ReadToolInput(Engine& e, const char* command, const std::string& name) {
    Surface s;
    auto path = FindGameFile(e.writes.path, name);
    if (!path) path = FindGameFile(e.gameFolder, name);
    if (!path || s.LoadBmp(*path) != BmpError::None) {
        ToolLog(command, name, path ? "cannot be read as a BMP file" : "is missing");
        return std::nullopt;
    }
    return s;
}

// Writes a tool's result whole or not at all (the old file stays on a
// failure). A name that leaves the game folder is the script's error.
void WriteToolOutput(Engine& e, const char* command, const std::string& name, const Surface& s) {
    if (!StaysInGameFolder(name)) {
        ThrowScriptFault(
            "エラー", Format("%sはゲームのフォルダの外を指しています。", SjisToUtf8(name).c_str()));
    }
    if (s.Empty()) {
        ToolLog(command, name, "not written: the result is empty");
        return;
    }
    const std::filesystem::path path = PathForWriting(e.writes, name);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!ReplaceFile(path, s.BmpBytes())) ToolLog(command, name, "cannot be written");
}

// bmpcut picture, nx, ny: the picture cut into nx x ny tiles "_<picture><i><j>.bmp".
void cmdBmpcut(Engine& e) {
    const std::string picture = e.lexer.ReadStringExpr();
    const int32_t nx = Next(e), ny = Next(e);
    Surface s;
    LoadPicture(e, picture, s);
    if (s.Empty() || nx <= 0 || ny <= 0) return;
    const int tw = s.VisibleWidth() / nx, th = s.height / ny;
    if (tw <= 0 || th <= 0) return;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const std::string name = "_" + picture + std::to_string(i) + std::to_string(j) + ".bmp";
            WriteToolOutput(e, "bmpcut", name, CutArea(s, i * tw, j * th, tw, th));
        }
    }
}

// chainbmp file: the picture added to the right of "out.bmp".
void cmdChainbmp(Engine& e) {
    const std::string file = e.lexer.ReadStringExpr();
    const auto picture = ReadToolInput(e, "chainbmp", file);
    if (!picture) return;
    if (!GameFileExists(e.writes.path, "out.bmp") && !GameFileExists(e.gameFolder, "out.bmp")) {
        WriteToolOutput(e, "chainbmp", "out.bmp", *picture);
        return;
    }
    const auto out = ReadToolInput(e, "chainbmp", "out.bmp");
    if (!out) return;
    WriteToolOutput(e, "chainbmp", "out.bmp", ChainSideBySide(*out, *picture));
}

// font2bmp face, w, h: 57 characters in cells of w x h, white on black,
// into "testfont.bmp".
void cmdFont2bmp(Engine& e) {
    static constexpr char kCharacters[] =
        " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":";
    const std::string face = e.lexer.ReadStringExpr();
    const int32_t w = Next(e), h = Next(e);
    if (w <= 0 || h <= 0 || !PictureAreaAllowed(int64_t{w} * 57, h) ||
        int64_t{w} * 57 > kMaxPictureSide || h > kMaxPictureSide) {
        ToolLog("font2bmp", face, "has no cells to draw");
        return;
    }
    GlyphFont font;
    font.file = e.platform.host.FontFile(face);
    font.emWidth = w;
    font.cellHeight = h;
    if (!e.glyphs.Select(font)) {
        ToolLog("font2bmp", face, "has no font file");
        return;
    }
    Surface strip;
    strip.Create(w * 57, h);
    for (int i = 0; i < 57; ++i) {
        e.glyphs.Render(std::string(1, kCharacters[i]), [&](int x, int y, uint8_t value) {
            if (x < 0 || x >= w || y < 0 || y >= h) return;
            uint8_t* p = strip.Row(y) + static_cast<size_t>(i * w + x) * 3;
            std::fill_n(p, 3, std::max(p[0], value));
        });
    }
    WriteToolOutput(e, "font2bmp", "testfont.bmp", strip);
}

// bw2a name: name_b.bmp and name_w.bmp; bw2a2 name: name_b.bmp over white;
// bw2a3 name: b/name and w/name, untrimmed. Into the folder "out".
void BlackWhite(Engine& e, const char* command, int kind) {
    const std::string name = e.lexer.ReadStringExpr();
    const std::string blackName = kind == 3 ? "b\\" + name : name + "_b.bmp";
    const std::string whiteName = kind == 3 ? "w\\" + name : name + "_w.bmp";
    // Only 24-bit pictures are read; say which one is not.
    auto full = [&](const Surface& s, const std::string& file) {
        if (s.bitsPerPixel == 24) return true;
        ToolLog(command, name,
                "not written: " + SjisToUtf8(file) + " is a " + std::to_string(s.bitsPerPixel) +
                    "-bit picture, not a 24-bit one");
        return false;
    };
    const auto black = ReadToolInput(e, command, blackName);
    if (!black || !full(*black, blackName)) return;
    std::optional<Surface> white;
    if (kind == 2) {
        white.emplace();
        white->Create(black->width, black->height);
        white->Fill(0xFFFFFF);
    } else {
        white = ReadToolInput(e, command, whiteName);
        if (!white || !full(*white, whiteName)) return;
    }
    const auto alpha = BlackWhiteToAlpha(*black, *white, kind != 3);
    if (!alpha) {
        ToolLog(command, name, "not written: the two pictures differ in size");
        return;
    }
    WriteToolOutput(e, command, "out\\" + (kind == 3 ? name : name + ".bmp"), *alpha);
}
void cmdBw2a(Engine& e) {
    BlackWhite(e, "bw2a", 1);
}
void cmdBw2a2(Engine& e) {
    BlackWhite(e, "bw2a2", 2);
}
void cmdBw2a3(Engine& e) {
    BlackWhite(e, "bw2a3", 3);
}

// convgif file: a GIF (or JPEG, BMP, PNG) from the game folder to the
// top-left corner of the background; UpdateRect stays as it is.
void cmdConvgif(Engine& e) {
    const std::string file = e.lexer.ReadStringExpr();
    const auto path = FindGameFile(e.gameFolder, file);
    const auto bytes = path ? ReadWholeFile(*path) : std::nullopt;
    Surface s;
    bool alpha = false;
    const std::string extension = PictureExtension(file);
    const bool decoded =
        bytes && (extension == "gif" ? DecodeGif(*bytes, s, e.screen.width, e.screen.height)
                  : extension == "jpg" || extension == "jpeg" ? DecodeJpeg(*bytes, s)
                  : extension == "png"                        ? DecodePng(*bytes, s, 1, alpha)
                                       : s.LoadBmpBytes(*bytes) == BmpError::None);
    if (!decoded) {
        ToolLog("convgif", file, path ? "cannot be decoded" : "is missing");
        return;
    }
    e.screen.background.Blit(0, 0, s.VisibleWidth(), s.height, s, 0, 0);
}

// panoramatest: the composed screen warped column by column onto the window;
// the display picture is not changed.
void cmdPanoramatest(Engine& e) {
    ComposeScreen(e, nullptr);
    PanoramaWarp(e.screen.composition);
    e.screen.window.Blit(0, 0, e.screen.width, e.screen.height, e.screen.composition, 0, 0);
    e.platform.window.Present(e.screen.window);
}

// grptest name: the picture's top-left corner on the window, and "out.txt"
// counting the differences between neighbouring pixels' bytes.
void cmdGrptest(Engine& e) {
    const std::string name = e.lexer.ReadStringExpr();
    Surface s;
    LoadPicture(e, name, s);
    if (s.Empty()) return;
    e.screen.window.Blit(0, 0, std::min(640, s.VisibleWidth()), std::min(480, s.height), s, 0, 0);
    e.platform.window.Present(e.screen.window);
    const std::string header = "\"" + name + "\" " + Utf8ToSjis("解析結果");
    if (!ReplaceFile(PathForWriting(e.writes, "out.txt"), DifferenceStatistics(s, header)))
        ToolLog("grptest", "out.txt", "cannot be written");
}

}  // namespace

void RegisterDrawingCommands(CommandTable& t) {
    t.Add("monocro", cmdMonocro);
    t.Add("nega", cmdNega);
    t.Add("sp_rgb_gradation", cmdSpRgbGradation);
    t.Add("ofscpy", cmdOfscpy);
    t.Add("ofscopy", cmdOfscpy);
    t.Add("drawclear", cmdDrawclear);
    t.Add("drawfill", cmdDrawfill);
    t.Add("drawbg", cmdDrawbg);
    t.Add("drawbg2", cmdDrawbg2);
    t.Add("bgcopy", cmdBgcopy);
    t.Add("bgcpy", cmdBgcopy);
    t.Add("drawsp", cmdDrawsp);
    t.Add("drawsp2", cmdDrawsp2);
    t.Add("drawsp3", cmdDrawsp3);
    t.Add("drawtext", cmdDrawtext);
    t.Add("draw", cmdDraw);
    t.Add("blt", cmdBlt);
    t.Add("bmpcut", cmdBmpcut);
    t.Add("chainbmp", cmdChainbmp);
    t.Add("font2bmp", cmdFont2bmp);
    t.Add("bw2a", cmdBw2a);
    t.Add("bw2a2", cmdBw2a2);
    t.Add("bw2a3", cmdBw2a3);
    t.Add("convgif", cmdConvgif);
    t.Add("panoramatest", cmdPanoramatest);
    t.Add("grptest", cmdGrptest);
}

}  // namespace tolv
