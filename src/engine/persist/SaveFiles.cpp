/*
 * Turns the state of a play into the bytes of a slot and back. RecordSavePoint takes a snapshot of
 * the play; SavePointBytes turns it into bytes when a save first asks for them, and SaveGameAs
 * puts those in a file, with a picture beside it when the background cannot be loaded by name. On
 * the way back ParseSlot reads and checks the bytes apart from the engine, and once it accepts
 * them LoadSaveBytes overwrites the play: values first, then the pictures and sounds those values
 * name, and last a new save point. The place in the script is stored as a line and a number of
 * colons, not as a byte offset.
 */
#include "engine/persist/SaveFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include "core/ShiftJis.h"
#include "engine/Engine.h"
#include "engine/graphics/Compose.h"
#include "engine/graphics/Effects.h"
#include "engine/graphics/ImageTag.h"
#include "engine/persist/PageHistory.h"
#include "engine/persist/StoreExchange.h"
#include "engine/script/Arguments.h"
#include "engine/script/ScriptError.h"
#include "engine/text/ClickWait.h"
#include "files/GameFiles.h"

namespace tolv {
namespace {

int32_t Size(size_t n) {
    // Capped before narrowing, so that a huge count cannot turn into a negative one in the slot.
    return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
}

void AppendInt(std::string& out, int32_t v) {
    StateWriter(out).Int(v);
}

void AppendText(std::string& out, std::string s) {
    StateWriter(out).Text(s, 0);
}

// Before a load restores anything: every sound that a slot may start again,
// stopped at once.
void Silence(Engine& e) {
    // The stops below must find no fade-out time set, or they would fade instead of stopping at
    // once. Both times are settings of the game, so they are put aside here and given back at the
    // end.
    const int musicFade = e.music.fadeOutTime, cdFade = e.defs.sound.cdFadeOutTime;
    e.music.fadeOutTime = 0;
    e.defs.sound.cdFadeOutTime = 0;
    StopAllMusic(e, false);
    CloseCD(e);
    StopWave(e);
    // Channels that play once are left to run out; the loops would go on for ever over the loaded
    // scene.
    for (int ch = 0; ch < SoundChannels::kChannels; ++ch)
        if (e.sound.channels[static_cast<size_t>(ch)].looping) StopChannel(e, ch);
    e.music.fadeOutTime = musicFade;
    e.defs.sound.cdFadeOutTime = cdFade;
}

void LoadBackground(Engine& e, const Surface* backgroundCopy) {
    ScreenBuffers& s = e.screen;
    const std::string& name = e.play.scene.backgroundName;
    s.background.Reset();
    s.background.Create(s.width, s.height);
    // This background was never a picture file, so it can only come from the copy handed in.
    // Without one the surface stays as Create made it.
    if (name == "*bgcpy") {
        if (backgroundCopy) s.background.Blit(0, 0, s.width, s.height, *backgroundCopy, 0, 0);
    } else if (name.size() == 7 && name[0] == '#') {
        // For "#FF8000", seven characters, the '#' is skipped and "FF8000" is parsed.
        s.background.Fill(e.lexer.ParseColour(name.c_str() + 1));
    } else if (name == "black" || name == "white") {
        s.background.Fill(name == "white" ? 0xFFFFFF : 0);
    } else if (!name.empty()) {
        LoadPicture(e, name, s.background);
    }
}

// A picture named again by a slot: loaded, keeping the cell and alpha the
// slot gave it.
void LoadNamed(Engine& e, const std::string& name, Surface& picture) {
    // An empty name means no picture, so the old one is dropped. A name that begins with '*' names
    // nothing to load, and the surface is left alone.
    if (name.empty() || name[0] == '*') {
        if (name.empty()) picture.Reset();
        return;
    }
    const int cell = picture.currentCell, alpha = picture.alpha;
    LoadPicture(e, name, picture);
    picture.currentCell = cell;
    picture.alpha = alpha;
}

// After the values are back: what they name made again. The wait cursors,
// the text window's picture, the background, the standing pictures and
// sprites, the button picture are loaded; the music, CD, MIDI and a looping
// wave start again (a once-only wave is not).
void RestoreResources(Engine& e, const Surface* backgroundCopy, const PlayState& p) {
    // The first cursor's tag decides for all of them: when it is empty, the tags of the others are
    // not looked at.
    if (!p.cursors[0].tag.empty()) {
        for (WaitCursor& c : e.play.waits.cursors)
            LoadTaggedPicture(e, c.tag, c.picture);
    } else {
        ReloadWaitCursors(e);
    }
    TextWindow& w = e.play.textWindow;
    // The colour tested here is already the slot's, since the stores were filled before this runs.
    // The picture is loaded only for a window whose colour is -1.
    if (!p.windowPicture.empty() && w.backgroundColour == -1)
        LoadPicture(e, p.windowPicture, w.picture);
    LoadBackground(e, backgroundCopy);
    for (StandingPicture& s : e.play.scene.standing)
        LoadNamed(e, s.name, s.picture);
    for (SpriteSlot& s : e.play.scene.sprites)
        LoadNamed(e, s.name, s.picture);
    // Reset even when the slot names no button picture, or the one of the play before would stay.
    e.defs.buttons.picture.Reset();
    if (!p.buttonPicture.empty()) LoadPicture(e, p.buttonPicture, e.defs.buttons.picture);

    if (p.cdTrack != -1) PlayCD(e, p.cdTrack, p.cdLoop != 0);
    if (!p.midiName.empty()) PlayMIDI(e, p.midiName, p.midiLoop != 0);
    if (!p.waveName.empty() && p.waveLoop) StartWave(e, p.waveName, true);
    // Music starts only if the slot marks it as saved, names a file, and the music player is not
    // holding a voice.
    const bool music = p.musicSaved && !e.music.holdsVoice && !p.musicFile.empty();
    if (music) StartMusic(e, p.musicFile, p.musicLoop != 0);
    // The flag takes the slot's value whether or not the music was started above.
    e.music.saved = p.musicSaved != 0;
    if (!p.introName.empty()) StartIntroLoop(e, p.introName, p.loopName);
}

}  // namespace

void SaveSettings::ResetNames() {
    // The literals are UTF-8 in the source, while the names are kept in Shift-JIS.
    saveCaption = Utf8ToSjis("＜セーブ＞");
    loadCaption = Utf8ToSjis("＜ロード＞");
    slotWord = Utf8ToSjis("しおり");
}

std::string SlotFileName(const Engine& e, int32_t n, const char* extension) {
    return SaveFileName(e, "save" + std::to_string(n), extension);
}

// The path is for reading: the write folder is tried first, then the game folder, so a slot found
// here need not lie where a save would write it.
std::filesystem::path SlotPath(const Engine& e, int32_t n, const char* extension) {
    return PathForReading(e.writes, e.gameFolder, SlotFileName(e, n, extension));
}

void RecordSavePoint(Engine& e, int32_t position) {
    // This has to come before the save point changes: the page being left is described by the old
    // one, which the next lines overwrite.
    KeepPageForGoingBack(e);
    SavePoint& sp = e.play.savePoint;
    // A negative position stands for the place where the script is now.
    sp.position = position < 0 ? e.defs.script.pos : position;
    sp.backlogAppended = false;
    ExchangePlayState(e, sp.state, Toward::Record);
    // An empty buffer is what makes SavePointBytes write the state anew; left filled, it would
    // hand out the bytes of the page before.
    sp.buffer.clear();  // written out by the first save
}

std::string SaveFileName(const Engine& e, const std::string& base, const char* extension) {
    const std::string name = base + extension;
    // Slot 3 with ".dat" is "save3.dat", or "sav\save3.dat" when the save folder is "sav".
    return e.defs.saves.folder.empty() ? name : e.defs.saves.folder + "\\" + name;
}

std::string SavePointBytes(Engine& e) {
    SavePoint& sp = e.play.savePoint;
    // No save point has been recorded yet. The empty result is the sign for this that SaveGameAs
    // tests.
    if (sp.position < 0) return {};
    if (sp.buffer.empty()) {
        StateWriter writer(sp.buffer);
        TransferState(writer, sp.state, static_cast<size_t>(CallStack::kCapacity));
    }
    if (!sp.backlogAppended) {
        // The state comes from the moment of recording, but the backlog is read as it stands at
        // this call. The flag is cleared again with each new save point.
        sp.backlogAppended = true;
        const Backlog& b = e.play.backlog;
        AppendInt(sp.buffer, Size(b.PageCount()));
        for (size_t i = 0; i < b.PageCount(); ++i) {
            AppendText(sp.buffer, b.Pages()[i]);
            // Pages can outnumber tags. A missing tag is written as an empty text, because
            // ParseSlot reads the two in pairs.
            AppendText(sp.buffer, i < b.TagCount() ? b.Tags()[i] : std::string());
        }
        const LineColons at = PositionToLineColons(e.defs.script, sp.position);
        AppendInt(sp.buffer, at.line);
        AppendInt(sp.buffer, at.colons);
    }
    return sp.buffer;
}

void SaveGame(Engine& e, int32_t n, std::string_view appended, bool quiet) {
    SaveGameAs(e, "save" + std::to_string(n), appended, quiet);
}

// The outcome goes to the script through sharedReturn: 0 for written, 1 for not. `quiet` holds
// back only the message box; the line on standard error still comes.
void SaveGameAs(Engine& e, const std::string& base, std::string_view appended, bool quiet) {
    std::string bytes = SavePointBytes(e);
    // A play whose first statement has not begun has nothing to save yet
    // (the menu bar can ask while the window first shows).
    if (bytes.empty()) {
        e.defs.sharedReturn.value = 1;
        return;
    }
    bytes.append(appended);
    const std::filesystem::path path = PathForWriting(e.writes, SaveFileName(e, base, ".dat"));
    const bool written = ReplaceFile(path, bytes, e.testOptions.midwayHook);
    e.defs.sharedReturn.value = written ? 0 : 1;
    if (!written) {
        std::fprintf(stderr, "tolvarine: %s cannot be written: %s\n", path.string().c_str(),
                     std::strerror(errno));
        if (!quiet) {
            e.platform.dialogs.MessageBox("セーブ", "セーブできませんでした。", BoxButtons::Ok,
                                          BoxIcon::Stop);
        }
        return;
    }
    const std::filesystem::path screenshot = PathForWriting(e.writes, SaveFileName(e, base, ".ss"));
    std::error_code ec;
    // A "*bgcpy" background has no file to be loaded from, so its pixels go into a ".ss" beside
    // the slot. Any other is made again from its name, and a ".ss" left by an earlier save under
    // this name is removed.
    if (e.play.scene.backgroundName == "*bgcpy") {
        std::filesystem::path temp = screenshot;
        // Written under another name and then renamed, so that a write cut short does not leave
        // half a picture as the ".ss".
        temp += ".tmp";
        if (e.screen.background.WriteBmp(temp)) {
            std::filesystem::rename(temp, screenshot, ec);
        } else {
            std::filesystem::remove(temp, ec);
        }
    } else {
        std::filesystem::remove(screenshot, ec);
    }
}

namespace {

// The values the commands that set them would allow: a slot from elsewhere
// (or damaged) must not give the text window a size or a place no command
// gives it, which would fail only at the next text.
bool WithinWhatTheCommandsAllow(const Engine& e, const PlayState& p) {
    // OnPlane returns a value within its range unchanged, so a value that comes back different
    // lies outside.
    auto onPlane = [](int64_t v) { return OnPlane(v) == v; };
    // A font size of 0 is refused, while 0 columns or lines pass.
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

// The engine is const here and the result stands apart from it, so a slot refused at any step
// leaves the play untouched.
std::optional<SlotContents> ParseSlot(const Engine& e, std::string_view bytes) {
    SlotContents c;
    PlayState& p = c.state;
    const VariableStore& v = e.vars;
    // Sizes come from this game's variables, not from the bytes. With a border of 200 a slot holds
    // the variables 0 to 199; those from 200 on are global and are kept in "gloval.sav".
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
    // A count that is too high but passed the test above ends the loop at the first read that
    // fails.
    for (int32_t i = 0; i < pages && !r.damaged; ++i) {
        std::string page, tag;
        r.Text(page, Backlog::kPageBytes);
        r.Text(tag, Backlog::kPageBytes);
        c.backlog.emplace_back(std::move(page), std::move(tag));
    }
    LineColons at;
    r.Int(at.line);
    r.Int(at.colons);
    // One test after the reads is enough, since the reader remembers a failure. The values are
    // judged only when all of them were read.
    if (r.damaged || !WithinWhatTheCommandsAllow(e, p)) return std::nullopt;
    // The rows end the file, but for the text savegame2 puts after them:
    // anything else is a slot of other arrays or another format.
    const std::string_view rest = bytes.substr(r.Position());
    // Three bytes is the shortest form, two quotes and a star with no text between. Without the
    // length test a lone quote and star would pass, the one quote counting as both opening and
    // closing.
    const bool appended = rest.size() >= 3 && rest.front() == '"' && rest.ends_with("\"*");
    if (!rest.empty() && !appended) return std::nullopt;
    const Script& s = e.defs.script;
    // Entries of the call stack may be negative, so the script's length bounds them on both sides.
    for (int32_t entry : p.stack)
        if (entry > s.length || entry < -s.length) return std::nullopt;
    const auto position = LineColonsToPosition(s, at.line, at.colons);
    if (!position) return std::nullopt;
    // A game never saves inside its *define block.
    const int32_t define = e.defs.labels.Find("define");
    if (define >= 0 && *position >= define && *position < e.defs.defineBlockEnd)
        return std::nullopt;
    c.position = *position;
    return c;
}

bool LoadGame(Engine& e, int32_t n) {
    return LoadGameAs(e, "save" + std::to_string(n));
}

bool LoadGameAs(Engine& e, const std::string& base) {
    e.play.savePoint.backlogAppended = false;
    const auto path = PathForReading(e.writes, e.gameFolder, SaveFileName(e, base, ".dat"));
    std::error_code ec;
    // A slot that does not exist is no error: false comes back without a message box.
    if (!std::filesystem::exists(path, ec)) return false;
    const auto bytes = ReadWholeFile(path);
    Surface copy;
    const bool copied =
        copy.LoadBmp(PathForReading(e.writes, e.gameFolder, SaveFileName(e, base, ".ss"))) ==
        BmpError::None;
    // A file that exists but cannot be read goes on as empty bytes and is refused like a damaged
    // slot.
    const std::string_view read = bytes ? std::string_view(*bytes) : std::string_view();
    // LoadSaveBytes ends by recording a save point, which asks the page history to keep the page
    // being left. The flag tells it that this is a load.
    e.play.pages.loading = true;
    const bool loaded = LoadSaveBytes(e, read, copied ? &copy : nullptr);
    e.play.pages.loading = false;
    // A refused slot returns before the history is forgotten, so the player can still go back a
    // page.
    if (!loaded) return false;
    ForgetPages(e);  // a load starts another way through the story
    return true;
}

bool LoadSaveBytes(Engine& e, std::string_view bytes, const Surface* backgroundCopy) {
    e.play.savePoint.backlogAppended = false;
    auto slot = ParseSlot(e, bytes);
    if (!slot) {
        // A damaged slot is refused; the game goes on as it was.
        e.platform.dialogs.MessageBox("エラー", "セーブデータが壊れています。", BoxButtons::Ok,
                                      BoxIcon::None);
        return false;
    }
    const PlayState& p = slot->state;
    // The slot has passed its checks; from here on the old play is overwritten.
    Silence(e);
    std::deque<std::string> pages, tags;
    for (const auto& [page, tag] : slot->backlog) {
        pages.push_back(page);
        tags.push_back(tag);
    }
    e.play.backlog.Restore(std::move(pages), std::move(tags));
    // This must come before RestoreResources, which reads the names of the background, standing
    // pictures and sprites from the stores filled here.
    ExchangePlayState(e, slot->state, Toward::Stores);
    e.defs.script.pos = slot->position;
    TextWindow& w = e.play.textWindow;
    w.cursor = TextCursor{};
    w.shown = w.composed = false;
    ScreenBuffers& s = e.screen;
    // The layer's pixels, its coverage and the blank flag describe the same text and have to
    // change together.
    std::fill(s.textLayer.pixels.begin(), s.textLayer.pixels.end(), 0);
    std::fill(s.textCoverage.begin(), s.textCoverage.end(), 0);
    s.textBlank = true;
    RestoreResources(e, backgroundCopy, p);

    ComposeScreen(e, nullptr);
    RunEffect(e, 1, 0, "", nullptr);
    e.play.display.ForgetButtons(e.defs.display.buttonBase);
    // Recorded once the values and the script position are the slot's, so that a save made right
    // after the load gives the same place.
    RecordSavePoint(e);
    if (!e.defs.saves.loadRoutine.empty()) {
        if (e.play.callStack.count >= CallStack::kCapacity) {
            ThrowScriptFault("スタックエラー", "gosub文のせいでスタックが溢れました。");
        }
        // The routine returns to the loaded place through this entry. It is pushed after the save
        // point was recorded; otherwise a save would carry the entry, and each load of such a save
        // would add another.
        e.play.callStack.Push(e.defs.script.pos);
        GotoLabel(e, e.defs.saves.loadRoutine);
    }
    return true;
}

LineColons PositionToLineColons(const Script& s, int32_t position) {
    LineColons at;
    const char* data = s.buffer.data();
    const size_t size = std::strlen(data);
    // Positions below 0 or past the end are brought into the script before counting.
    const size_t end = std::min(static_cast<size_t>(std::max(position, 0)), size);
    at.line = static_cast<int32_t>(std::count(data, data + end, '\n'));
    // The colons of its line up to the position itself.
    size_t lineStart = end;
    while (lineStart > 0 && data[lineStart - 1] != '\n')
        --lineStart;
    const size_t last = end < size ? end + 1 : size;
    at.colons = static_cast<int32_t>(std::count(data + lineStart, data + last, ':'));
    return at;
}

std::optional<int32_t> LineColonsToPosition(const Script& s, int32_t line, int32_t colons) {
    if (line < 0 || colons < 0) return std::nullopt;
    const char* data = s.buffer.data();
    const size_t size = std::strlen(data);  // up to the NUL that ends the script
    size_t p = 0;
    for (int32_t i = 0; i < line; ++i) {
        const void* nl = std::memchr(data + p, '\n', size - p);
        if (!nl) return std::nullopt;
        p = static_cast<size_t>(static_cast<const char*>(nl) - data) + 1;
    }
    for (int32_t i = 0; i < colons; ++i) {
        while (p < size && data[p] != ':' && data[p] != '\n')
            ++p;
        // The search stops at the line's end, so a line with fewer colons than asked for gives no
        // position rather than one on a later line.
        if (p >= size || data[p] != ':') return std::nullopt;
        ++p;
    }
    return static_cast<int32_t>(p);
}

std::optional<std::string> AppendedSaveText(std::string_view bytes) {
    if (bytes.size() < 3 || bytes.back() != '*') return std::nullopt;
    // Backwards from the third-last byte to the opening quote.
    size_t p = bytes.size() - 3;
    while (p > 0 && bytes[p] != '"')
        --p;
    if (bytes[p] != '"') return std::nullopt;
    const size_t close = bytes.find('"', p + 1);
    // No second quote means that the star did not follow a closing one.
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(bytes.substr(p + 1, close - p - 1));
}

}  // namespace tolv
