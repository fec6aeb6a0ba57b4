/*
 * Connects the engine to a browser page: the EM_JS functions at the top call into the page's
 * script, and the methods below turn engine types into the numbers, UTF-8 strings and JSON those
 * calls take. The constructor's flag picks the clock. On the real one, Pass cuts a wait into short
 * browser turns that also run the sound passes and refill the audio queue; on the virtual one it
 * advances clock_ at once and yields now and then. Input is polled from the page's queue by Pump.
 * A dialog is opened by one call, then AwaitDialog polls for the answer, closes it and returns a
 * number for the caller to interpret.
 */
#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <ctime>

#include "core/ShiftJis.h"
#include "core/Surface.h"
#include "platform/RunEnd.h"

// The page's side of each call is in resources/web/page.js (`Module.tolv`).
// clang-format off
EM_JS(void, tolv_window, (int width, int height), { Module.tolv.window(width, height); });
EM_JS(void, tolv_show, (), { Module.tolv.show(); });
EM_JS(void, tolv_title, (const char* utf8), { document.title = UTF8ToString(utf8); });
// subarray gives the page a view of the engine's memory, not a copy: the next present overwrites
// the same bytes, so whatever the page wants to keep it must copy during the call.
EM_JS(void, tolv_present, (const uint8_t* rgba, int width, int height, int left, int top,
                           int right, int bottom), {
    Module.tolv.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                        left, top, right, bottom);
});
EM_JS(void, tolv_menu, (const char* json), { Module.tolv.menu(JSON.parse(UTF8ToString(json))); });
EM_JS(int, tolv_full_screen, (int on), { return Module.tolv.fullScreen(on); });
// Takes one event off the front of the page's queue, or returns 0 with `out` untouched. `out` is a
// byte address, so out >> 2 is its index in HEAP32; four ints are written there in the order kind,
// x, y, value, which Pump reads back by position. A press held back for its release also holds
// back everything queued behind it.
EM_JS(int, tolv_next_event, (int* out, char* key, int keySize), {
    const q = Module.tolv.events;
    // Replayable: a button's press waits for its release, so that the two
    // reach the engine at two pumps running, as a replay's click does.
    if (Module.tolv.replayable && q.length && (q[0].kind == 1 || q[0].kind == 3) &&
        !q.some(e => e.kind == q[0].kind + 1))
        return 0;
    const ev = q.shift();
    if (!ev) return 0;
    HEAP32[out >> 2] = ev.kind;
    HEAP32[(out >> 2) + 1] = ev.x | 0;
    HEAP32[(out >> 2) + 2] = ev.y | 0;
    HEAP32[(out >> 2) + 3] = ev.value | 0;
    stringToUTF8(ev.key || "", key, keySize);
    return 1;
});
// Bit k of the mask stands for event kind k: kinds 0 and 2 make the mask 5. The result tells
// whether anything was removed; the other events keep their order.
EM_JS(int, tolv_drop_events, (int kindMask), {
    const before = Module.tolv.events.length;
    Module.tolv.events = Module.tolv.events.filter(ev => !(kindMask & (1 << ev.kind)));
    return Module.tolv.events.length != before;
});
// Removes the first release wherever it stands in the queue, so events ahead of it stay and are
// still delivered.
EM_JS(int, tolv_take_left_release, (), {
    const q = Module.tolv.events;
    const at = q.findIndex(e => e.kind == 2);
    if (at < 0) return 0;
    q.splice(at, 1);
    return 1;
});
// Only a move at the very end is replaced, which keeps moves in order with clicks: after "move,
// press" the new move is added behind the press, after "press, move" it takes the last one's
// place.
EM_JS(void, tolv_post_pointer_move, (), {
    const p = Module.tolv.pointer;
    if (!p) return;  // no move reaches a picture the pointer has not been over
    const q = Module.tolv.events;
    if (q.length && q[q.length - 1].kind == 0) q.pop();  // brought up to date, not joined
    q.push({kind : 0, x : p.x, y : p.y, value : 0, key : ""});
});
EM_JS(int, tolv_held, (const char* name), { return Module.tolv.held.has(UTF8ToString(name)); });
EM_JS(double, tolv_now, (), { return performance.now(); });
// Only opens the box and returns; the answer is polled afterwards through tolv_answer. The list,
// slider and input dialogs work the same way.
EM_JS(void, tolv_box, (const char* title, const char* text, int buttons, int icon), {
    Module.tolv.box(UTF8ToString(title), UTF8ToString(text), buttons, icon);
});
EM_JS(void, tolv_list, (const char* title, const char* json, int selected), {
    Module.tolv.list(UTF8ToString(title), JSON.parse(UTF8ToString(json)), selected);
});
EM_JS(void, tolv_sliders, (const char* title, const char* json), {
    Module.tolv.sliders(UTF8ToString(title), JSON.parse(UTF8ToString(json)));
});
EM_JS(int, tolv_slider_value, (int index), { return Module.tolv.sliderValue(index); });
EM_JS(void, tolv_input, (const char* caption, const char* prompt, const char* text), {
    Module.tolv.input(UTF8ToString(caption), UTF8ToString(prompt), UTF8ToString(text));
});
EM_JS(int, tolv_answer, (), { return Module.tolv.answer; });
EM_JS(int, tolv_dialog_text, (char* out, int size), {
    return stringToUTF8(Module.tolv.dialogText || "", out, size);
});
EM_JS(void, tolv_close_dialog, (), { Module.tolv.closeDialog(); });
EM_JS(int, tolv_audio_open, (), { return Module.tolv.audioOpen(); });
EM_JS(void, tolv_audio_close, (), { Module.tolv.audioClose(); });
EM_JS(int, tolv_audio_queued, (), { return Module.tolv.audioQueued(); });
// `count` is in frames of two floats, so a block of 1024 frames copies 2048 floats. slice makes a
// real copy, which lets TopUpAudio refill the same scratch buffer at once.
EM_JS(void, tolv_audio_push, (const float* frames, int count), {
    Module.tolv.audioPush(HEAPF32.slice(frames >> 2, (frames >> 2) + count * 2));
});
EM_JS(void, tolv_field_open, (int left, int top, int right, int bottom, int fontHeight,
                              const char* text), {
    Module.tolv.fieldOpen(left, top, right, bottom, fontHeight, UTF8ToString(text));
});
EM_JS(int, tolv_field_text, (char* out, int size), {
    return stringToUTF8(Module.tolv.fieldText(), out, size);
});
EM_JS(void, tolv_field_set, (const char* text), { Module.tolv.fieldSet(UTF8ToString(text)); });
EM_JS(void, tolv_field_focus, (), { Module.tolv.fieldFocus(); });
EM_JS(void, tolv_field_close, (), { Module.tolv.fieldClose(); });
EM_JS(void, tolv_open_address, (const char* utf8), { Module.tolv.openAddress(UTF8ToString(utf8)); });
EM_JS(void, tolv_clipboard, (const char* utf8), { Module.tolv.clipboard(UTF8ToString(utf8)); });
EM_JS(int, tolv_speak, (const char* utf8), { return Module.tolv.speak(UTF8ToString(utf8)); });
EM_JS(void, tolv_sync_saves, (), { Module.tolv.syncSaves(); });
// `waits` goes up only on the change from not waiting to waiting, so Pump can repeat the call
// every 10 ms and still count as one wait.
EM_JS(void, tolv_waiting, (int on, uint32_t now), {
    if (on && !Module.tolv.waiting) Module.tolv.waits++;
    Module.tolv.waiting = !!on;
    Module.tolv.clock = now;
});
// clang-format on

