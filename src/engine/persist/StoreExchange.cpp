#include "engine/persist/StoreExchange.h"

#include <algorithm>

#include "engine/Engine.h"

namespace tolv {
namespace {

// One field of a store and its row in the record, copied one way or the
// other; the stores take back only values their commands could have set.
class Exchange {
  public:
    explicit Exchange(Toward toward) : toRecord_(toward == Toward::Record) {}
    bool ToRecord() const { return toRecord_; }

    void Int(int& live, int32_t& saved) {
        if (toRecord_)
            saved = live;
        else
            live = saved;
    }
    void Flag(bool& live, int32_t& saved) {
        if (toRecord_)
            saved = live ? 1 : 0;
        else
            live = saved != 0;
    }
    void Text(std::string& live, std::string& saved) {
        if (toRecord_)
            saved = live;
        else
            live = saved;
    }
    // A choice among lo..hi; a record from elsewhere is held to them.
    void Choice(int& live, int32_t& saved, int lo, int hi) {
        if (toRecord_)
            saved = live;
        else
            live = std::clamp(saved, lo, hi);
    }
    void Colour(uint32_t& live, int32_t& saved) {
        if (toRecord_)
            saved = static_cast<int32_t>(live);
        else
            live = static_cast<uint32_t>(saved);
    }
    // A row written for the file alone: the stores take nothing from it.
    void Written(int32_t value, int32_t& saved) {
        if (toRecord_) saved = value;
    }

