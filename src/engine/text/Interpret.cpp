// The display-statement interpreter: walks a statement byte by byte,
// drawing two-byte characters at the text speed and carrying out the in-line
// codes (waits, colours, speed, ruby, text buttons, assignments).
#include <algorithm>
#include <climits>
#include <string_view>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/WindowProcedure.h"
#include "engine/graphics/Animation.h"
#include "engine/script/Labels.h"
#include "engine/script/StackChecks.h"
#include "engine/text/ClickWait.h"
#include "engine/text/TextDrawing.h"
#include "engine/text/Waits.h"
#include "text/RubyPart.h"

namespace tolv {
namespace {

// Counted in bytes, so at most 64 two-byte characters are seen ahead, and fewer when codes stand
// between them.
constexpr size_t kLookAhead = 128;

// First bytes of the two-byte characters the look-ahead collects.
bool IsDoubleLead(unsigned char c) {
    // The gap from 0xA0 to 0xDF is left out because Shift-JIS has its one-byte half-width katakana
    // there.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A position moved on by a pitch, held inside what an int takes.
int Advance(int position, int pitch) {
    // The bounds are half the int range, which leaves room for later sums such as x_ +
    // w_.fontWidth in Character.
    return static_cast<int>(
        std::clamp<int64_t>(int64_t{position} + pitch, INT_MIN / 2, INT_MAX / 2));
}

[[noreturn]] void Overflow(Engine& e) {
    ThrowScriptFault("エラー", "文字が枠をはみ出してしまいました。");
}

// Lines a page has in the writing mode in force.
int LinesOnPage(const TextWindow& w) {
    // The cursor's column counts characters along the writing direction and its line counts across
    // it. A window of 20 columns and 5 lines therefore holds 20 lines of 5 characters when
    // vertical.
    return w.vertical ? w.columns : w.lines;
}

// Carries out one statement and is then thrown away. Progress within the statement lives in its
// fields; what must outlast it (cursor, colour, speed, buttons, rest-of-page flag) is written
// through the references into the engine's state.
class StatementRun {
  public:
    // The text is held as a view, so the caller's string must outlive the run. `ends` may be null;
    // number references are then looked up in the variables directly.
    StatementRun(Engine& e, std::string_view text, const std::vector<int32_t>* ends)
        : e_(e),
          w_(e.play.textWindow),
          d_(e.defs.display),
          p_(e.play.display),
          text_(text),
          ends_(ends) {}

    void Run() {
        // With no window area on the screen nothing in the statement is carried out, not even its
        // waits or assignments, and no line feed follows.
        if (!Start()) return;
        while (!ended_) {
            const unsigned char c = At(pos_);
            switch (c) {
                // At() gives 0 past the last byte, so the end of the text and an embedded NUL both
                // arrive here.
                case 0:
                    End();
                    return;
                case ' ':
                case '\t':
                case '\n':
                    ++pos_;
                    break;
                case '@':
                    ++pos_;
                    ClickCode();
                    break;
                case '\\':
                    ++pos_;
                    PageCode();
                    break;
                case '/':
                    // Inside a base the slash starts the ruby, and inside the ruby it is text.
                    // Otherwise, also after a closed ruby, it must be the statement's last byte.
                    if (rubyPart_ == RubyPart::Base) {
                        RubySlash();
                    } else if (rubyPart_ == RubyPart::Ruby) {
                        Character();
                    } else {
                        if (At(pos_ + 1) != 0) {
                            ThrowScriptFault("エラー",
                                             "表示文中の、/の次は改行文字でなければなりません。");
                        }
                        // Returning without End() leaves out the line feed, so the cursor keeps
                        // its column and the next statement's Start() goes on from there.
                        return;  // the line goes on with the next statement
                    }
                    break;
                case '_':
                    ++pos_;
                    // Holds for one wait: the next "@", "\" or drawn character uses the flag up,
                    // so "_@" does not wait.
                    noClickstr_ = true;
                    break;
                case '!':
                    BangCode();
                    break;
                case '#':
                    ColourCode();
                    break;
                case '&':
                    TableColourCode();
                    break;
                case '(':
                    if (rubyPart_ == RubyPart::Base || rubyPart_ == RubyPart::Ruby) {
                        Character();
                    } else {
                        RubyStart();
                    }
                    break;
                case ')':
                    if (rubyPart_ == RubyPart::Ruby) {
                        RubyEnd();
                    } else {
                        Character();
                    }
                    break;
                case '<':
                    ButtonStart();
                    break;
                case '>':
                    if (button_) {
                        ButtonEnd();
                    } else {
                        Character();
                    }
                    break;
                case '{':
                    Assignments();
                    break;
                default:
                    Character();
            }
        }
    }

  private:
    unsigned char At(size_t i) const {
        // Reading past the end is allowed and gives 0, so callers may look at pos_ + 1 or pos_ + 2
        // without a check of their own.
        return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0;
    }
    void Log(char c) { e_.play.backlog.Append(c); }
    void Log(std::string_view s) {
        for (char c : s)
            e_.play.backlog.Append(c);
    }
    // x_ and y_ run on by pitches and ruby widths between calls, so they must be taken afresh from
    // the cell whenever the cursor jumps.
    void PlaceAtCursor() {
        const Point p = CellToPixel(w_, w_.cursor.column, w_.cursor.line);
        x_ = p.x;
        y_ = p.y;
    }

    // Algorithm of the start: false when the window has no area on the screen.
    bool Start() {
        rubyWidth_ = d_.rubyWidth == -1 ? w_.fontWidth / 2 : d_.rubyWidth;
        rubyHeight_ = d_.rubyHeight == -1 ? w_.fontHeight / 2 : d_.rubyHeight;
        // The writing mode changes just at the top of a page, so a page already begun keeps one
        // direction even if the setting changes.
        if (w_.cursor.column == 0 && w_.cursor.line == 0) w_.vertical = w_.verticalSetting;
        const int left = std::max(w_.left, 0), top = std::max(w_.top, 0);
        const int right = std::min(w_.right, e_.screen.width - 1);
        const int bottom = std::min(w_.bottom, e_.screen.height - 1);
        // The window's edges count as inside it, hence the screen size less one above and an area
        // one pixel wide still passing here.
        if (left > right || top > bottom) return false;
        if (!w_.shown) ShowTextWindow(e_);
        MakeLineFont(e_);
        // Settled once for the statement: a "!s" code further on changes the pace of CharacterWait
        // but does not switch instant drawing on or off.
        instant_ = Speed() == 0;
        PlaceAtCursor();
        return true;
    }

    int Speed() const {
        return EffectiveSpeed(w_, e_.defs.textSettings, e_.settings.textSpeedChoice);
    }

    // The digits after a code, or the value of the variable written there.
    int32_t CodeNumber() {
        const unsigned char c = At(pos_);
        if ((c == '%' || c == '?') && ends_ && pos_ < ends_->size()) {
            // The reference stands in the script as written: read it there.
            Script& s = e_.defs.script;
            const int32_t saved = s.pos;
            // An entry of ends_ is the script position just after that text byte, so one less is
            // the reference itself. If "%12" stands at 40 to 42, its entries are 41, 42 and 43,
            // and reading starts at 40.
            s.pos = (*ends_)[pos_] - 1;
            const int32_t v = e_.lexer.ReadNumericTerm();
            const int32_t after = s.pos;
            s.pos = saved;
            // Skips the text bytes the lexer has read. In the same example it stops at 43, so the
            // three bytes with entries up to 43 are passed.
            while (pos_ < ends_->size() && (*ends_)[pos_] <= after)
                ++pos_;
            return v;
        }
        if (c == '%' && !ends_) {
            ++pos_;
            const int32_t n = Digits();
            // Digits() gives no negative number, so the upper bound is the one to check; a number
            // beyond the variables reads as 0.
            return n < VariableStore::kCount ? e_.vars.num[static_cast<size_t>(n)] : 0;
        }
        return Digits();
    }

    // A run of "0" to "9" (none is 0), held at the largest number.
    int32_t Digits() {
        int64_t v = 0;
        while (At(pos_) >= '0' && At(pos_) <= '9') {
            // Held at each step, so the 64-bit product cannot overflow however long the run is,
            // while the remaining digits are still consumed.
            v = std::min<int64_t>(INT32_MAX, v * 10 + (At(pos_) - '0'));
            ++pos_;
        }
        return static_cast<int32_t>(v);
    }

    void ClickCode() {
        if (noClickstr_) {
            noClickstr_ = false;
            return;
        }
        if (p_.restOfPage || e_.settings.pageMode || !w_.textMode) return;
        WaitHere(WaitKind::Click);
    }

    void PageCode() {
        if (noClickstr_) {
            noClickstr_ = false;
            return;
        }
        // Cleared before the wait, so a click that hurried this page along does not carry over to
        // the next. A page code after "_" has returned above and leaves the flag as it was.
        p_.restOfPage = false;
        // Must come before WaitHere, whose PlaceAtCursor sets the new page's first position by
        // this mode.
        w_.vertical = w_.verticalSetting;
        if (!w_.textMode) return;
        WaitHere(WaitKind::Page);
    }

    void BangCode() {
        const unsigned char kind = At(pos_ + 1);
        if (kind == 'w' || kind == 'd') {
            pos_ += 2;
            const int32_t ms = CodeNumber();
            // Instant text has so far been drawn without reaching the screen, so it is copied
            // there before the pause. "!w500" waits 500 ms regardless of clicks; "!d500" can be
            // ended by one.
            if (instant_) ShowTextArea(e_);
            TimedWait(e_, static_cast<uint32_t>(std::max(ms, 0)), kind == 'd');
        } else if (kind == 's' && At(pos_ + 2) == 'd') {
            // Tested before the plain "!s", which would otherwise take "!sd" as a speed with no
            // digits, that is 0, and leave the "d" in the text.
            pos_ += 3;
            w_.speed = e_.textSpeedFromDialog ? e_.defs.textSettings.defaultSpeed[0] : -1;
        } else if (kind == 's') {
            pos_ += 2;
            w_.speed = CodeNumber();
        } else {
            ++pos_;  // a lone "!"
        }
    }

    void ColourCode() {
        ++pos_;
        int rgb = 0;
        for (int i = 0; i < 6; ++i) {
            const int h = HexDigit(At(pos_));
            if (h < 0) break;
            // Fewer than six digits fill from the low end: "#FF8000" gives 255, 128, 0, but "#F0"
            // gives 0, 0, 240.
            rgb = rgb << 4 | h;
            ++pos_;
        }
        SetColour(rgb);
    }

    void TableColourCode() {
        ++pos_;
        const int32_t n = CodeNumber();
        if (n < 0 || n > 255) ThrowScriptFault("エラー", "表示文中の&の色番号は0-255です。");
        SetColour(d_.colourTable[static_cast<size_t>(n)]);
    }

    void SetColour(int rgb) {
        w_.red = rgb >> 16 & 0xFF;
        w_.green = rgb >> 8 & 0xFF;
        w_.blue = rgb & 0xFF;
    }

    // A two-byte character (any byte that is no code, with the one after it).
    void Character() {
        const std::string_view twoBytes =
            text_.substr(pos_, std::min<size_t>(2, text_.size() - pos_));
        // Ruby text is just logged and passed over here; RubyEnd draws it in one piece from
        // rubyText_.
        if (rubyPart_ == RubyPart::Ruby) {
            Log(twoBytes);
            pos_ += twoBytes.size();
            return;
        }
        if (!w_.textMode) {
            ThrowScriptFault("エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
        }
        const int W = e_.screen.width, H = e_.screen.height;
        // The whole cell must lie strictly inside both screen and window. With a font 24 wide and
        // w_.right at 623, x_ may be 598 but not 599.
        if (x_ < 0 || y_ < 0 || x_ + w_.fontWidth >= W || y_ + w_.fontHeight >= H || x_ < w_.left ||
            y_ < w_.top || x_ + w_.fontWidth >= w_.right || y_ + w_.fontHeight >= w_.bottom) {
            ThrowScriptFault("エラー！", "文字がウィンドウからはみ出ました");
        }
        if (At(pos_ + 1) == 0) {
            pos_ = text_.size();  // a character cut off: the statement ends
            return;
        }
        Log(twoBytes);
        // Taking both bytes together keeps a second byte such as 0x5C from being read as the "\"
        // code.
        pos_ += 2;
        InputState& in = e_.input;
        // Taken before drawing, so the time spent drawing counts towards the character's wait. The
        // 0 does no harm: instant text skips CharacterWait, and skip mode stops its loop.
        const uint32_t start = instant_ || in.skipMode ? 0 : e_.platform.host.Now();
        DrawGlyph(e_, twoBytes, x_, y_, instant_);
        drawn_ = true;
        if (!instant_ && !p_.restOfPage) CharacterWait(start);

        // The look-ahead: the two-byte characters among the next 128 bytes,
        // read only as far as the line-breaking rule and clickstr need.
        Ahead ahead(text_, pos_);
        const std::string_view first = ahead.Next();
        if (w_.vertical) {
            y_ = Advance(y_, w_.pitchY);
        } else {
            x_ = Advance(x_, w_.pitchX);
        }
        ++w_.cursor.column;
        int m = 0;
        if (e_.defs.kinsoku.on) {
            std::string_view current = first, next = ahead.Next();
            // Counts in m how many characters must stay on the line with the next one, because one
            // may not end a line or its follower may not begin one. Running out of text ends the
            // chain.
            while (!current.empty() && !next.empty() &&
                   (TableHolds(e_.defs.kinsoku.lineEnd, current) ||
                    TableHolds(e_.defs.kinsoku.lineStart, next))) {
                ++m;
                current = next;
                next = ahead.Next();
            }
        }
        // Worked out in 64 bits: a window's pitches and sizes may be anything.
        const bool beyond = w_.vertical
                                ? int64_t{y_} + int64_t{m} * w_.pitchY >
                                      w_.originY + int64_t{w_.pitchY} * (int64_t{w_.lines} - 1)
                                : int64_t{x_} + int64_t{m} * w_.pitchX >
                                      w_.originX + int64_t{w_.pitchX} * (int64_t{w_.columns} - 1);
        // With originX 0, pitch 24 and 20 columns, the last cell starts at 456. If x_ is 456 and
        // the character after next may not begin a line, m is 1 and 480 > 456 wraps, so both move
        // down together. With m at 0 the next character still fits.
        if (beyond) Wrap();

        const bool mayWait = !noClickstr_;
        noClickstr_ = false;
        // A "@" or "\" found before the next character makes its own wait, so none is added here.
        if (d_.clickStr.empty() || !mayWait || ahead.WaitBeforeFirst()) return;
        // For a run such as a full stop and a closing bracket, both in the table, the wait comes
        // once, after the last of them.
        if (!first.empty() && TableHolds(d_.clickStr, first))
            return;  // the wait goes after the run
        if (!TableHolds(d_.clickStr, twoBytes)) return;
        const bool click = w_.cursor.line < LinesOnPage(w_) - d_.pageThreshold;
        // A textgosub routine returns to just after this character.
        if (!d_.textGosubLabel.empty() && ends_ && pos_ - 1 < ends_->size()) {
            // WaitHere pushes this position as the return address, so it must be set before the
            // call.
            e_.defs.script.pos = (*ends_)[pos_ - 1];
        }
        WaitHere(click ? WaitKind::Click : WaitKind::Page);
    }

    // Each character stays for the text speed; a click, the skip key or
    // Enter shows the rest of the line at once.
    void CharacterWait(uint32_t start) {
        InputState& in = e_.input;
        const uint32_t deadline = start + static_cast<uint32_t>(std::max(Speed(), 0));
        Wait wait(e_, WaitAccepts::Input);
        // The signed difference stays right when the 32-bit clock wraps round. Once restOfLine_ is
        // set, later characters pass straight through until WaitHere clears it or the statement
        // ends.
        while (static_cast<int32_t>(deadline - e_.platform.host.Now()) > 0 && !restOfLine_ &&
               !in.skipMode) {
            const bool handled = wait.Turn(5);
            // The click and Enter fields are believed just when this turn handled a message, since
            // they may still hold an earlier one. The skip key is asked for directly.
            if ((handled && in.leftClicked) || SkipKeyHeld(e_) ||
                (handled && in.lastMessage == kMsgChar && in.lastValue == 13)) {
                restOfLine_ = true;
                // Kept in the play state, so unlike restOfLine_ it also hurries the following
                // statements of the page.
                if (d_.clickSkipPage) p_.restOfPage = true;
            }
            AnimationStep(e_);
        }
    }

    // The line is full: go on at the next, after the indent.
    void Wrap() {
        // Called as soon as a character fills the line, not when the next one arrives, so the
        // page's line limit is tested at that moment too.
        ++w_.cursor.line;
        w_.cursor.column = 0;
        if (w_.cursor.line >= LinesOnPage(w_)) Overflow(e_);
        if (d_.indent > 0) {
            Log('\n');
            // No more spaces than a backlog page holds.
            const int spaces = std::min<int>(d_.indent, Backlog::kPageBytes / 2);
            for (int i = 0; i < spaces; ++i)
                Log("\x81\x40");  // "　"
            w_.cursor.column = static_cast<int>(std::min<int64_t>(INT_MAX, int64_t{d_.indent}));
        }
        PlaceAtCursor();
    }

    // The two-byte characters ahead, one at a time, within 128 bytes and the
    // statement; remembers whether "@" or "\" comes before the first.
    class Ahead {
      public:
        Ahead(std::string_view text, size_t from)
            : text_(text), at_(from), limit_(std::min(text.size(), from + kLookAhead)) {}
        std::string_view Next() {
            while (at_ < limit_) {
                const auto c = static_cast<unsigned char>(text_[at_]);
                if (c == 0) break;
                if (IsDoubleLead(c)) {
                    // A pair cut by the 128-byte limit or by a NUL counts as the end of the text
                    // ahead.
                    if (at_ + 1 >= limit_ || text_[at_ + 1] == 0) break;
                    at_ += 2;
                    found_ = true;
                    return text_.substr(at_ - 2, 2);
                }
                // Recorded just until the first character is found, so the further Next() calls of
                // the line-breaking rule do not change the answer.
                if (!found_ && (c == '@' || c == '\\')) waitFirst_ = true;
                ++at_;
            }
            // Moves to the limit so that every later call returns empty too, even after stopping
            // at a NUL.
            at_ = limit_;
            return {};
        }
        bool WaitBeforeFirst() const { return waitFirst_; }

      private:
        std::string_view text_;
        size_t at_, limit_;
        bool found_ = false;
        bool waitFirst_ = false;
    };

    // Waits in one of two ways: by handing over to the script's textgosub routine, or by ClickWait
    // here. Callers must do nothing afterwards, since the first way has already moved the script
    // position and ended this run.
    void WaitHere(WaitKind kind) {
        if (instant_) ShowTextArea(e_);
        restOfLine_ = false;
        if (!d_.textGosubLabel.empty()) {
            Script& s = e_.defs.script;
            p_.pendingWait = kind;
            p_.lastGosubPage = kind == WaitKind::Page;
            p_.pendingLastOnLine = s.At(s.pos) == '\n' || s.At(s.pos) == 0;
            // Pushed before GotoLabel, while s.pos is still the place to come back to. End() is
            // not reached on this path, so no line feed is added.
            PushOrReport(e_, s.pos, "textgosub処理のせいでスタックが溢れました。");
            e_.play.savePoint.enabled = false;
            GotoLabel(e_, d_.textGosubLabel);
            ended_ = true;
            return;
        }
        // Cleared again after ClickWait returns. If it is left by an exception instead, the kind
        // and position stay set and tell which wait was broken off.
        p_.interruptedWait = kind;
        p_.interruptedX = x_;
        p_.interruptedY = y_;
        ClickWait(e_, kind, x_, y_);
        p_.interruptedWait = WaitKind::None;
        MakeLineFont(e_);
        if (kind == WaitKind::Page) {
            // The order matters: the page goes to the backlog before it is cleared, and
            // PlaceAtCursor needs the home cursor that ClearTextPage sets.
            CommitBacklogPage(e_);
            ClearTextPage(e_);
            PlaceAtCursor();
            pageCleared_ = true;
        }
    }

    void End() {
        ended_ = true;
        // Column 0 means the line is empty or Wrap has just moved on, so a second line feed would
        // leave a blank line. After a page wait none is added either, even if more text followed
        // it.
        if (!pageCleared_ && w_.cursor.column != 0) LineFeed(e_);
        if (instant_ && drawn_) ShowTextArea(e_);
    }

    // Ruby: "(" base "/" ruby ")".
    void RubyStart() {
        Log('(');
        // Both ends are found before anything is drawn, because the base must be shifted by a
        // width that depends on the ruby. Neither "/" nor ")" can be the second byte of a
        // Shift-JIS character, so a plain search is enough.
        const size_t slash = text_.find('/', pos_ + 1);
        const size_t close = slash == std::string_view::npos ? slash : text_.find(')', slash + 1);
        const size_t nul = text_.find('\0', pos_);
        if (close == std::string_view::npos || (nul != std::string_view::npos && close > nul)) {
            ThrowScriptFault("エラー", "表示文中のルビ指定（ ( / ) ）が閉じていません。");
        }
        baseBytes_ = static_cast<int>(slash - pos_ - 1);
        rubyText_ = text_.substr(slash + 1, close - slash - 1);
        const int64_t base = int64_t{baseBytes_} / 2 * (w_.vertical ? w_.fontHeight : w_.fontWidth);
        const int64_t ruby =
            static_cast<int64_t>(rubyText_.size()) / 2 * (w_.vertical ? rubyHeight_ : rubyWidth_);
        rubyX_ = x_;
        rubyY_ = y_;
        // A ruby wider than any screen is cut to what an int holds; its
        // characters then fall outside the window, which is an error.
        extra_ = static_cast<int>(std::clamp<int64_t>(ruby - base, 0, INT_MAX / 4));
        if (w_.vertical) {
            y_ += extra_ / 2;
        } else {
            x_ += extra_ / 2;
        }
        rubyPart_ = RubyPart::Base;
        ++pos_;
    }

    void RubySlash() {
        Log('/');
        const int pitch = w_.vertical ? w_.pitchY : w_.pitchX;
        // For the same example with a pitch of 24 this is 24 + 5 * 24 / 2 = 84.
        blockWidth_ = static_cast<int>(
            std::min<int64_t>(INT_MAX / 4, extra_ + (int64_t{baseBytes_} + 1) * pitch / 2));
        rubyPart_ = RubyPart::Ruby;
        ++pos_;
    }

    void RubyEnd() {
        Log(')');
        // At least 1, because a pitch of 0 would divide by zero below. The column count moves on
        // by the whole cells the ruby added, so 24 extra pixels at pitch 24 count as one.
        const int pitch = std::max(1, w_.vertical ? w_.pitchY : w_.pitchX);
        w_.cursor.column += extra_ / pitch;
        if (w_.vertical) {
            y_ += extra_ / 2;
        } else {
            x_ += extra_ / 2;
        }
        rubyPart_ = RubyPart::Closed;
        ++pos_;
        // Drawn from the position saved in RubyStart, before the base was shifted.
        DrawRuby(e_, rubyText_, rubyX_, rubyY_, blockWidth_, rubyWidth_, rubyHeight_, d_.rubyFace);
    }

    // Text buttons: "<" [n] text ">".
    void ButtonStart() {
        ++pos_;
        const bool numbered = At(pos_) >= '0' && At(pos_) <= '9';
        const int number = numbered ? Digits() : p_.nextButton;
        // A written number also sets the count for later buttons: after "<5" an unnumbered one
        // gets 6. At INT_MAX it stays put instead of overflowing.
        p_.nextButton = number < INT_MAX ? number + 1 : number;
        if (p_.buttons.size() >= DisplayProgress::kMaxButtons) {
            ThrowScriptFault("エラー", "テキストボタンは１ページに100個までです。");
        }
        const size_t close = text_.find('>', pos_);
        const size_t nul = text_.find('\0', pos_);
        if (close == std::string_view::npos || (nul != std::string_view::npos && close > nul)) {
            ThrowScriptFault("エラー", "表示文中の<に対応する>がありません。");
        }
        if (close - pos_ > DisplayProgress::kMaxButtonText) {
            ThrowScriptFault("エラー", "テキストボタンの文字列は255バイトまでです。");
        }
        // The text is kept as written, in-line codes included. The end position is 0 until
        // ButtonEnd fills it in.
        pending_ = TextButton{number, x_, y_, 0, std::string(text_.substr(pos_, close - pos_)), {}};
        button_ = true;
        // Saved before the link colour is set; ButtonEnd restores it, which also undoes colour
        // codes inside the button.
        textColour_ = w_.TextColour();
        SetColour(d_.linkColour);
    }

    void ButtonEnd() {
        ++pos_;
        pending_.endX = x_ - 1;
        // A button that exactly fills its line finds x_ already back at the line's start. With
        // originX 40, pitch 24 and 20 columns, endX would be 39 and becomes 519, the line's last
        // pixel.
        if (pending_.endX < w_.originX) pending_.endX = w_.originX + w_.pitchX * w_.columns - 1;
        pending_.extended.clear();
        p_.buttons.push_back(std::move(pending_));
        pending_ = TextButton{};
        button_ = false;
        SetColour(textColour_);
    }

    // "{" %n,value or $n,text, ... "}".
    void Assignments() {
        ++pos_;
        // Does not return, so the parsing below may go on as if each check had passed. Assignments
        // already made in the same braces stand.
        auto bad = [&] { ThrowScriptFault("エラー", "表示文中の{}の指定が間違っています。"); };
        auto blanks = [&] {
            while (At(pos_) == ' ' || At(pos_) == '\t' || At(pos_) == '\n')
                ++pos_;
        };
        for (;;) {
            blanks();
            const unsigned char kind = At(pos_);
            if (kind == '}') {
                // Reached after a comma as well, so "{%3,-5,$2,abc,}" is accepted and sets number
                // 3 to -5 and string 2 to "abc".
                ++pos_;
                return;
            }
            if (kind != '%' && kind != '$') bad();
            ++pos_;
            if (At(pos_) < '0' || At(pos_) > '9') bad();
            const int32_t n = Digits();
            if (n >= VariableStore::kCount) bad();
            blanks();
            if (At(pos_) != ',') bad();
            ++pos_;
            blanks();
            if (kind == '%') {
                const bool negative = At(pos_) == '-';
                if (negative) ++pos_;
                if (At(pos_) < '0' || At(pos_) > '9') bad();
                const int32_t v = Digits();
                // Digits() stops at INT32_MAX, so the negation cannot overflow.
                e_.vars.num[static_cast<size_t>(n)] = negative ? -v : v;
            } else {
                std::string value;
                while (At(pos_) != 0 && At(pos_) != ',' && At(pos_) != '}') {
                    // Copies both bytes of a two-byte character, since the second may be 0x7D,
                    // which would otherwise be taken for the closing "}".
                    if (IsLeadByte(At(pos_)) && At(pos_ + 1) != 0) value.push_back(text_[pos_++]);
                    value.push_back(text_[pos_++]);
                }
                while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                    value.pop_back();
                e_.vars.str[static_cast<size_t>(n)] = value;
            }
            blanks();
            if (At(pos_) == ',') {
                ++pos_;
            } else if (At(pos_) != '}') {
                bad();
            }
        }
    }

    Engine& e_;
    TextWindow& w_;
    DisplayState& d_;
    DisplayProgress& p_;
    std::string_view text_;
    // One script position per text byte, or null when the text has no place in the script.
    const std::vector<int32_t>* ends_;
    size_t pos_ = 0;
    int x_ = 0, y_ = 0;
    bool instant_ = false;
    bool restOfLine_ = false;
    bool noClickstr_ = false;
    bool pageCleared_ = false;
    // Tells End() whether there is anything instant to copy to the screen.
    bool drawn_ = false;
    bool ended_ = false;
    // Ruby.
    RubyPart rubyPart_ = RubyPart::None;
    int rubyWidth_ = 0, rubyHeight_ = 0;
    int rubyX_ = 0, rubyY_ = 0, extra_ = 0, baseBytes_ = 0, blockWidth_ = 0;
    std::string_view rubyText_;
    // The text button being written.
    bool button_ = false;
    TextButton pending_;
    int textColour_ = 0;  // the colour a button's end goes back to
};

}  // namespace

void Interpret(Engine& e, const std::string& text, const std::vector<int32_t>* scriptEnds) {
    e.transcript.push_back(SjisToUtf8(text));
    // Half the byte count, so in-line codes are counted along with the characters.
    e.play.waits.statementCharacters = static_cast<int>(text.size() / 2);
    StatementRun(e, text, scriptEnds).Run();
}

// Moves just the stored cursor; a statement takes its pixel position from it in Start(). Going
// past the page's last line is a script fault, raised after the cursor has moved.
void LineFeed(Engine& e) {
    TextWindow& w = e.play.textWindow;
    e.play.backlog.Append('\n');
    ++w.cursor.line;
    w.cursor.column = 0;
    if (w.cursor.line >= LinesOnPage(w)) Overflow(e);
}

}  // namespace tolv