namespace tolv {
namespace {

// About 0.2 s of sound queued ahead: enough for the longest turn of a wait.
constexpr int kAudioAhead = 8820;
constexpr int kAudioBlock = 1024;
// Saves, global data and settings reach the browser's storage this often.
constexpr double kSyncEveryMs = 2000;
// A virtual clock gives the page its turn this often in real time.
constexpr double kYieldEveryMs = 16;

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Builds a JSON array of the items, calling itself for each popup. Captions come in Shift-JIS and
// are converted before they are escaped.
std::string MenuJson(const std::vector<MenuItem>& items) {
    std::string out = "[";
    for (const MenuItem& item : items) {
        // A size of 1 means only the opening bracket is there, so the first item gets no comma.
        if (out.size() > 1) out += ",";
        out += "{\"caption\":" + JsonString(SjisToUtf8(item.caption)) +
               ",\"id\":" + std::to_string(item.id) +
               ",\"checked\":" + (item.checked ? "true" : "false");
        if (item.isPopup) out += ",\"popup\":" + MenuJson(item.popup);
        out += "}";
    }
    return out + "]";
}

}  // namespace

WebPlatform::WebPlatform(bool virtualClock) : virtual_(virtualClock) {}

WebPlatform::~WebPlatform() {
    // The timed sync runs only from waits, so anything saved since the last one is handed over
    // here.
    tolv_sync_saves();
}

void WebPlatform::CreateMainWindow(int width, int height) {
    tolv_window(width, height);
}

void WebPlatform::ResizeMainWindow(int width, int height) {
    CreateMainWindow(width, height);
}

void WebPlatform::ShowMainWindow() {
    tolv_show();
}

void WebPlatform::SetWindowTitle(std::string_view utf8) {
    // A string_view need not end in a zero, but UTF8ToString reads up to one, hence the copy; the
    // other methods that take a view do the same.
    tolv_title(std::string(utf8).c_str());
}

void WebPlatform::Present(const Surface& frame) {
    // The right and bottom edges are inclusive, so a whole frame ends at width - 1 and height - 1.
    PresentRect(frame, 0, 0, frame.width - 1, frame.height - 1);
}

// The frame's rows are bottom-up blue, green, red; the canvas takes rows
// top-down, red, green, blue, alpha. Only the rectangle is converted.
void WebPlatform::PresentRect(const Surface& frame, int left, int top, int right, int bottom) {
    if (frame.Empty() || frame.bitsPerPixel != 24) return;
    const size_t size = static_cast<size_t>(frame.width) * frame.height * 4;
    // The buffer holds the whole picture and is kept between calls: a partial present converts
    // only its rectangle and leaves the rest as earlier presents made it.
    if (rgba_.size() != size) rgba_.assign(size, 255);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, frame.width - 1);
    bottom = std::min(bottom, frame.height - 1);
    for (int y = top; y <= bottom; ++y) {
        // Three bytes a pixel in, four out. In a frame 640 wide, the pixel at x 2, y 1 is written
        // at byte (640 + 2) * 4 = 2568, and blue 10, green 20, red 30 become 30, 20, 10, 255.
        const uint8_t* in = frame.Row(y) + left * 3;
        uint8_t* out = rgba_.data() + (static_cast<size_t>(y) * frame.width + left) * 4;
        for (int x = left; x <= right; ++x, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 255;
        }
    }
    tolv_present(rgba_.data(), frame.width, frame.height, left, top, right, bottom);
}

