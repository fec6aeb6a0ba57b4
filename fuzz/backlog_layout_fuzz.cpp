// Any bytes as a backlog page, laid out in a small text window (the first
// bytes choose its size, writing direction, kinsoku and ruby) and drawn as
// the viewer draws it: every character handed out lies inside the page and
// touches the clip area, every ruby text lies inside the page, and drawing
// stays inside the screen's buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/text/BacklogLayout.h"
#include "engine/text/BacklogViewer.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace tolv;
namespace fs = std::filesystem;

namespace {

class CheckingPainter : public BacklogPainter {
  public:
    CheckingPainter(std::string_view page, const Rect& clip, int pitchX, int pitchY)
        : page_(page), clip_(clip), pitchX_(pitchX), pitchY_(pitchY) {}
    void Character(std::string_view c, int x, int y) override {
        Inside(c);
        if (c.size() != 2) std::abort();
        if (int64_t{x} + pitchX_ < clip_.left || int64_t{y} + pitchY_ < clip_.top ||
            x > clip_.right || y > clip_.bottom) {
            std::abort();
        }
    }
    void Ruby(std::string_view ruby, int, int, int) override { Inside(ruby); }

  private:
    void Inside(std::string_view part) const {
        if (part.data() < page_.data() || part.data() + part.size() > page_.data() + page_.size())
            std::abort();
    }
    std::string_view page_;
    Rect clip_;
    int pitchX_, pitchY_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path folder = fs::temp_directory_path();
    static Engine* engine = [&] {
        static HeadlessPlatform shared;
        shared.SetNoAudioDevice();
        auto* e = new Engine(shared, folder, folder);
        e->screen.width = 160;
        e->screen.height = 120;
        e->screen.CreateSurfaces();
        e->screen.CreateTextLayer();
        e->play.textWindow.FitScreen(160, 120);
        e->play.textWindow.currentFace = e->settings.fontFace;
        return e;
    }();
    if (size < 4) return 0;
    Engine& e = *engine;
    TextWindow& w = e.play.textWindow;
    // A window of up to 8 x 8 cells of 8 to 15 pixels, partly off the screen
    // when the last bits say so.
    w.columns = data[0] & 7;
    w.lines = data[0] >> 3 & 7;
    w.vertical = (data[0] & 0x40) != 0;
    w.ruby = (data[0] & 0x80) != 0;
    w.fontWidth = 8 + (data[1] & 7);
    w.fontHeight = 8 + (data[1] >> 3 & 7);
    w.pitchX = w.fontWidth + (data[2] & 7) - 2;
    w.pitchY = w.fontHeight + (data[2] >> 3 & 7) - 2;
    w.originX = (data[3] & 15) - 4;
    w.originY = (data[3] >> 4) - 4;
    w.left = (data[2] & 0x40) ? -20 : 0;
    w.top = 0;
    w.right = (data[2] & 0x80) ? 200 : 100;
    w.bottom = 90;
    w.shadow = (data[1] & 0x40) != 0;
    w.shadowDistanceOn = (data[1] & 0x80) != 0;
    w.shadowDx = w.shadowDy = 3;
    e.defs.kinsoku.on = (data[3] & 1) != 0;
    e.defs.display.rubyOn = (data[3] & 2) != 0;
    const std::string page(reinterpret_cast<const char*>(data + 4), size - 4);
    const BacklogGeometry g = ViewerGeometry(e);
    CheckingPainter checking(page, g.clip, g.pitchX, g.pitchY);
    LayOutBacklogPage(page, g, e.defs.kinsoku, checking);
    DrawBacklogText(e, page);
    return 0;
}
