/*
 * Saves a play to numbered slots and brings it back. RecordSavePoint copies the engine's state
 * into the save point through Capture; SaveGame later turns that copy into bytes, so the play
 * state in a slot is that of the last recorded point, not of the moment of saving. LoadGame goes
 * the other way: ParseSlot reads and checks the whole file first, ApplyValues puts the plain
 * values back, and pictures and sounds are then loaded again by name. Both directions walk the
 * rows with TransferState, so they must agree on the number of locals and array elements.
 */
#include "persist/SaveFiles.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "files/GameFiles.h"
#include "graphics/Compose.h"
#include "graphics/Effects.h"
#include "graphics/ImageTag.h"
#include "host/Engine.h"
#include "script/Arguments.h"
#include "script/ScriptError.h"
#include "text/ShiftJis.h"
#include "text/Waits.h"

namespace tolv {
namespace {

// A slot has no boolean rows: flags are stored as 1 or 0, and ApplyValues takes any nonzero value
// as true.
int32_t Bool(bool b) {
    return b ? 1 : 0;
}

// Capped so that a huge size cannot turn negative in the 32-bit row.
int32_t Size(size_t n) {
    return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
}

// The play state now, as the save point records it.
void Capture(Engine& e, PlayState& p) {
    const TextWindow& w = e.textWindow;
    p.bold = Bool(w.bold);
    p.shadow = Bool(w.shadow);
    // Only the length of the current page goes here; the pages' texts are added by SaveGame.
    p.backlogLength = Size(e.backlog.CurrentPage().size());
    p.rightClickEnabled = Bool(e.systemMenu.rightClickEnabled);
    p.red = w.red;
    p.blue = w.blue;
    p.green = w.green;
    for (size_t i = 0; i < 2; ++i) {
        const WaitCursor& c = e.waits.cursors[i];
        p.cursors[i].tag = c.tag;
        p.cursors[i].relative = Bool(c.relative);
        p.cursors[i].offsetX = c.offsetX;
        p.cursors[i].offsetY = c.offsetY;
    }
    const EffectEntry& we = e.effects.windowEffect;
    p.effectType = we.type;
    p.effectDuration = we.duration;
    p.effectPicture = we.picture;
    p.originX = w.originX;
    p.originY = w.originY;
    p.columns = w.columns;
    p.lines = w.lines;
    p.fontWidth = w.fontWidth;
    p.fontHeight = w.fontHeight;
    p.pitchX = w.pitchX;
    p.pitchY = w.pitchY;
    p.background = w.backgroundColour;
    p.speed = w.speed;
    p.left = w.left;
    p.top = w.top;
    p.right = w.right;
    p.bottom = w.bottom;
    p.windowPicture = w.picture.name;
    const Scene& scene = e.scene;
    p.backgroundName = scene.backgroundName;
    for (size_t i = 0; i < 3; ++i) {
        const StandingPicture& s = scene.standing[i];
        p.standingNames[i] = s.name;
        p.standingX[i] = s.x;
        p.standingY[i] = s.y;
        // Pixels are not stored. Name, cell and alpha are enough for LoadNamed to rebuild the
        // picture on a load.
        p.standingCell[i] = s.picture.currentCell;
        p.standingAlpha[i] = s.picture.alpha;
    }
    for (size_t i = 0; i < p.sprites.size(); ++i) {
        const SpriteSlot& s = scene.sprites[i];
        SavedSprite& out = p.sprites[i];
        // The backlog's text sprites are made anew, never loaded.
        if (s.name == "bklg") {
            // The empty name makes LoadNamed reset this sprite's picture on a load.
            out.name.clear();
        } else {
            out.name = s.name;
        }
        out.x = s.x;
        out.y = s.y;
        out.visible = Bool(s.visible);
        out.cell = s.picture.currentCell;
        out.alpha = s.picture.alpha;
    }
    const VariableStore& v = e.vars;
    // Variables below the border are the locals and belong to the slot; those from the border on
    // are global and stay out of it. With a border of 200, numbers 0 to 199 are saved. The clamp
    // keeps a bad border inside the store.
    const auto border = static_cast<size_t>(std::clamp(v.globalBorder, 0, VariableStore::kCount));
    p.nums.assign(v.num.begin(), v.num.begin() + static_cast<std::ptrdiff_t>(border));
    // Must be as long as nums: TransferState writes a number and a string per variable and indexes
    // both by the size of nums.
    p.strs.resize(border);
    for (size_t i = 0; i < border; ++i)
        p.strs[i] = v.str[i];
    // Only the first count entries are in use, from the bottom of the stack up.
    p.stack.assign(e.callStack.entries.begin(), e.callStack.entries.begin() + e.callStack.count);
    p.monocro = Bool(scene.monocro);
    // The colour is packed as 0xRRGGBB and gets one row per part: 0x80FF40 gives blue 64, green
    // 255 and red 128.
    p.monoBlue = static_cast<int32_t>(scene.monocroColour & 0xFF);
    p.monoGreen = static_cast<int32_t>(scene.monocroColour >> 8 & 0xFF);
    p.monoRed = static_cast<int32_t>(scene.monocroColour >> 16 & 0xFF);
    p.nega = scene.nega;
    // A closed device is recorded with an empty name, which LoadGame takes as nothing to start.
    p.midiName = e.midi.open ? e.midi.name : std::string();
    p.waveName = e.sound.wave.open ? e.sound.wave.name : std::string();
    p.cdTrack = e.cd.playing ? e.cd.track : -1;
    p.midiLoop = Bool(e.midi.loop);
    p.waveLoop = Bool(e.sound.wave.loop);
    p.cdLoop = Bool(e.cd.loop);
    const MusicState& m = e.music;
    p.musicLoop = Bool(m.loop);
    p.musicSaved = Bool(m.saved);
    // The file is named only when music is active, marked for saving and not a voice; otherwise a
    // load starts none from this row.
    p.musicFile = m.active && m.saved && !m.holdsVoice ? m.file : std::string();
    // Erase mode 2 is spread over two rows: mode 0 gives 0 here and 0 in eraseSecond, mode 1 gives
    // 1 and 0, mode 2 gives 1 and 1. ApplyValues puts the two together again.
    p.eraseFirst = w.eraseMode == 2 ? 1 : w.eraseMode;
    p.textMode = Bool(w.textMode);
    for (size_t i = 0; i < p.bars.size(); ++i) {
        const BarDisplay& b = scene.bars[i];
        // Filled by position, and the two types differ in order: the saved row begins with the
        // value, BarDisplay with x. A field added to either must be placed in both initialisers.
        p.bars[i] = SavedBar{
            b.value, b.x, b.y, b.width, b.height, b.maximum, static_cast<int32_t>(b.colour)};
    }
    for (size_t i = 0; i < p.numbers.size(); ++i) {
        const NumberDisplay& n = scene.numbers[i];
        p.numbers[i] = SavedNumber{n.value,     n.x,          n.y,
                                   n.charWidth, n.charHeight, static_cast<int32_t>(n.colour)};
    }
    p.textSpeedChoice = e.settings.textSpeedChoice;
    p.allHidden = Bool(scene.allHidden);
    p.backlogOn = Bool(e.backlog.recording);
    p.buttonPicture = e.buttons.picture.name;
    // The record is reused from one save point to the next, so the old elements must go first.
    // Arrays follow each other without their sizes: arrays of 3 and 5 elements make 8 integers.
    p.arrayElements.clear();
    for (const ArrayVariable& a : v.arrays)
        p.arrayElements.insert(p.arrayElements.end(), a.elements.begin(), a.elements.end());
    p.effectSpeed = e.effects.speed;
    p.eraseSecond = Bool(w.eraseMode == 2);
    p.introName = m.introName;
    p.loopName = m.loopName;
    const DisplayState& d = e.display;
    p.rubyOn = Bool(d.rubyOn);
    p.rubyWidth = d.rubyWidth;
    p.rubyHeight = d.rubyHeight;
    p.rubyFace = d.rubyFace;
}

// Takes v by value because the writer wants something it can refer to, not a temporary. The writer
// keeps no position of its own, so a new one for each call simply adds at the end.
void AppendInt(std::string& out, int32_t v) {
    StateWriter(out).Int(v);
}

// The writer ignores the limit, so 0 does not shorten the text; it ends at its first zero byte, if
// it has one.
void AppendText(std::string& out, std::string s) {
    StateWriter(out).Text(s, 0);
}

// The settings and stores a loaded slot gives back as they are.
void ApplyValues(Engine& e, const PlayState& p) {
    // Expects a record that ParseSlot accepted. Values ParseSlot does not check are clamped below
    // where the engine knows just a few, such as the erase mode.
    TextWindow& w = e.textWindow;
    e.systemMenu.rightClickEnabled = p.rightClickEnabled != 0;
    w.bold = p.bold != 0;
    w.shadow = p.shadow != 0;
    w.red = p.red;
    w.blue = p.blue;
    w.green = p.green;
    for (size_t i = 0; i < 2; ++i) {
        WaitCursor& c = e.waits.cursors[i];
        c.relative = p.cursors[i].relative != 0;
        c.offsetX = p.cursors[i].offsetX;
        c.offsetY = p.cursors[i].offsetY;
    }
    e.effects.windowEffect = EffectEntry{p.effectType, p.effectDuration, p.effectPicture};
    w.originX = p.originX;
    w.originY = p.originY;
    w.columns = p.columns;
    w.lines = p.lines;
    w.fontWidth = p.fontWidth;
    w.fontHeight = p.fontHeight;
    w.pitchX = p.pitchX;
    w.pitchY = p.pitchY;
    w.backgroundColour = p.background;
    w.speed = p.speed;
    w.left = p.left;
    w.top = p.top;
    w.right = p.right;
    w.bottom = p.bottom;
    // The second row decides for mode 2; without it the first row holds the mode.
    w.eraseMode = p.eraseSecond ? 2 : std::clamp(p.eraseFirst, 0, 2);
    w.textMode = p.textMode != 0;
    Scene& scene = e.scene;
    scene.backgroundName = p.backgroundName;
    for (size_t i = 0; i < 3; ++i) {
        // Name and place only. Cell and alpha wait until LoadNamed has loaded the picture they
        // belong to.
        scene.standing[i].name = p.standingNames[i];
        scene.standing[i].x = p.standingX[i];
        scene.standing[i].y = p.standingY[i];
    }
    for (size_t i = 0; i < p.sprites.size(); ++i) {
        SpriteSlot& s = scene.sprites[i];
        s.name = p.sprites[i].name;
        s.x = p.sprites[i].x;
        s.y = p.sprites[i].y;
        s.visible = p.sprites[i].visible != 0;
    }
    VariableStore& v = e.vars;
    // Only the locals are overwritten; the global variables keep their present values through a
    // load.
    for (size_t i = 0; i < p.nums.size(); ++i) {
        v.num[i] = p.nums[i];
        v.str[i] = p.strs[i];
    }
    size_t at = 0;
    for (ArrayVariable& a : v.arrays) {
        // Hands the flat list back array by array. ParseSlot sized the list from these same
        // arrays, so the copies end exactly at its end.
        std::copy_n(p.arrayElements.begin() + static_cast<std::ptrdiff_t>(at), a.elements.size(),
                    a.elements.begin());
        at += a.elements.size();
    }
    // Pushing from the bottom up restores the order. The entries fit, because ParseSlot read the
    // stack with kCapacity as its limit.
    e.callStack.Clear();
    for (int32_t entry : p.stack)
        e.callStack.Push(entry);
    scene.monocro = p.monocro != 0;
    // Each part is cut to one byte, so an odd value in a slot cannot spill into its neighbour.
    scene.monocroColour = static_cast<uint32_t>((p.monoRed & 0xFF) << 16 |
                                                (p.monoGreen & 0xFF) << 8 | (p.monoBlue & 0xFF));
    scene.nega = std::clamp(p.nega, 0, 2);
    for (size_t i = 0; i < p.bars.size(); ++i) {
        const SavedBar& b = p.bars[i];
        scene.bars[i] = BarDisplay{
            b.x, b.y, b.width, b.height, b.value, b.maximum, static_cast<uint32_t>(b.colour)};
    }
    for (size_t i = 0; i < p.numbers.size(); ++i) {
        const SavedNumber& n = p.numbers[i];
        scene.numbers[i] = NumberDisplay{n.x,          n.y,     n.charWidth,
                                         n.charHeight, n.value, static_cast<uint32_t>(n.colour)};
    }
    e.settings.textSpeedChoice = std::clamp(p.textSpeedChoice, 0, 2);
    scene.allHidden = p.allHidden != 0;
    e.backlog.recording = p.backlogOn != 0;
    e.effects.speed = std::clamp(p.effectSpeed, 0, 2);
    DisplayState& d = e.display;
    d.rubyOn = p.rubyOn != 0;
    d.rubyWidth = p.rubyWidth;
    d.rubyHeight = p.rubyHeight;
    d.rubyFace = p.rubyFace;
}

// Before a load restores anything: every sound that a slot may start again,
// stopped at once.
void Silence(Engine& e) {
    // The fade times are set to 0 for the stops, which would otherwise fade out into the loaded
    // play, and put back afterwards because they are the script's settings.
    const int musicFade = e.music.fadeOutTime, cdFade = e.cd.fadeOutTime;
    e.music.fadeOutTime = 0;
    e.cd.fadeOutTime = 0;
    StopAllMusic(e, false);
    CloseCD(e);
    StopWave(e);
    // Only looping channels are stopped; a sound played once runs to its end.
    for (int ch = 0; ch < SoundChannels::kChannels; ++ch)
        if (e.sound.channels[static_cast<size_t>(ch)].looping) StopChannel(e, ch);
    e.music.fadeOutTime = musicFade;
    e.cd.fadeOutTime = cdFade;
}

void LoadBackground(Engine& e, int32_t slot) {
    ScreenBuffers& s = e.screen;
    const std::string& name = e.scene.backgroundName;
    // Recreated at screen size first, so nothing of the old background remains if the new picture
    // is missing.
    s.background.Reset();
    s.background.Create(s.width, s.height);
    if (name == "*bgcpy") {
        // This background was copied from the screen and has no file to load it from, so SaveGame
        // keeps its pixels beside the slot. If they cannot be read, the new surface stays as
        // created.
        Surface copy;
        if (copy.LoadBmp(SlotPath(e, slot, ".ss")) == BmpError::None)
            s.background.Blit(0, 0, s.width, s.height, copy, 0, 0);
    } else if (name.size() == 7 && name[0] == '#') {
        // Seven characters are the "#" and six digits, as in "#FF8000"; the parser gets the text
        // after the "#".
        s.background.Fill(e.lexer.ParseColour(name.c_str() + 1));
    } else if (name == "black" || name == "white") {
        s.background.Fill(name == "white" ? 0xFFFFFF : 0);
    } else if (!name.empty()) {
        LoadPicture(e, name, s.background);
    }
}

// A picture named again by a slot: loaded, then its recorded cell and alpha.
void LoadNamed(Engine& e, const std::string& name, Surface& picture, int32_t cell, int32_t alpha) {
    // An empty name clears the picture, while a name that begins with "*" leaves it untouched;
    // neither has a file to load.
    if (name.empty() || name[0] == '*') {
        if (name.empty()) picture.Reset();
        return;
    }
    LoadPicture(e, name, picture);
    // Set after loading, so that the recorded cell and alpha are the ones that last.
    picture.currentCell = cell;
    picture.alpha = alpha;
}

}  // namespace

// The names are kept in Shift-JIS, so the literals are converted here.
void SaveSettings::ResetNames() {
    saveCaption = Utf8ToSjis("＜セーブ＞");
    loadCaption = Utf8ToSjis("＜ロード＞");
    slotWord = Utf8ToSjis("しおり");
}

// The name is a game path, with a backslash: slot 3 is "save3.dat", or "data\save3.dat" when the
// save folder is "data". SlotPath turns it into a path of the host.
std::string SlotFileName(const Engine& e, int32_t n, const char* extension) {
    std::string name = "save" + std::to_string(n) + extension;
    return e.saves.folder.empty() ? name : e.saves.folder + "\\" + name;
}

std::filesystem::path SlotPath(const Engine& e, int32_t n, const char* extension) {
    return GamePathForWriting(e.gameFolder, SlotFileName(e, n, extension));
}

// A negative position means where the script is now. The new state makes the old bytes and the
// backlog added to them out of date, so the buffer and its flag are reset together.
void RecordSavePoint(Engine& e, int32_t position) {
    SavePoint& sp = e.savePoint;
    sp.position = position < 0 ? e.script.pos : position;
    sp.backlogAppended = false;
    Capture(e, sp.state);
    sp.buffer.clear();  // written out by the first save
}

// Writes the last recorded save point to slot n, with the caller's text at the end. The outcome
// goes to the shared return value: 0 when the slot was written, 1 when not.
void SaveGame(Engine& e, int32_t n, std::string_view appended) {
    SavePoint& sp = e.savePoint;
    // Further saves from the same point find the buffer filled and reuse it.
    if (sp.buffer.empty() && sp.position >= 0) {
        StateWriter writer(sp.buffer);
        TransferState(writer, sp.state, static_cast<size_t>(CallStack::kCapacity));
    }
    // The backlog and the script position follow the state rows in the same buffer. The flag keeps
    // the next save from the same point from adding them a second time.
    if (!sp.backlogAppended) {
        sp.backlogAppended = true;
        const Backlog& b = e.backlog;
        AppendInt(sp.buffer, Size(b.PageCount()));
        for (size_t i = 0; i < b.PageCount(); ++i) {
            AppendText(sp.buffer, b.Pages()[i]);
            // There can be fewer tags than pages. An empty text takes a missing tag's place, since
            // ParseSlot reads the texts in pairs.
            AppendText(sp.buffer, i < b.TagCount() ? b.Tags()[i] : std::string());
        }
        // The place is stored as a line and a count of colons, not as a byte offset, so text
        // changed within earlier lines does not shift it.
        const LineColons at = PositionToLineColons(e.script, sp.position);
        AppendInt(sp.buffer, at.line);
        AppendInt(sp.buffer, at.colons);
    }
    // A copy, so that the appended text goes into this file alone and not into later saves from
    // the same buffer.
    std::string bytes = sp.buffer;
    bytes.append(appended);
    const bool written = ReplaceFile(SlotPath(e, n, ".dat"), bytes, sp.midwayHook);
    e.sharedReturn.value = written ? 0 : 1;
    const std::filesystem::path screenshot = SlotPath(e, n, ".ss");
    std::error_code ec;
    if (e.scene.backgroundName == "*bgcpy") {
        // Written under another name and then renamed, so a write that fails halfway leaves the
        // slot's earlier picture whole.
        std::filesystem::path temp = screenshot;
        temp += ".tmp";
        if (e.screen.background.WriteBmp(temp)) {
            std::filesystem::rename(temp, screenshot, ec);
        } else {
            std::filesystem::remove(temp, ec);
        }
    } else {
        // Other backgrounds are loaded by name; a picture left by an earlier save in this slot
        // would be of no use.
        std::filesystem::remove(screenshot, ec);
    }
}

namespace {

// The values the commands that set them would allow: a slot from elsewhere
// (or damaged) must not give the text window a size or a place no command
// gives it, which would fail only at the next text.
bool WithinWhatTheCommandsAllow(const Engine& e, const PlayState& p) {
    // A coordinate passes when OnPlane gives it back unchanged.
    auto onPlane = [](int64_t v) { return OnPlane(v) == v; };
    // A character must be at least one pixel and no larger than the screen, while a window of 0
    // columns or lines is allowed.
    if (p.fontWidth < 1 || p.fontHeight < 1 || p.fontWidth > e.screen.width ||
        p.fontHeight > e.screen.height || p.columns < 0 || p.lines < 0) {
        return false;
    }
    for (int32_t v : {p.pitchX, p.pitchY})
        if (v < -kMaxPitch || v > kMaxPitch) return false;
    for (int32_t v : {p.originX, p.originY, p.left, p.top, p.right, p.bottom})
        if (!onPlane(v)) return false;
    for (const SavedCursor& c : p.cursors)
        if (!onPlane(c.offsetX) || !onPlane(c.offsetY)) return false;
    for (const SavedBar& b : p.bars)
        if (!onPlane(b.x) || !onPlane(b.y) || !onPlane(b.width) || !onPlane(b.height)) return false;
    for (const SavedNumber& n : p.numbers)
        if (!onPlane(n.x) || !onPlane(n.y) || !onPlane(n.charWidth) || !onPlane(n.charHeight))
            return false;
    return true;
}

}  // namespace

// Reads a slot into a separate record and leaves the engine as it is, so a refusal costs nothing.
// Each kind of damage gives nullopt.
std::optional<SlotContents> ParseSlot(const Engine& e, std::string_view bytes) {
    SlotContents c;
    PlayState& p = c.state;
    const VariableStore& v = e.vars;
    // The file does not say how many locals or array elements it holds. Both sizes must come from
    // the running script, with the same clamp as in Capture; a wrong one would shift all later
    // rows.
    const auto border = static_cast<size_t>(std::clamp(v.globalBorder, 0, VariableStore::kCount));
    p.nums.assign(border, 0);
    p.strs.assign(border, std::string());
    size_t elements = 0;
    for (const ArrayVariable& a : v.arrays)
        elements += a.elements.size();
    p.arrayElements.assign(elements, 0);
    StateReader r(bytes);
    TransferState(r, p, static_cast<size_t>(CallStack::kCapacity));
    int32_t pages = 0;
    r.Int(pages);
    // Each page takes at least two bytes of the file.
    if (pages < 0 || static_cast<size_t>(pages) > bytes.size() / 2) return std::nullopt;
    // Stops at the first damage, so a false count in a short file does not add empty pages to the
    // end.
    for (int32_t i = 0; i < pages && !r.damaged; ++i) {
        std::string page, tag;
        r.Text(page, Backlog::kPageBytes);
        r.Text(tag, Backlog::kPageBytes);
        c.backlog.emplace_back(std::move(page), std::move(tag));
    }
    LineColons at;
    r.Int(at.line);
    r.Int(at.colons);
    // The reader only notes damage and goes on, so one test after the last row covers the entire
    // file.
    if (r.damaged || !WithinWhatTheCommandsAllow(e, p)) return std::nullopt;
    const Script& s = e.script;
    // Entries can be negative, so the script's length bounds them on both sides.
    for (int32_t entry : p.stack)
        if (entry > s.length || entry < -s.length) return std::nullopt;
    // Gives nothing when the running script has no such line, or too few colons on it.
    const auto position = LineColonsToPosition(s, at.line, at.colons);
    if (!position) return std::nullopt;
    // A game never saves inside its *define block.
    const int32_t define = e.labels.Find("define");
    // The block's first byte is refused and its end is allowed. A negative result means there is
    // no such label, and the test is skipped.
    if (define >= 0 && *position >= define && *position < e.defineBlockEnd) return std::nullopt;
    c.position = *position;
    return c;
}

// Returns false for a missing slot and for a damaged one; only the damaged one shows a box. On
// success the engine stands at the slot's position, or at the load routine if one is set.
bool LoadGame(Engine& e, int32_t n) {
    e.savePoint.backlogAppended = false;
    const auto path = SlotPath(e, n, ".dat");
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    const auto bytes = ReadWholeFile(path);
    const auto slot = bytes ? ParseSlot(e, *bytes) : std::nullopt;
    if (!slot) {
        // A damaged slot is refused; the game goes on as it was.
        e.platform.MessageBox("エラー", "セーブデータが壊れています。", BoxButtons::Ok,
                              BoxIcon::None);
        return false;
    }
    const PlayState& p = slot->state;
    // From here on the load is not refused any more. The old sounds stop before the new values
    // arrive.
    Silence(e);
    std::deque<std::string> pages, tags;
    for (const auto& [page, tag] : slot->backlog) {
        pages.push_back(page);
        tags.push_back(tag);
    }
    e.backlog.Restore(std::move(pages), std::move(tags));
    ApplyValues(e, p);
    // Set before RecordSavePoint below, which takes the script's current position.
    e.script.pos = slot->position;

    // Wait cursors, the text window, the background, the pictures.
    if (!p.cursors[0].tag.empty()) {
        // ApplyValues leaves the tags alone, so they are set here with their pictures. The first
        // cursor's tag decides for both: the second is taken from the slot even when empty.
        for (size_t i = 0; i < 2; ++i) {
            WaitCursor& c = e.waits.cursors[i];
            c.tag = p.cursors[i].tag;
            LoadTaggedPicture(e, c.tag, c.picture);
        }
    } else {
        ReloadWaitCursors(e);
    }
    TextWindow& w = e.textWindow;
    // The page is empty after a load, so text starts again at the first place and the window
    // counts as not yet drawn.
    w.cursor = TextCursor{};
    w.shown = w.composed = false;
    if (!p.windowPicture.empty() && w.backgroundColour == -1)
        LoadPicture(e, p.windowPicture, w.picture);
    ScreenBuffers& s = e.screen;
    std::fill(s.textLayer.pixels.begin(), s.textLayer.pixels.end(), 0);
    std::fill(s.textCoverage.begin(), s.textCoverage.end(), 0);
    // Must agree with the layer and the coverage cleared just above.
    s.textBlank = true;
    // Needs the background name that ApplyValues has put into the scene.
    LoadBackground(e, n);
    for (size_t i = 0; i < 3; ++i) {
        LoadNamed(e, p.standingNames[i], e.scene.standing[i].picture, p.standingCell[i],
                  p.standingAlpha[i]);
    }
    for (size_t i = 0; i < p.sprites.size(); ++i) {
        const SavedSprite& sp = p.sprites[i];
        LoadNamed(e, sp.name, e.scene.sprites[i].picture, sp.cell, sp.alpha);
    }
    // Cleared first, so a slot without a button picture does not keep the one from before.
    e.buttons.picture.Reset();
    if (!p.buttonPicture.empty()) LoadPicture(e, p.buttonPicture, e.buttons.picture);

    // The sound: a once-only wave is not started again.
    if (p.cdTrack != -1) PlayCD(e, p.cdTrack, p.cdLoop != 0);
    if (!p.midiName.empty()) PlayMIDI(e, p.midiName, p.midiLoop != 0);
    if (!p.waveName.empty() && p.waveLoop) StartWave(e, p.waveName, true);
    const bool music = p.musicSaved && !e.music.holdsVoice && !p.musicFile.empty();
    if (music) StartMusic(e, p.musicFile, p.musicLoop != 0);
    // Set after the music was started, so that the slot's value is the one that stays.
    e.music.saved = p.musicSaved != 0;
    if (!p.introName.empty()) StartIntroLoop(e, p.introName, p.loopName);

    // Everything is composed before the effect runs, so the player sees the finished screen and
    // not its parts. The duration of 0 shows it at once.
    ComposeScreen(e, nullptr);
    RunEffect(e, 1, 0, "", nullptr);
    e.display.ForgetButtons();
    // Makes the loaded state the new save point, so a save right after a load writes the same
    // play. It comes before the load routine, so the recorded position is the slot's and not the
    // routine's.
    RecordSavePoint(e);
    if (!e.saves.loadRoutine.empty()) {
        // Tested before the push, as a slot may hold a stack that is already full.
        if (e.callStack.count >= CallStack::kCapacity) {
            ReportScriptError(e, "スタックエラー", "gosub文のせいでスタックが溢れました。");
        }
        // The loaded position goes on the stack as for a gosub, so a return from the routine
        // continues the play there.
        e.callStack.Push(e.script.pos);
        GotoLabel(e, e.saves.loadRoutine);
    }
    return true;
}

LineColons PositionToLineColons(const Script& s, int32_t position) {
    LineColons at;
    const char* data = s.buffer.data();
    const size_t size = std::strlen(data);
    // A negative position counts as 0, and one past the text as its end.
    const size_t end = std::min(static_cast<size_t>(std::max(position, 0)), size);
    at.line = static_cast<int32_t>(std::count(data, data + end, '\n'));
    // The colons of its line up to the position itself.
    size_t lineStart = end;
    while (lineStart > 0 && data[lineStart - 1] != '\n')
        --lineStart;
    // A colon at the position itself counts too. In the example above, position 5 is the colon and
    // gives 1 as well, so it comes back as 6, just after the colon.
    const size_t last = end < size ? end + 1 : size;
    at.colons = static_cast<int32_t>(std::count(data + lineStart, data + last, ':'));
    return at;
}

// Finds the byte after the given number of line feeds and then of colons. With 0 colons it is the
// start of the line.
std::optional<int32_t> LineColonsToPosition(const Script& s, int32_t line, int32_t colons) {
    if (line < 0 || colons < 0) return std::nullopt;
    const char* data = s.buffer.data();
    const size_t size = std::strlen(data);  // up to the NUL that ends the script
    size_t p = 0;
    for (int32_t i = 0; i < line; ++i) {
        const void* nl = std::memchr(data + p, '\n', size - p);
        // The script has fewer lines than the slot expects.
        if (!nl) return std::nullopt;
        p = static_cast<size_t>(static_cast<const char*>(nl) - data) + 1;
    }
    for (int32_t i = 0; i < colons; ++i) {
        // Stops at a line feed as well, so a missing colon is reported and not found on a later
        // line.
        while (p < size && data[p] != ':' && data[p] != '\n')
            ++p;
        if (p >= size || data[p] != ':') return std::nullopt;
        ++p;
    }
    return static_cast<int32_t>(p);
}

// Finds the last quoted text of a slot that ends in a quote and "*", and gives it without the
// quotes: a file ending in "abc"* yields abc. Other endings give nullopt.
std::optional<std::string> AppendedSaveText(std::string_view bytes) {
    if (bytes.size() < 3 || bytes.back() != '*') return std::nullopt;
    // Backwards from the third-last byte to the opening quote.
    size_t p = bytes.size() - 3;
    while (p > 0 && bytes[p] != '"')
        --p;
    // The loop also ends at byte 0 without having tested it, so the quote is checked here.
    if (bytes[p] != '"') return std::nullopt;
    // Searched forwards from the opening quote, so an empty text gives an empty string and not a
    // refusal.
    const size_t close = bytes.find('"', p + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(bytes.substr(p + 1, close - p - 1));
}

}  // namespace tolv