void WebPlatform::SetMenuBar(const MenuDescription& menu) {
    // Stands in for a null list, so the page gets an empty array for a missing menu.
    const std::vector<MenuItem> none;
    const std::string json = "{\"bar\":" + MenuJson(menu.entries ? *menu.entries : none) +
                             ",\"aids\":" + MenuJson(menu.aids ? *menu.aids : none) + "}";
    tolv_menu(json.c_str());
}

bool WebPlatform::SetFullScreen(bool on) {
    return tolv_full_screen(on ? 1 : 0) != 0;
}

void WebPlatform::OpenTextField(const TextFieldRequest& r) {
    tolv_field_open(r.left, r.top, r.right, r.bottom, r.fontHeight, SjisToUtf8(r.text).c_str());
}

std::string WebPlatform::TextFieldText() {
    // Large enough that the cut to 255 Shift-JIS bytes decides the length: 255 one-byte kana take
    // 765 bytes in UTF-8.
    char utf8[1024];
    tolv_field_text(utf8, sizeof utf8);
    return CutSjis(Utf8ToSjis(utf8), 255);
}

void WebPlatform::SetTextFieldText(std::string_view sjis) {
    tolv_field_set(SjisToUtf8(std::string(sjis)).c_str());
}

void WebPlatform::FocusTextField() {
    tolv_field_focus();
}

void WebPlatform::CloseTextField() {
    tolv_field_close();
}