  private:
    bool toRecord_;
};

int32_t Size(size_t n) {
    return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
}

void ExchangeTextWindow(Exchange& x, TextWindow& w, PlayState& p) {
    x.Flag(w.bold, p.bold);
    x.Flag(w.shadow, p.shadow);
    x.Int(w.red, p.red);
    x.Int(w.blue, p.blue);
    x.Int(w.green, p.green);
    x.Int(w.originX, p.originX);
    x.Int(w.originY, p.originY);
    x.Int(w.columns, p.columns);
    x.Int(w.lines, p.lines);
    x.Int(w.fontWidth, p.fontWidth);
    x.Int(w.fontHeight, p.fontHeight);
    x.Int(w.pitchX, p.pitchX);
    x.Int(w.pitchY, p.pitchY);
    x.Int(w.backgroundColour, p.background);
    x.Int(w.speed, p.speed);
    x.Int(w.left, p.left);
    x.Int(w.top, p.top);
    x.Int(w.right, p.right);
    x.Int(w.bottom, p.bottom);
    // Loaded again from its name afterwards (only a window drawn with it).
    if (x.ToRecord()) p.windowPicture = w.picture.name;
    // Two rows: picture commands erase the window (0 or 1), and "not with
    // standing pictures" (2) on a row of its own.
    if (x.ToRecord()) {
        p.eraseFirst = w.eraseMode == 2 ? 1 : w.eraseMode;
        p.eraseSecond = w.eraseMode == 2 ? 1 : 0;
    } else {
        w.eraseMode = p.eraseSecond ? 2 : std::clamp(p.eraseFirst, 0, 2);
    }
    x.Flag(w.textMode, p.textMode);
}

void ExchangeWaitCursors(Exchange& x, WaitState& waits, PlayState& p) {
    for (size_t i = 0; i < 2; ++i) {
        WaitCursor& c = waits.cursors[i];
        x.Text(c.tag, p.cursors[i].tag);
        x.Flag(c.relative, p.cursors[i].relative);
        x.Int(c.offsetX, p.cursors[i].offsetX);
        x.Int(c.offsetY, p.cursors[i].offsetY);
    }
}

void ExchangeEffects(Exchange& x, EffectSettings& effects, PlayState& p) {
    EffectEntry& we = effects.windowEffect;
    x.Int(we.type, p.effectType);
    x.Int(we.duration, p.effectDuration);
    x.Text(we.picture, p.effectPicture);
    x.Choice(effects.speed, p.effectSpeed, 0, 2);
}

void ExchangePicture(Exchange& x, Surface& picture, int32_t& cell, int32_t& alpha) {
    x.Int(picture.currentCell, cell);
    x.Int(picture.alpha, alpha);
}

void ExchangeScene(Exchange& x, Scene& scene, PlayState& p) {
    x.Text(scene.backgroundName, p.backgroundName);
    for (size_t i = 0; i < 3; ++i) {
        StandingPicture& s = scene.standing[i];
        x.Text(s.name, p.standingNames[i]);
        x.Int(s.x, p.standingX[i]);
        x.Int(s.y, p.standingY[i]);
        ExchangePicture(x, s.picture, p.standingCell[i], p.standingAlpha[i]);
    }
    for (size_t i = 0; i < p.sprites.size(); ++i) {
        SpriteSlot& s = scene.sprites[i];
        SavedSprite& saved = p.sprites[i];
        x.Text(s.name, saved.name);
        // The backlog's text sprites are made anew, never loaded.
        if (x.ToRecord() && s.name == "bklg") saved.name.clear();
        x.Int(s.x, saved.x);
        x.Int(s.y, saved.y);
        x.Flag(s.visible, saved.visible);
        ExchangePicture(x, s.picture, saved.cell, saved.alpha);
    }
    if (x.ToRecord()) {
        p.monoBlue = static_cast<int32_t>(scene.monocroColour & 0xFF);
        p.monoGreen = static_cast<int32_t>(scene.monocroColour >> 8 & 0xFF);
        p.monoRed = static_cast<int32_t>(scene.monocroColour >> 16 & 0xFF);
    } else {
        scene.monocroColour = static_cast<uint32_t>(
            (p.monoRed & 0xFF) << 16 | (p.monoGreen & 0xFF) << 8 | (p.monoBlue & 0xFF));
    }
    x.Flag(scene.monocro, p.monocro);
    x.Choice(scene.nega, p.nega, 0, 2);
    for (size_t i = 0; i < p.bars.size(); ++i) {
        BarDisplay& b = scene.bars[i];
        SavedBar& saved = p.bars[i];
        for (auto [live, row] : {std::pair{&b.value, &saved.value},
                                 {&b.x, &saved.x},
                                 {&b.y, &saved.y},
                                 {&b.width, &saved.width},
                                 {&b.height, &saved.height},
                                 {&b.maximum, &saved.maximum}})
            x.Int(*live, *row);
        x.Colour(b.colour, saved.colour);
    }
    for (size_t i = 0; i < p.numbers.size(); ++i) {
        NumberDisplay& n = scene.numbers[i];
        SavedNumber& saved = p.numbers[i];
        for (auto [live, row] : {std::pair{&n.value, &saved.value},
                                 {&n.x, &saved.x},
                                 {&n.y, &saved.y},
                                 {&n.charWidth, &saved.charWidth},
                                 {&n.charHeight, &saved.charHeight}})
            x.Int(*live, *row);
        x.Colour(n.colour, saved.colour);
    }
    x.Flag(scene.allHidden, p.allHidden);
}

// The locals below the global border, and every declared array's elements
// in declaration order. A record read from a file was sized by the running
// script before it was read.
void ExchangeVariables(Exchange& x, VariableStore& v, PlayState& p) {
    const auto border = static_cast<size_t>(std::clamp(v.globalBorder, 0, VariableStore::kCount));
    if (x.ToRecord()) {
        p.nums.assign(v.num.begin(), v.num.begin() + static_cast<std::ptrdiff_t>(border));
        p.strs.assign(v.str.begin(), v.str.begin() + static_cast<std::ptrdiff_t>(border));
        // Arrays can be large (dim ?0[16000000]): copied only when they
        // changed since this record last took them.
        if (p.arraysCopiedAt != v.arrayChanges) {
            p.arrayElements.clear();
            for (const ArrayVariable& a : v.arrays)
                p.arrayElements.insert(p.arrayElements.end(), a.elements.begin(), a.elements.end());
            p.arraysCopiedAt = v.arrayChanges;
        }
        return;
    }
    std::copy(p.nums.begin(), p.nums.end(), v.num.begin());
    std::copy(p.strs.begin(), p.strs.end(), v.str.begin());
    size_t at = 0;
    for (ArrayVariable& a : v.arrays) {
        std::copy_n(p.arrayElements.begin() + static_cast<std::ptrdiff_t>(at), a.elements.size(),
                    a.elements.begin());
        at += a.elements.size();
    }
    v.ArraysChanged();
}

void ExchangeCallStack(Exchange& x, CallStack& stack, PlayState& p) {
    if (x.ToRecord()) {
        p.stack.assign(stack.entries.begin(), stack.entries.begin() + stack.count);
        return;
    }
    stack.Clear();
    for (int32_t entry : p.stack)
        stack.Push(entry);
}

// What plays: started again from these rows after the values are back, so
// they are only written here.
void RecordSounds(Engine& e, PlayState& p) {
    p.midiName = e.midi.open ? e.midi.name : std::string();
    p.waveName = e.sound.wave.open ? e.sound.wave.name : std::string();
    p.cdTrack = e.cd.playing ? e.cd.track : -1;
    p.midiLoop = e.midi.loop ? 1 : 0;
    p.waveLoop = e.sound.wave.loop ? 1 : 0;
    p.cdLoop = e.cd.loop ? 1 : 0;
    const MusicState& m = e.music;
    p.musicLoop = m.loop ? 1 : 0;
    p.musicSaved = m.saved ? 1 : 0;
    p.musicFile = m.active && m.saved && !m.holdsVoice ? m.file : std::string();
    p.introName = m.introName;
    p.loopName = m.loopName;
}

void ExchangeDisplay(Exchange& x, DisplayState& d, PlayState& p) {
    x.Flag(d.rubyOn, p.rubyOn);
    x.Int(d.rubyWidth, p.rubyWidth);
    x.Int(d.rubyHeight, p.rubyHeight);
    x.Text(d.rubyFace, p.rubyFace);
}

}  // namespace

void ExchangePlayState(Engine& e, PlayState& p, Toward toward) {
    Exchange x(toward);
    ExchangeTextWindow(x, e.play.textWindow, p);
    ExchangeWaitCursors(x, e.play.waits, p);
    ExchangeEffects(x, e.defs.effects, p);
    ExchangeScene(x, e.play.scene, p);
    ExchangeVariables(x, e.vars, p);
    ExchangeCallStack(x, e.play.callStack, p);
    ExchangeDisplay(x, e.defs.display, p);
    x.Flag(e.play.rightClick.enabled, p.rightClickEnabled);
    x.Choice(e.settings.textSpeedChoice, p.textSpeedChoice, 0, 2);
    x.Flag(e.play.backlog.recording, p.backlogOn);
    // The current page's length: the backlog pages that follow the rows in
    // the file give the backlog back.
    x.Written(Size(e.play.backlog.CurrentPage().size()), p.backlogLength);
    if (x.ToRecord()) {
        p.buttonPicture = e.defs.buttons.picture.name;
        RecordSounds(e, p);
    }
}

}  // namespace tolv
