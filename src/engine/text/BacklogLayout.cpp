/*
 * Turns the bytes of a backlog page into pixel positions in one forward walk and hands each
 * character and ruby text to the painter. Run picks a handler by the current byte, and the handler
 * moves the index on and updates the pen. A ruby block is measured in full at "(", gets its width
 * at "/" and is painted at ")", so these three steps share the saved sizes and start position. The
 * wrap flag ties an automatic wrap to the line feed that follows it.
 */
#include "engine/text/BacklogLayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "text/Kinsoku.h"
#include "text/RubyPart.h"

namespace tolv {
namespace {

// A position worked out in 64 bits, held inside what an int takes; a page
// walked far off the window stays far off it.
int Fit(int64_t v) {
    // A quarter of the int range leaves the painter room to add sizes to a position without
    // overflow.
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN / 4, INT_MAX / 4));
}

class PageWalk {
  public:
    PageWalk(std::string_view page, const BacklogGeometry& g, const Kinsoku& kinsoku,
             BacklogPainter& painter)
        : page_(page.substr(0, page.find('\0'))),
          g_(g),
          kinsoku_(kinsoku),
          painter_(painter),
          x_(g.start.x),
          y_(g.start.y) {}

    void Run() {
        while (i_ < page_.size()) {
            painter_.BeforeStep();
            const char c = page_[i_];
            // Characters are taken two bytes at a time, so a second byte that equals "\" is not
            // mistaken for a line feed.
            if (c == '\n' || c == '\\') {
                LineFeed();
            } else if (c == '(') {
                RubyStart();
            } else if (c == '/') {
                RubySlash();
            } else if (c == ')') {
                RubyEnd();
            } else if (rubyPart_ == RubyPart::Ruby) {
                // On an odd last byte this steps past the end, and the loop test then stops the
                // walk.
                i_ += 2;  // the ruby text itself is drawn at ")"
            } else if (i_ + 1 >= page_.size()) {
                return;  // a lone last byte
            } else {
                Character();
            }
        }
    }

  private:
    void LineFeed() {
        ++i_;
        // Without this, a line feed right after a full line would leave an empty line. It is a
        // flag and not a count, so one line feed clears it however many wraps came before.
        if (wrapped_) {
            wrapped_ = false;
            return;
        }
        NewLine();
    }

    void NewLine() {
        if (g_.vertical) {
            // Vertical text runs its lines from right to left, so a new line lowers x.
            x_ -= g_.pitchX;
            y_ = g_.originY;
        } else {
            x_ = g_.originX;
            y_ += g_.pitchY;
        }
    }

    void RubyStart() {
        const size_t slash = std::min(page_.find('/', i_ + 1), page_.size());
        // The bound is needed when no "/" was found: substr throws if its start lies past the end.
        const size_t rubyFrom = std::min(slash + 1, page_.size());
        const size_t close = std::min(page_.find(')', rubyFrom), page_.size());
        baseBytes_ = static_cast<int64_t>(slash - i_ - 1);
        rubyText_ = page_.substr(rubyFrom, close - rubyFrom);
        const int64_t rubyBytes = static_cast<int64_t>(rubyText_.size());
        const int64_t base = baseBytes_ / 2 * (g_.vertical ? g_.fontHeight : g_.fontWidth);
        const int64_t ruby = rubyBytes / 2 * (g_.vertical ? g_.rubyHeight : g_.rubyWidth);
        // Two base characters 20 wide take 40 and six ruby characters 10 wide take 60, so extra is
        // 20 and the base moves in by 10.
        extra_ = std::max<int64_t>(0, ruby - base);
        // Saved before Shift, so that the ruby begins at the block's edge and not at the moved
        // base.
        rubyX_ = x_;
        rubyY_ = y_;
        Shift();
        rubyPart_ = RubyPart::Base;
        ++i_;
    }

    void RubySlash() {
        const int64_t pitch = g_.vertical ? g_.pitchY : g_.pitchX;
        // Four base bytes at pitch 22 with an extra of 20 give 20 + 5 * 22 / 2 = 75.
        blockWidth_ = extra_ + (baseBytes_ + 1) * pitch / 2;
        rubyPart_ = RubyPart::Ruby;
        ++i_;
    }

    void RubyEnd() {
        if (!rubyText_.empty()) {
            painter_.Ruby(rubyText_, Fit(rubyX_), Fit(rubyY_), Fit(blockWidth_));
        }
        // The second half of the extra width, which must be added before extra_ is cleared below.
        // An odd extra of 21 moves the pen 10 twice.
        Shift();
        // What the ruby was is used up: a stray ")" after it draws nothing.
        rubyText_ = {};
        extra_ = baseBytes_ = blockWidth_ = 0;
        rubyPart_ = RubyPart::Closed;
        ++i_;
    }

    // Half the extra width of a ruby wider than its base, before and after it.
    void Shift() {
        if (g_.vertical) {
            y_ += extra_ / 2;
        } else {
            x_ += extra_ / 2;
        }
    }

    void Character() {
        const Rect& clip = g_.clip;
        // A character outside the clip area is not painted but still moves the pen, so later ones
        // keep their places.
        if (x_ + g_.pitchX >= clip.left && y_ + g_.pitchY >= clip.top && x_ <= clip.right &&
            y_ <= clip.bottom) {
            painter_.Character(page_.substr(i_, 2), Fit(x_), Fit(y_));
        }
        i_ += 2;
        if (g_.vertical) {
            y_ += g_.pitchY;
        } else {
            x_ += g_.pitchX;
        }
        // The count from kinsoku brings the wrap forward. With origin 0, 20 columns and pitch 24
        // the limit is 480: a count of 0 wraps when x reaches 480, a count of 2 already at 432.
        const int64_t m = kinsoku_.Count(TwoByteCharactersAhead(page_, i_));
        const bool wrap = g_.vertical
                              ? y_ + m * g_.pitchY >= g_.originY + int64_t{g_.lines} * g_.pitchY
                              : x_ + m * g_.pitchX >= g_.originX + int64_t{g_.columns} * g_.pitchX;
        if (wrap) {
            NewLine();
            wrapped_ = true;
        }
    }

    std::string_view page_;
    const BacklogGeometry& g_;
    const Kinsoku& kinsoku_;
    BacklogPainter& painter_;
    size_t i_ = 0;
    int64_t x_, y_;
    bool wrapped_ = false;
    RubyPart rubyPart_ = RubyPart::None;
    int64_t baseBytes_ = 0, extra_ = 0, blockWidth_ = 0;
    int64_t rubyX_ = 0, rubyY_ = 0;
    std::string_view rubyText_;
};

}  // namespace

void LayOutBacklogPage(std::string_view page, const BacklogGeometry& g, const Kinsoku& kinsoku,
                       BacklogPainter& painter) {
    PageWalk(page, g, kinsoku, painter).Run();
}

}  // namespace tolv