std::optional<InputEvent> WebPlatform::Pump(WaitAccepts accepts) {
    int fields[4];
    char key[32];
    // Returns before the queue is touched, so what the player did meanwhile stays there for the
    // next wait that takes input.
    if (virtual_ && accepts == WaitAccepts::Nothing) return std::nullopt;
    // An empty queue ends the pump at once, except on the virtual clock in a wait for the player,
    // which stays in this loop until an event comes.
    while (!tolv_next_event(fields, key, sizeof key)) {
        if (!virtual_ || accepts != WaitAccepts::Player) return std::nullopt;
        // The clock stands still until the player acts.
        tolv_waiting(1, clock_.Now());
        // Hands control to the browser; without it the page's event handlers could not run and the
        // queue would stay empty.
        emscripten_sleep(10);
        // Pass is not reached while this loop stands still, so the saves are looked after here.
        SyncSavesWhenDue();
    }
    tolv_waiting(0, clock_.Now());
    InputEvent ev;
    ev.kind = static_cast<InputEvent::Kind>(fields[0]);
    ev.x = fields[1];
    ev.y = fields[2];
    ev.value = fields[3];
    ev.key = key;
    const bool modifier = ev.key == "Ctrl" || ev.key == "Shift" || ev.key == "Alt";
    if (virtual_ && modifier &&
        (ev.kind == InputEvent::Kind::Key || ev.kind == InputEvent::Kind::KeyUp)) {
        // On the virtual clock a modifier is reported as a change of held keys and never returned
        // as an event.
        if (onHeldChange) onHeldChange(ev.key, ev.kind == InputEvent::Kind::Key);
        return Pump(accepts);  // the same pump goes on, as a replay's does
    }
    return ev;
}

void WebPlatform::Rest(uint32_t turnMs, uint32_t) {
    Pass(turnMs);
}

bool WebPlatform::DropQueuedEvents(std::initializer_list<InputEvent::Kind> kinds) {
    int mask = 0;
    for (InputEvent::Kind k : kinds)
        mask |= 1 << static_cast<int>(k);
    return tolv_drop_events(mask) != 0;
}

bool WebPlatform::TakeQueuedLeftRelease() {
    return tolv_take_left_release() != 0;
}

void WebPlatform::PostPointerMove() {
    tolv_post_pointer_move();
}

bool WebPlatform::KeyHeld(std::string_view name) {
    return tolv_held(std::string(name).c_str()) != 0;
}

// The game's timer ticks behind the dialog on the real clock; the virtual
// clock stands still, and it ticks once, as behind a headless box.
int WebPlatform::AwaitDialog(const std::function<void()>& eachTurn) {
    // Virtual clock only: the single tick comes before the first look at the answer, and its
    // result is not used.
    if (virtual_) RunModalTick();
    int answer;
    // A negative answer means the dialog is still open.
    while ((answer = tolv_answer()) < 0) {
        if (virtual_) {
            emscripten_sleep(10);
        } else {
            // A turn of 30 ms on the real clock keeps the sound fed and the saves synced behind
            // the dialog.
            Pass(30);
            if (RunModalTick()) {
                // The throw skips the normal close below, so the dialog is taken off the page
                // first.
                tolv_close_dialog();
                throw RunEnd{ExitKind::Stopped};
            }
        }
        // Runs after the page's turn and before the next look at the answer, so a slider moved in
        // the same turn as the closing click is still read while the dialog is open.
        if (eachTurn) eachTurn();
    }
    tolv_close_dialog();
    return answer;
}

BoxAnswer WebPlatform::MessageBox(std::string_view title, std::string_view text, BoxButtons buttons,
                                  BoxIcon icon) {
    tolv_box(std::string(title).c_str(), std::string(text).c_str(), static_cast<int>(buttons),
             static_cast<int>(icon));
    const int answer = AwaitDialog();  // 0 the first button, 1 the second
    switch (buttons) {
        case BoxButtons::Ok:
            return BoxAnswer::Ok;
        case BoxButtons::OkCancel:
            return answer == 0 ? BoxAnswer::Ok : BoxAnswer::Cancel;
        case BoxButtons::YesNo:
            return answer == 0 ? BoxAnswer::Yes : BoxAnswer::No;
    }
    return BoxAnswer::Ok;
}

