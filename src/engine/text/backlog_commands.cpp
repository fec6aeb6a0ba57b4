// The backlog commands: recording and emptying it, the page limit, the
// viewer's colour, voice and arrows, and the logsp family of text sprites
// in the text window's font.
#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/ImageTag.h"
#include "engine/graphics/PictureCommandSteps.h"
#include "engine/script/Arguments.h"
#include "engine/text/BacklogViewer.h"
#include "engine/text/TextSprite.h"

namespace tolv {
namespace {

void cmdLookbackon(Engine& e) {
    e.play.backlog.recording = true;
}
void cmdLookbackoff(Engine& e) {
    e.play.backlog.recording = false;
}
void cmdLookbackflush(Engine& e) {
    e.play.backlog.Clear();
}

// maxkaisoupage n: the most pages kept.
void cmdMaxkaisoupage(Engine& e) {
    e.defs.backlogViewer.pageLimit = e.lexer.ReadExpr();
}

// lookbackcolor #rrggbb
void cmdLookbackcolor(Engine& e) {
    e.defs.backlogViewer.colour =
        ReadColourArgument(e, "lookbackcolorのパラメータは#rrggbbの色指定です。");
}

// lookbackvoice file
void cmdLookbackvoice(Engine& e) {
    e.defs.backlogViewer.voice = e.lexer.ReadStringExpr();
}

// lookbackbutton older-on, older-off, newer-on, newer-off
void cmdLookbackbutton(Engine& e) {
    for (size_t i = 0; i < e.defs.backlogViewer.arrows.size(); ++i) {
        if (i > 0) e.lexer.ExpectComma();
        const std::string tag = e.lexer.ReadStringExpr();
        LoadPicture(e, tag, e.defs.backlogViewer.arrows[i]);
    }
}

// lookbacksp older, newer: the arrows are these two sprites.
void cmdLookbacksp(Engine& e) {
    BacklogViewerSettings& v = e.defs.backlogViewer;
    v.olderSprite = ReadSpriteNumber(e);
    e.lexer.ExpectComma();
    v.newerSprite = ReadSpriteNumber(e);
    v.arrowSprites = true;
}

// logsp n, text, x, y [, #rrggbb ...] and its three kin: a text sprite laid
// out as a page of the text window, in its face, size and spacing (logsp2
// and logsph2 give their own size and spacing).
void LogSprite(Engine& e, const char* name, bool visible, bool ownSize) {
    const int n = ReadSpriteNumber(e);
    e.lexer.ExpectComma();
    const std::string text = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    const int x = ReadNumberThenComma(e);
    const TextWindow& w = e.play.textWindow;
    TextPageGeometry g{w.columns, w.lines,  w.fontWidth, w.fontHeight,
                       w.pitchX,  w.pitchY, w.bold,      w.shadow};
    int y = 0;
    if (ownSize) {
        y = ReadNumberThenComma(e);
        g.fontWidth = ReadNumberThenComma(e);
        g.fontHeight = ReadNumberThenComma(e);
        g.pitchX = g.fontWidth + ReadNumberThenComma(e);
        g.pitchY = g.fontHeight + e.lexer.ReadExpr();
    } else {
        y = e.lexer.ReadExpr();
    }
    std::vector<int> colours;
    while (e.lexer.NextListItem())
        colours.push_back(ReadColourArgument(e, Format("%sの色指定は#rrggbbです。", name).c_str()));
    SpriteSlot& s = e.play.scene.sprites[static_cast<size_t>(n)];
    if (!s.name.empty() && s.visible) {
        if (s.name[0] == '*') {
            e.screen.AddWholeScreen();
        } else {
            AddSpriteRect(e, n);
        }
    }
    s.x = x;
    s.y = y;
    s.picture.Reset();
    if (!RenderTextPage(e, text, g, colours, s.picture)) {
        ThrowScriptFault("エラー", Format("%sの文字の大きさか桁数・行数が範囲外です。", name));
    }
    s.name = "bklg";
    s.visible = visible;
    if (visible) AddSpriteRect(e, n);
}

void cmdLogsp(Engine& e) {
    LogSprite(e, "logsp", true, false);
}
void cmdLogsph(Engine& e) {
    LogSprite(e, "logsph", false, false);
}
void cmdLogsp2(Engine& e) {
    LogSprite(e, "logsp2", true, true);
}
void cmdLogsph2(Engine& e) {
    LogSprite(e, "logsph2", false, true);
}

}  // namespace

void RegisterBacklogCommands(CommandTable& t) {
    t.Add("lookbackon", cmdLookbackon);
    t.Add("lookbackoff", cmdLookbackoff);
    t.Add("lookbackflush", cmdLookbackflush);
    t.Add("maxkaisoupage", cmdMaxkaisoupage, kDefineOnly);
    t.Add("lookbackcolor", cmdLookbackcolor, kDefineOnly);
    t.Add("lookbackvoice", cmdLookbackvoice, kDefineOnly);
    t.Add("lookbackbutton", cmdLookbackbutton, kDefineOnly);
    t.Add("lookbacksp", cmdLookbacksp, kDefineOnly);
    t.Add("logsp", cmdLogsp);
    t.Add("logsph", cmdLogsph);
    t.Add("logsp2", cmdLogsp2);
    t.Add("logsph2", cmdLogsph2);
}

}  // namespace tolv
