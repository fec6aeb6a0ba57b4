/*
 * Runs the backlog as a loop of its own over the game screen: it composes the window without text,
 * draws one past page on it, adds the arrows and waits for input. Each page turn goes through
 * ChangePage and DrawPage, which draws the text before the arrows because the picture arrows save
 * what is under them. The hover state links pointer moves to clicks and has to be reset when an
 * arrow disappears. ViewerGeometry reads the text window afresh for each page, and BacklogLayout
 * does the placing.
 */
#include "engine/text/BacklogViewer.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/graphics/ImageTag.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/text/BacklogLayout.h"
#include "engine/text/ClickWait.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/Waits.h"
#include "graphics/DrawPicture.h"

namespace tolv {
namespace {

// The shortest time between two page turns while a key stays held, so eight a second at most.
constexpr uint32_t kKeyRepeatMs = 125;

void PlayVoice(Engine& e, const std::string& voice) {
    if (!voice.empty()) PlayInterfaceVoice(e, voice);
}

// Draws a page's characters and ruby in the backlog colour straight into
// DisplayBuffer, each shown as it is drawn.
class ViewerPainter : public BacklogPainter {
  public:
    // The geometry is held by reference and must outlive the painter; DrawBacklogText keeps both
    // on its stack.
    ViewerPainter(Engine& e, const BacklogGeometry& g)
        : e_(e), ink_{e.defs.backlogViewer.colour, g.clip}, g_(g) {}
    void BeforeStep() override {
        if (!e_.window.modeKanade) e_.platform.input.PostPointerMove();
    }
    void Character(std::string_view twoBytes, int x, int y) override {
        DrawGlyphOnDisplay(e_, twoBytes, x, y, ink_.colour);
    }
    void Ruby(std::string_view ruby, int x, int y, int blockWidth) override {
        DrawRuby(e_, ruby, x, y, blockWidth, g_.rubyWidth, g_.rubyHeight, e_.defs.display.rubyFace,
                 &ink_);
    }