std::optional<int> WebPlatform::ChooseFromList(std::string_view title,
                                               const std::vector<std::string>& items,
                                               int selected) {
    std::string json = "[";
    for (const std::string& item : items) {
        if (json.size() > 1) json += ",";
        // Items go in without conversion, unlike menu captions, so they have to be UTF-8 already.
        json += JsonString(item);
    }
    json += "]";
    tolv_list(std::string(title).c_str(), json.c_str(), selected);
    const int answer = AwaitDialog();  // the index, or the item count for cancel
    // With three items, 0 to 2 are choices and 3 is cancel; an empty list can only give nullopt.
    if (answer >= static_cast<int>(items.size())) return std::nullopt;
    return answer;
}

void WebPlatform::VolumeDialog(std::array<int, 3> positions, bool musicBar,
                               const std::function<void(const std::array<int, 3>&)>& apply) {
    static const char* const kLabels[3] = {"効果音", "音声", "音楽"};
    std::string json = "[";
    // Without the music bar only two sliders are made, and the third position goes back to `apply`
    // as it came in.
    for (int i = 0; i < (musicBar ? 3 : 2); ++i) {
        if (i) json += ",";
        json += "{\"label\":" + JsonString(kLabels[i]) +
                ",\"min\":0,\"max\":100,\"value\":" + std::to_string(positions[i]) + "}";
    }
    json += "]";
    tolv_sliders("音量", json.c_str());
    std::array<int, 3> shown = positions;
    AwaitDialog([&] {
        std::array<int, 3> now = shown;
        for (int i = 0; i < (musicBar ? 3 : 2); ++i)
            now[i] = tolv_slider_value(i);
        // Called only when a slider has moved, with all three positions, so the change is heard
        // while the dialog is open.
        if (now != shown) apply(shown = now);
    });
    // Runs once more on closing even if nothing moved, so `apply` must bear being given the same
    // values again.
    apply(shown);
}

void WebPlatform::SliderDialog(std::string_view title, std::string_view label, int minimum,
                               int maximum, int value, const std::function<void(int)>& apply) {
    const std::string json =
        "[{\"label\":" + JsonString(label) + ",\"min\":" + std::to_string(minimum) +
        ",\"max\":" + std::to_string(maximum) + ",\"value\":" + std::to_string(value) + "}]";
    tolv_sliders(std::string(title).c_str(), json.c_str());
    int shown = value;
    AwaitDialog([&] {
        const int now = tolv_slider_value(0);
        if (now != shown) apply(shown = now);
    });
    // The dialog's answer is not looked at: however it was closed, the last value seen is applied.
    apply(shown);
}

std::string WebPlatform::InputDialog(const InputDialogRequest& request) {
    std::string text = SjisToUtf8(request.defaultText);
    for (;;) {
        tolv_input(request.caption.c_str(), SjisToUtf8(request.prompt).c_str(), text.c_str());
        const int answer = AwaitDialog();
        char typed[1024];
        // AwaitDialog has already closed the dialog here, so the page has to keep dialogText after
        // closeDialog.
        tolv_dialog_text(typed, sizeof typed);
        if (answer == 1) {  // Cancel: the default text, ignored without one
            // With no default text a cancel cannot end the dialog: it opens again with the text it
            // last started from. With one, the default is returned without going through `check`.
            if (request.defaultText.empty()) continue;
            return request.defaultText;
        }
        // Kept so that a refused entry is there to correct when the dialog opens again.
        text = typed;
        // The check sees the text already cut to 255 bytes, exactly what would be returned.
        const std::string sjis = CutSjis(Utf8ToSjis(text), 255);
        if (request.check) {
            const InputRefusal refusal = request.check(sjis);
            if (refusal.Refused()) {
                MessageBox(refusal.caption, refusal.message, BoxButtons::Ok, BoxIcon::Stop);
                continue;
            }
        }
        return sjis;
    }
}

bool WebPlatform::OpenAudio(AudioPull pull) {
    if (virtual_) {  // played on the virtual clock, heard by nobody
        clock_.OpenAudio(std::move(pull));
        return true;
    }
    if (!tolv_audio_open()) return false;
    // Has to be set before TopUpAudio, which does nothing without a source; filling the queue now
    // means sound is ready before the first wait.
    audio_ = std::move(pull);
    TopUpAudio();
    return true;
}

void WebPlatform::CloseAudio() {
    if (virtual_) {
        clock_.CloseAudio();
        return;
    }
    audio_ = nullptr;
    tolv_audio_close();
}

void WebPlatform::StartSoundThread(std::function<uint32_t(uint32_t)> pass) {
    if (virtual_) {
        clock_.StartSoundThread(std::move(pass));
        return;
    }
    soundPass_ = std::move(pass);
    // Makes the first pass due at the next turn of Pass.
    nextSoundPass_ = Now();
}

void WebPlatform::StopSoundThread() {
    clock_.StopSoundThread();
    soundPass_ = nullptr;
}

uint32_t WebPlatform::Now() {
    if (virtual_) return clock_.Now();
    // Set on the first call, so real time counts from then and not from the page's loading.
    static const double start = tolv_now();
    return static_cast<uint32_t>(tolv_now() - start);
}

void WebPlatform::Sleep(uint32_t ms) {
    Pass(ms);
}

void WebPlatform::RunSoundPasses() {
    const uint32_t now = Now();
    // The signed difference stays right when the 32-bit time wraps: due at 5 with now at
    // 0xFFFFFFFB gives 10, not yet due. A pass that returns 0 is put 1 ms ahead, so the loop ends;
    // passes missed during a long turn are not made up.
    while (soundPass_ && static_cast<int32_t>(nextSoundPass_ - now) <= 0)
        nextSoundPass_ = now + std::max<uint32_t>(1, soundPass_(now));
}

void WebPlatform::TopUpAudio() {
    if (!audio_) return;
    // Counts in frames and adds whole blocks: an empty queue gets nine, 9216 frames, and one
    // holding 8000 gets a single block.
    for (int queued = tolv_audio_queued(); queued < kAudioAhead; queued += kAudioBlock) {
        audioScratch_.resize(kAudioBlock * 2);
        audio_(audioScratch_.data(), kAudioBlock);
        tolv_audio_push(audioScratch_.data(), kAudioBlock);
    }
}

// The browser's turn, in pieces short enough that the sound never runs dry.
void WebPlatform::Pass(uint32_t ms) {
    if (virtual_) {
        clock_.Sleep(ms);
        // The page's turn now and then: the virtual clock runs as fast as it can.
        if (tolv_now() - lastYield_ >= kYieldEveryMs) {
            emscripten_sleep(0);
            // Read again after the yield, so the time the page took does not count towards the
            // next one.
            lastYield_ = tolv_now();
        }
    } else {
        const uint32_t end = Now() + ms;
        // The body runs before the test, so even a wait of 0 ms gives the page one turn.
        do {
            RunSoundPasses();
            TopUpAudio();
            const int32_t left = static_cast<int32_t>(end - Now());
            // At most 20 ms a slice: 50 ms goes as about 20, 20 and 10. If the sound work has
            // overrun the end, the floor of 0 keeps a negative rest from turning into a huge
            // unsigned sleep.
            emscripten_sleep(static_cast<unsigned>(std::clamp(left, 0, 20)));
        } while (static_cast<int32_t>(end - Now()) > 0);
        // Catches up on what fell due during the last slice before the engine goes on.
        RunSoundPasses();
        TopUpAudio();
    }
    SyncSavesWhenDue();
}

void WebPlatform::SyncSavesWhenDue() {
    if (tolv_now() - lastSync_ < kSyncEveryMs) return;
    lastSync_ = tolv_now();
    tolv_sync_saves();
}

std::tm WebPlatform::LocalTime() {
    // The machine's own time on both clocks; the virtual clock does not shift it.
    const std::time_t t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

// One face, as headless: the same pixels as every headless run.
std::vector<std::string> WebPlatform::FontFaces() {
    return {"IPAGothic"};
}

std::string WebPlatform::FontFile(std::string_view) {
    // The same file whatever face is asked for, matching the single name FontFaces lists.
    return "/tolvarine/ipag.ttf";
}

void WebPlatform::OpenWithDesktop(std::string_view utf8) {
    tolv_open_address(std::string(utf8).c_str());
}

void WebPlatform::SetClipboard(std::string_view utf8) {
    tolv_clipboard(std::string(utf8).c_str());
}

bool WebPlatform::Speak(std::string_view utf8) {
    return tolv_speak(std::string(utf8).c_str()) != 0;
}

}  // namespace tolv