  private:
    Engine& e_;
    BacklogInk ink_;
    const BacklogGeometry& g_;
};

}  // namespace

BacklogGeometry ViewerGeometry(const Engine& e) {
    const TextWindow& w = e.play.textWindow;
    const DisplayState& d = e.defs.display;
    BacklogGeometry g;
    g.originX = w.originX;
    g.originY = w.originY;
    g.columns = w.columns;
    g.lines = w.lines;
    g.fontWidth = w.fontWidth;
    g.fontHeight = w.fontHeight;
    g.pitchX = w.pitchX;
    g.pitchY = w.pitchY;
    // Ruby is laid out at half the font size unless rubyon says otherwise.
    g.rubyWidth = d.rubyOn && d.rubyWidth != -1 ? d.rubyWidth : w.fontWidth / 2;
    // Width and height fall back separately: with rubyon giving only a width, a font height of 24
    // still yields a ruby height of 12.
    g.rubyHeight = d.rubyOn && d.rubyHeight != -1 ? d.rubyHeight : w.fontHeight / 2;
    g.vertical = w.vertical;
    g.start = CellToPixel(w, 0, 0);
    // Right and bottom are inclusive, hence the -1: on a screen 800 wide, a window reaching to 820
    // is cut to 799.
    g.clip = Rect{std::max(w.left, 0), std::max(w.top, 0), std::min(w.right, e.screen.width - 1),
                  std::min(w.bottom, e.screen.height - 1)};
    return g;
}

namespace {

class Viewer {
  public:
    explicit Viewer(Engine& e)
        : e_(e), w_(e.play.textWindow), settings_(e.defs.backlogViewer), keepFont_(e.glyphs) {}
    // However the viewer ends, a close, a menu reset or the end of the run,
    // the window gets its text back and the arrow sprites leave.
    ~Viewer() {
        // Close may have done both steps already; doing them again only sets the same values.
        e_.backlogShowing = false;
        HideArrowSprites();
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    int Run() {
        e_.backlogShowing = true;
        // Checked before DrawPage, which dereferences the current page without a test of its own.
        if (!e_.play.backlog.Holds(1)) {
            PlayVoice(e_, e_.defs.systemMenu.style.unavailableVoice);
            return 0;
        }
        DrawPage();
        return InputLoop();
    }

  private:
    int PageCount() const { return static_cast<int>(e_.play.backlog.PageCount()); }
    // Pages count from 1 at the newest, so with three pages the older arrow shows on 1 and 2 but
    // not on 3.
    bool OlderShown() const { return page_ + 1 <= PageCount(); }
    bool NewerShown() const { return page_ > 1; }
    SpriteSlot& Sprite(int n) { return e_.play.scene.sprites[static_cast<size_t>(n)]; }
    void HideArrowSprites() {
        if (!settings_.arrowSprites) return;
        Sprite(settings_.olderSprite).visible = false;
        Sprite(settings_.newerSprite).visible = false;
    }

    // The window's background composed without its text, then the page.
    void DrawPage() {
        const BacklogGeometry g = ViewerGeometry(e_);
        if (first_) EraseTextWindow(e_);
        // Marks the window as part of the picture, so that ComposeScreen puts it in.
        w_.composed = true;
        ComposeScreen(e_, nullptr);
        const Rect area{g.clip.left, g.clip.top, g.clip.right + 2, g.clip.bottom + 2};
        if (first_) {
            // Opening the viewer uses the window's own effect; later pages replace the old one
            // with a fixed effect over the same area.
            RunWindowEffect(e_, area);
        } else {
            RunEffect(e_, 1, 0, "", &area);
        }
        first_ = false;
        // The text goes straight to the display, so it has to follow the effect that shows the
        // composed background. The arrows come last because they save the pixels under them, text
        // included.
        DrawBacklogText(e_, *e_.play.backlog.Page(page_));
        EnterArrows();
    }

    // The arrows of a new page: a hover over an arrow that is gone ends.
    void EnterArrows() {
        // A click turns to page_ + hover_, so a hover of 1 left over on the oldest page would ask
        // for a page that does not exist.
        if ((hover_ == 1 && !OlderShown()) || (hover_ == -1 && !NewerShown())) hover_ = 0;
        if (settings_.arrowSprites) {
            SetArrowSprite(settings_.olderSprite, OlderShown(), 1);
            SetArrowSprite(settings_.newerSprite, NewerShown(), -1);
            ShowUpdate();
            return;
        }
        // What lies under the two arrows' places is kept to draw them over.
        const Surface& olderOn = settings_.arrows[kOlderOn];
        // The picture of the lit older arrow sets the size of the saved area for both arrows and
        // all their states.
        arrowWidth_ = olderOn.VisibleWidth();
        arrowHeight_ = olderOn.height;
        // Released first, so that an empty picture does not leave the last page's pixels behind.
        for (Surface* under : {&underOlder_, &underNewer_})
            under->Release();
        if (arrowWidth_ > 0 && arrowHeight_ > 0) {
            underOlder_.Create(arrowWidth_, arrowHeight_);
            underNewer_.Create(arrowWidth_, arrowHeight_);
            underOlder_.Blit(0, 0, arrowWidth_, arrowHeight_, e_.screen.display, OlderX(),
                             OlderY());
            underNewer_.Blit(0, 0, arrowWidth_, arrowHeight_, e_.screen.display, OlderX(),
                             NewerY());
        }
        DrawArrowPictures();
    }

    int OlderX() const { return w_.right - arrowWidth_; }
    int OlderY() const { return w_.top; }
    int NewerY() const { return w_.bottom - arrowHeight_; }

    void DrawArrowPictures() {
        // The lit picture is chosen by hover_, so a change of hover only needs this redraw and not
        // a new page.
        DrawArrowPicture(underOlder_, OlderY(), OlderShown(),
                         settings_.arrows[hover_ == 1 ? kOlderOn : kOlderOff]);
        DrawArrowPicture(underNewer_, NewerY(), NewerShown(),
                         settings_.arrows[hover_ == -1 ? kNewerOn : kNewerOff]);
    }

    void DrawArrowPicture(const Surface& under, int y, bool shown, Surface& picture) {
        ScreenBuffers& s = e_.screen;
        const int x = OlderX();
        // The saved pixels go back first, which removes the former state of the arrow. For an
        // arrow that is not shown this is the whole job.
        s.display.Blit(x, y, arrowWidth_, arrowHeight_, under, 0, 0);
        if (shown) DrawPicture(picture, s.display, nullptr, x, y, s.width, s.height);
        ShowDisplayRect(e_, x, y, x + arrowWidth_ - 1, y + arrowHeight_ - 1);
    }

    // An arrow sprite: cell 1 while the pointer is on it, else cell 0;
    // its place is marked for the next update.
    void SetArrowSprite(int n, bool shown, int hoverValue) {
        SpriteSlot& s = Sprite(n);
        s.visible = shown;
        if (shown) s.picture.currentCell = hover_ == hoverValue ? 1 : 0;
        // A hidden sprite is marked as well, since its old place must be composed again to make it
        // vanish.
        AddSpriteRect(e_, n);
    }

    // The marked places composed (with the window) and shown at once.
    void ShowUpdate() {
        // The composed state is borrowed for this one update and put back at the end, so the
        // caller finds it unchanged.
        const bool composed = w_.composed;
        w_.composed = true;
        // A copy, so that composing and showing use the same rectangle even if the engine's own
        // one changes in between.
        const Rect r = e_.screen.updateRect;
        ComposeScreen(e_, &r);
        RunEffect(e_, 1, 0, "", &r);
        w_.composed = composed;
    }

    bool OnSprite(int n, int px, int py) {
        const SpriteSlot& s = Sprite(n);
        // Both edges count as inside: a sprite at x 600 with width 32 is hit from 600 to 632.
        return s.x <= px && px <= s.x + s.picture.VisibleWidth() && s.y <= py &&
               py <= s.y + s.picture.height;
    }

    void HoverTest() {
        const int px = e_.input.mouseX, py = e_.input.mouseY;
        const int before = hover_;
        // Starts from no hover, so leaving an arrow is noticed too. The newer arrow is tested last
        // and wins where the two overlap.
        hover_ = 0;
        if (settings_.arrowSprites) {
            if (OlderShown() && OnSprite(settings_.olderSprite, px, py)) hover_ = 1;
            if (NewerShown() && OnSprite(settings_.newerSprite, px, py)) hover_ = -1;
        } else {
            const Surface& olderOff = settings_.arrows[kOlderOff];
            const Surface& newerOff = settings_.arrows[kNewerOff];
            const int w1 = olderOff.VisibleWidth(), h1 = olderOff.height;
            const int w2 = newerOff.VisibleWidth(), h2 = newerOff.height;
            // Both edges are left out here: with the window's right at 620 and a picture 32 wide,
            // x from 589 to 619 hits.
            if (OlderShown() && w_.right - w1 < px && px < w_.right && w_.top < py &&
                py < w_.top + h1) {
                hover_ = 1;
            }
            if (NewerShown() && w_.right - w2 < px && px < w_.right && w_.bottom - h2 < py &&
                py < w_.bottom) {
                hover_ = -1;
            }
        }
        // Pointer moves that stay on or off the same arrow cost no redraw.
        if (hover_ == before) return;
        if (settings_.arrowSprites) {
            SetArrowSprite(settings_.olderSprite, OlderShown(), 1);
            ShowUpdate();
            SetArrowSprite(settings_.newerSprite, NewerShown(), -1);
            ShowUpdate();
        } else {
            DrawArrowPictures();
        }
    }

    void ChangePage(int page) {
        page_ = page;
        PlayVoice(e_, settings_.voice);
        DrawPage();
    }

    int Close() {
        underOlder_.Release();
        underNewer_.Release();
        e_.backlogShowing = false;
        EraseTextWindow(e_);
        w_.composed = true;
        // The sprites must be hidden before the screen is composed; leaving it to the destructor
        // would bake them into the picture.
        HideArrowSprites();
        ComposeScreen(e_, nullptr);
        const Rect all{0, 0, e_.screen.width - 1, e_.screen.height - 1};
        RunWindowEffect(e_, all);
        return 1;
    }

    // On the oldest page this gives the same page, so a further step back replays the voice and
    // redraws it.
    int Older() const { return OlderShown() ? page_ + 1 : page_; }

    int InputLoop() {
        InputState& in = e_.input;
        Wait wait(e_, WaitAccepts::Player);
        // The next moment a held key may turn a page; open while no key is held.
        bool gated = false;
        uint32_t gate = 0;
        for (;;) {
            // A menu reset leaves without Close, so the text window is not recomposed here; the
            // destructor still clears the flag and the sprites.
            if (e_.requests.menuReset) return 0;
            if (!wait.Turn(5)) continue;
            // Done before the clicks are looked at, so that a click acts on the arrow now under
            // the pointer.
            if (in.lastMessage == kMsgMouseMove) HoverTest();
            if (in.lastMessage == kMsgWheel) {
                if (in.lastValue > 0) {
                    // The wheel ignores the key gate: each wheel message turns a page.
                    ChangePage(Older());
                } else if (page_ == 1) {
                    return Close();
                } else {
                    ChangePage(page_ - 1);
                }
                continue;
            }
            const bool down = KeyDown(e_, "PageDown") || KeyDown(e_, "Down");
            const bool up = KeyDown(e_, "PageUp") || KeyDown(e_, "Up");
            const uint32_t now = e_.platform.host.Now();
            // The signed difference keeps working when the 32-bit clock wraps. A gate set at
            // 0xFFFFFFF0 falls on 0x6D; at 0x10 the difference is -93, so the gate is still shut.
            const bool open = !gated || static_cast<int32_t>(now - gate) >= 0;
            // Letting go of the keys opens the gate, so a fresh press turns the page without
            // waiting for the repeat time.
            if (!down && !up) gated = false;
            if ((down || up) && open) {
                gated = true;
                // Set before the page is drawn, so drawing time counts towards the 125 ms.
                gate = now + kKeyRepeatMs;
            }
            // With keys for both directions held, the one towards newer pages wins.
            if (down && open) {
                if (page_ == 1) return Close();
                ChangePage(page_ - 1);
            } else if (up && open) {
                ChangePage(Older());
            } else if (in.leftClicked) {
                in.leftClicked = false;
                if (hover_ == 0) return Close();
                // hover_ doubles as the step: 1 goes to the older page, -1 to the newer one.
                ChangePage(page_ + hover_);
            } else if (in.rightClicked || KeyDown(e_, "Escape")) {
                // Escape must be up before the viewer returns, because ClickWait tests the same
                // key and would take this press for its own right-click action. The click flag is
                // cleared afterwards, which also drops a right click made meanwhile.
                while (KeyDown(e_, "Escape"))
                    wait.Turn(5);
                in.rightClicked = false;
                return Close();
            }
        }
    }

    Engine& e_;
    TextWindow& w_;
    BacklogViewerSettings& settings_;
    KeepCurrentFont keepFont_;
    int page_ = 1;   // 1 the newest
    int hover_ = 0;  // 1 on the older arrow, -1 on the newer one
    bool first_ = true;
    int arrowWidth_ = 0, arrowHeight_ = 0;
    Surface underOlder_, underNewer_;  // what lies under the arrows
};

}  // namespace

int BacklogViewer(Engine& e) {
    return Viewer(e).Run();
}

void DrawBacklogText(Engine& e, std::string_view page) {
    const BacklogGeometry g = ViewerGeometry(e);
    // The font is made before the painter draws, as the glyphs are drawn with the engine's current
    // one.
    MakeLineFont(e);
    ViewerPainter painter(e, g);
    LayOutBacklogPage(page, g, e.defs.kinsoku, painter);
}

void LoadDefaultArrows(Engine& e) {
    std::array<Surface, 4>& arrows = e.defs.backlogViewer.arrows;
    // Only the first picture is tested: once it is loaded, the other three are left alone even if
    // they are empty.
    if (!arrows[kOlderOn].Empty()) return;
    // The order must match ArrowPicture, since the same index picks the name and the slot.
    static constexpr const char* kNames[4] = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp",
                                              "doffcur.bmp"};
    // A missing picture is left empty whatever the loading settings say
    // (jpegmode would look for a ".jpg" and stop the game without it); one
    // that is there but cannot be read is the load error as for any picture.
    for (size_t i = 0; i < arrows.size(); ++i) {
        Surface probe;
        const PictureLoad found = LoadPictureFile(e, kNames[i], probe);
        if (found != PictureLoad::Loaded && found != PictureLoad::Undecodable) continue;
        LoadTaggedPicture(e, kNames[i], arrows[i]);
    }
}

}  // namespace tolv
