// The desktop backend under Qt's offscreen platform: the window's picture
// area and menu bar, a click reaching InputState, Alt+Enter, the volume dialog,
// the sound output.
#include <gtest/gtest.h>

#include <SDL.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/ShiftJis.h"
#include "core/WholeFiles.h"
#include "engine/Engine.h"
#include "engine/MenuBarActions.h"
#include "engine/Startup.h"
#include "engine/WindowProcedure.h"
#include "engine/text/TextDrawing.h"
#include "platform/KeyNames.h"
#include "platform/Recorder.h"
#include "platform/desktop/DebuggerWindow.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tolv {
namespace {

int argc = 1;
char arg0[] = "desktop_test";
char* argv[] = {arg0, nullptr};

// The window's settings (its place, size and scaling) go to a folder of
// this run's own: no run sees what another left.
[[maybe_unused]] const bool kOwnSettings = [] {
    char pattern[] = "/tmp/tolvconfig-XXXXXX";
    return ::mkdtemp(pattern) && ::setenv("XDG_CONFIG_HOME", pattern, 1) == 0;
}();

QMainWindow* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(w)) return main;
    }
    return nullptr;
}

// The desktop backend on Qt's offscreen platform, its 640 x 480 window shown.
std::unique_ptr<Platform> OffscreenPlatform() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto platform = CreateDesktopPlatform(argc, argv);
    platform->CreateMainWindow(640, 480);
    platform->ShowMainWindow();
    return platform;
}

// A mono 16-bit WAV file of `ms` milliseconds at one level.
void WriteWav(const std::filesystem::path& path, int ms, int16_t level) {
    const uint32_t frames = 44100u * static_cast<uint32_t>(ms) / 1000u;
    const uint32_t bytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(bytes);
    for (uint32_t f = 0; f < frames; ++f)
        u16(static_cast<uint16_t>(level));
}

// Pumps until a message reaches the window procedure.
void PumpUntilHandled(Engine& e) {
    for (int i = 0; i < 100 && !PumpMessage(e, WaitAccepts::Input); ++i)
        QApplication::processEvents();
}

TEST(DesktopPlatform, WindowMenuInputAndDialogs) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto platform = CreateDesktopPlatform(argc, argv);
    EXPECT_GE(platform->ScreenDepth(), 16);

    char pattern[] = "/tmp/tolvdesk-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "0.txt")
        << ";mode400\n*define\nautomode\ngame\n*start\nmov %1, 9\nend\n";
    Engine engine(*platform, folder, folder);
    EXPECT_EQ(RunEngine(engine), ExitKind::End);
    EXPECT_EQ(engine.vars.num[1], 9);

    // The sound output opened (SDL's dummy driver here) and plays in real
    // time: a 100 ms sound has ended 400 ms later.
    EXPECT_TRUE(engine.sound.initialised);
    auto tenth = std::make_shared<SoundData>();
    tenth->samples.assign(2 * 4410, 0.25f);
    engine.sound.mixer.Load(5, tenth);
    engine.sound.mixer.Play(5, false);
    EXPECT_TRUE(engine.sound.mixer.Sounding(5));
    platform->Sleep(400);
    EXPECT_FALSE(engine.sound.mixer.Sounding(5));
    EXPECT_TRUE(engine.sound.mixer.TakeEnded(5));

    QMainWindow* window = MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->centralWidget()->width(), 400);
    EXPECT_EQ(window->centralWidget()->height(), 300);
    // automode keeps every entry; the player's aids come after them.
    EXPECT_EQ(window->menuBar()->actions().size(), 11);

    // A click on the picture reaches InputState, at picture coordinates.
    QWidget* picture = window->centralWidget();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 40),
                        picture->mapToGlobal(QPointF(30, 40)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(picture, &release);
    PumpUntilHandled(engine);
    EXPECT_TRUE(engine.input.leftClicked);
    EXPECT_EQ(engine.input.clickX, 30);
    EXPECT_EQ(engine.input.clickY, 40);

    // Queued releases: dropped before a wait, or taken by the trap check.
    engine.input.leftClicked = false;
    QApplication::sendEvent(picture, &release);
    platform->DropQueuedClicks();
    EXPECT_FALSE(PumpMessage(engine, WaitAccepts::Input) && engine.input.leftClicked);
    QApplication::sendEvent(picture, &release);
    EXPECT_TRUE(platform->TakeQueuedLeftRelease());
    EXPECT_FALSE(platform->TakeQueuedLeftRelease());

    // Escape held, as the widget saw it, and only while the window is active.
    // The checks below need the window active: a window system that will not
    // make it so fails here rather than leaving them unchecked.
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow()) << "the window cannot be made active here";
    QKeyEvent escapeDown(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(picture, &escapeDown);
    EXPECT_TRUE(platform->KeyHeld("Escape"));
    QKeyEvent escapeUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(picture, &escapeUp);
    EXPECT_FALSE(platform->KeyHeld("Escape"));
    {
        QWidget other;
        other.show();
        other.activateWindow();
        QApplication::processEvents();
        QApplication::sendEvent(picture, &escapeDown);
        ASSERT_FALSE(window->isActiveWindow()) << "another window cannot be made active here";
        EXPECT_FALSE(platform->KeyHeld("Escape"));
        QApplication::sendEvent(picture, &escapeUp);
    }
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    while (PumpMessage(engine, WaitAccepts::Input)) {
    }

    // The arrow keys, the report keys and the left button, held while the
    // window is active.
    {
        for (const auto& [key, name] :
             {std::pair{Qt::Key_Up, "Up"}, std::pair{Qt::Key_Down, "Down"},
              std::pair{Qt::Key_PageUp, "PageUp"}, std::pair{Qt::Key_F5, "F5"},
              std::pair{Qt::Key_Z, "Z"}}) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(picture, &down);
            EXPECT_TRUE(platform->KeyHeld(name)) << name;
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(picture, &up);
            EXPECT_FALSE(platform->KeyHeld(name)) << name;
        }
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 40),
                          picture->mapToGlobal(QPointF(30, 40)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(picture, &press);
        EXPECT_TRUE(platform->KeyHeld(kLeftButton));
        QApplication::sendEvent(picture, &release);
        EXPECT_FALSE(platform->KeyHeld(kLeftButton));
        // Moving the pointer reaches the game as a move there.
        platform->MovePointer(12, 34);
        while (PumpMessage(engine, WaitAccepts::Input) &&
               engine.input.lastMessage != kMsgMouseMove) {
        }
        EXPECT_EQ(engine.input.mouseX, 12);
        EXPECT_EQ(engine.input.mouseY, 34);
    }
    while (PumpMessage(engine, WaitAccepts::Input)) {
    }
    // A posted pointer move arrives as a move; moves posted one after
    // another arrive as one.
    for (int i = 0; i < 50; ++i)
        platform->PostPointerMove();
    PumpUntilHandled(engine);
    EXPECT_EQ(engine.input.lastMessage, kMsgMouseMove);
    int moves = 0;
    while (PumpMessage(engine, WaitAccepts::Input))
        moves += engine.input.lastMessage == kMsgMouseMove ? 1 : 0;
    EXPECT_EQ(moves, 0);

    // Alt+Enter enters full screen and leaves it again.
    for (bool full : {true, false}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
        QApplication::sendEvent(picture, &key);
        PumpUntilHandled(engine);  // the accelerator's command
        PumpUntilHandled(engine);  // the command it posts
        EXPECT_EQ(engine.window.fullScreen, full);
        EXPECT_EQ(window->isFullScreen(), full);
    }
    EXPECT_EQ(window->centralWidget()->width(), 400);

    // The volume dialog applies what its bars say. The dialog is closed
    // whatever the checks find, so that a failure cannot leave it open.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        EXPECT_EQ(dialog->windowTitle(), QString("ボリュームの設定"));
        const auto bars = dialog->findChildren<QSlider*>();
        EXPECT_EQ(bars.size(), 3);
        for (int i = 0; i < bars.size(); ++i)
            bars[i]->setValue(10 * (i + 1));
        dialog->reject();
    });
    RunMenuCommand(engine, 40024);
    EXPECT_EQ(engine.settings.voiceVolume, 10);
    EXPECT_EQ(engine.settings.seVolume, 20);
    EXPECT_EQ(engine.settings.bgmVolume, 30);

    // The game's timer goes on ticking behind a modal box.
    // The box closes once four ticks have come, or after five seconds (a
    // slow sanitizer build must not decide the outcome).
    int ticks = 0;
    platform->SetModalTick([&ticks] {
        ++ticks;
        return false;
    });
    QElapsedTimer open;
    open.start();
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&ticks, &open] {
        if (ticks < 4 && open.elapsed() < 5000) return;
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    closer.start();
    platform->MessageBox("t", "x", BoxButtons::Ok, BoxIcon::None);
    closer.stop();
    platform->SetModalTick(nullptr);
    EXPECT_GE(ticks, 4);

    // The engine's own font configuration maps the face games ask for to the
    // packaged Gothic, the file headless runs draw with, and lists it.
    EXPECT_EQ(platform->FontFile(Utf8ToSjis("ＭＳ ゴシック")), kHeadlessFontFile);
    EXPECT_EQ(platform->FontFile("MS Gothic"), kHeadlessFontFile);
    const auto faces = platform->FontFaces();
    EXPECT_NE(std::find(faces.begin(), faces.end(), "IPAGothic"), faces.end());

    // One text on the desktop and headless gives the same pixels.
    HeadlessPlatform headless;
    Engine quiet(headless, folder, folder);
    quiet.screen.width = engine.screen.width;
    quiet.screen.height = engine.screen.height;
    for (Engine* e : {&engine, &quiet}) {
        e->screen.CreateSurfaces();
        e->screen.CreateTextLayer();
        e->play.textWindow.FitScreen(e->screen.width, e->screen.height);
        e->play.textWindow.currentFace = Utf8ToSjis("ＭＳ ゴシック");
        MakeLineFont(*e);
        DrawGlyph(*e, Utf8ToSjis("漢"), 10, 10, true);
        e->play.textWindow.glyphStyle = 2;
        DrawTextString(*e, Utf8ToSjis("字ab"), 1, 1, 0xFFFF00);
    }
    EXPECT_EQ(engine.screen.display.pixels, quiet.screen.display.pixels);
    EXPECT_EQ(engine.screen.textCoverage, quiet.screen.textCoverage);
    std::filesystem::remove_all(folder);
}

// The sound thread lowers the music under voices while the script plays
// A controller plugged in while the game runs (an SDL virtual one): its
// buttons reach the game as clicks, keys and the wheel, held ones count as
// held keys, the stick moves the pointer, and unplugging it lets go.
TEST(DesktopPlatform, GameControllerActsAsTheMouseAndKeys) {
    auto platform = OffscreenPlatform();
    QMainWindow* window = MainWindow();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    platform->MovePointer(100, 200);
    while (platform->Pump(WaitAccepts::Input)) {
    }

    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    // What the platform sends for one change of the controller.
    auto after = [&](const std::function<void()>& change) {
        change();
        std::vector<InputEvent> sent;
        for (int i = 0; i < 3; ++i) {
            while (auto ev = platform->Pump(WaitAccepts::Input))
                sent.push_back(*ev);
            QThread::msleep(20);
        }
        return sent;
    };
    after([] {});  // the controller is opened as it arrives
    auto button = [&](SDL_GameControllerButton b, bool down) {
        return after([&] { SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0); });
    };
    using K = InputEvent::Kind;
    auto kinds = [](const std::vector<InputEvent>& sent) {
        std::vector<K> out;
        for (const InputEvent& ev : sent)
            if (ev.kind != K::Move) out.push_back(ev.kind);
        return out;
    };

    std::vector<InputEvent> sent = button(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_EQ(kinds(sent), std::vector<K>{K::LeftDown});
    EXPECT_TRUE(platform->KeyHeld(kLeftButton));
    sent = button(SDL_CONTROLLER_BUTTON_A, false);
    ASSERT_EQ(kinds(sent), std::vector<K>{K::LeftUp});
    EXPECT_EQ(sent.back().x, 100);  // where the pointer is
    EXPECT_EQ(sent.back().y, 200);
    EXPECT_FALSE(platform->KeyHeld(kLeftButton));
    EXPECT_EQ(kinds(button(SDL_CONTROLLER_BUTTON_B, true)), std::vector<K>{K::RightDown});
    button(SDL_CONTROLLER_BUTTON_B, false);
    sent = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    ASSERT_EQ(kinds(sent), std::vector<K>{K::Wheel});
    EXPECT_EQ(sent[0].value, 1);
    button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    sent = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    ASSERT_EQ(kinds(sent), std::vector<K>{K::Key});
    EXPECT_EQ(sent[0].key, "Down");
    EXPECT_TRUE(platform->KeyHeld("Down"));
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_FALSE(platform->KeyHeld("Down"));

    // The stick tilted right moves the pointer right, and it stays in the picture.
    sent = after([&] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767); });
    for (int i = 0; i < 10; ++i) {
        std::vector<InputEvent> more = after([] {});
        sent.insert(sent.end(), more.begin(), more.end());
    }
    after([&] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0); });
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().kind, K::Move);
    EXPECT_GT(sent.back().x, 110);
    EXPECT_LE(sent.back().x, 639);
    EXPECT_EQ(sent.back().y, 200);

    // The skip shoulder held is Ctrl held; unplugging the controller lets go.
    sent = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    ASSERT_EQ(kinds(sent), std::vector<K>{K::Key});
    EXPECT_EQ(sent[0].key, "Ctrl");
    EXPECT_TRUE(platform->KeyHeld("Ctrl"));
    SDL_JoystickClose(pad);
    sent = after([&] { SDL_JoystickDetachVirtual(device); });
    ASSERT_EQ(kinds(sent), std::vector<K>{K::KeyUp});
    EXPECT_FALSE(platform->KeyHeld("Ctrl"));
}

// voice after voice over intro-and-loop music and changes the volumes: the
// thread shares only the music level with the game (the ThreadSanitizer
// build runs this test), and the level ends where the script left it.
TEST(DesktopPlatform, DuckingBesideVoicesAndVolumeChanges) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto platform = CreateDesktopPlatform(argc, argv);
    char pattern[] = "/tmp/tolvdesk-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::filesystem::path folder = pattern;
    WriteWav(folder / "intro.wav", 150, 4000);
    WriteWav(folder / "loop.wav", 100, 2000);
    WriteWav(folder / "voice.wav", 40, 3000);
    std::ofstream(folder / "0.txt") << ";mode400\n*define\nautomode\ngame\n*start\n"
                                       "bgmdownmode 1\nloopbgm \"intro.wav\", \"loop.wav\"\n"
                                       "for %1 = 1 to 30\ndwave 0, \"voice.wav\"\n"
                                       "bgmvol %1 * 3\nvoicevol 100 - %1\nwait 15\nnext\n"
                                       "wait 400\ngetbgmvol %2\nend\n";
    Engine engine(*platform, folder, folder);
    EXPECT_EQ(RunEngine(engine), ExitKind::End);
    EXPECT_EQ(engine.vars.num[2], 90);      // raised again once the voices ended
    EXPECT_EQ(engine.sound.introState, 2);  // the loop took over from the intro
    std::filesystem::remove_all(folder);
}

// A movie on the desktop: its pictures in the window at their times on the
// clock of its sound, which SDL's output takes in real time.
TEST(DesktopPlatform, MoviePlaysOnTheClockOfItsSound) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TOLVARINE_MODULE_DIR", TOLVARINE_MODULE_DIR, 0);
    auto platform = CreateDesktopPlatform(argc, argv);
    char pattern[] = "/tmp/tolvdesk-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::filesystem::path folder = pattern;
    const std::string make = std::string(TOLVARINE_MAKE_MOVIE) + " " + (folder / "m.avi").string() +
                             " --video mjpeg --audio pcm --frames 50 >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::ofstream(folder / "0.txt") << "*define\ngame\n*start\nresettimer\n"
                                       "mpegplay \"m.avi\", 0\ngettimer %1\nend\n";
    Engine engine(*platform, folder, folder);
    EXPECT_EQ(RunEngine(engine), ExitKind::End);
    // Two seconds of sound, taken by the output in real time: never sooner.
    // A slow build (the sanitizers) takes longer and shows fewer pictures
    // (late ones are dropped); the movie still ends with its sound.
    EXPECT_GE(engine.vars.num[1], 1950);
    EXPECT_GE(engine.movie.framesShown, 1);
    EXPECT_FALSE(engine.movie.playing);
    std::filesystem::remove_all(folder);
}

// The input dialog: a refused text keeps it open under its box, Escape is
// ignored without a default text and gives the default with one, given
// layout values are points; the text field passes Tab to the engine.
TEST(DesktopPlatform, InputDialogAndTextField) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto platform = CreateDesktopPlatform(argc, argv);
    platform->CreateMainWindow(640, 480);
    platform->ShowMainWindow();
    InputDialogRequest request;
    request.caption = "文字列入力";
    request.prompt = Utf8ToSjis("名前は？");
    request.check = [](std::string_view text) {
        return text == "bad" ? InputRefusal{"文字列入力", "全て全角文字で入力してください。"}
                             : InputRefusal{};
    };
    request.layout = std::array<int, 4>{300, 90, 150, 24};
    bool refused = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return ADD_FAILURE() << "no dialog";
        auto* edit = dialog->findChild<QLineEdit*>();
        auto* button = dialog->findChild<QPushButton*>();
        EXPECT_EQ(dialog->windowTitle(), QString("文字列入力"));
        EXPECT_EQ(button->text(), QString("決定"));
        const double dpi = dialog->screen()->logicalDotsPerInchX();
        EXPECT_EQ(dialog->width(), static_cast<int>(300 * dpi / 72));
        EXPECT_EQ(edit->height(),
                  static_cast<int>(24 * dialog->screen()->logicalDotsPerInchY() / 72));
        // Escape without a default text: nothing happens.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
        EXPECT_TRUE(dialog->isVisible());
        edit->setText("bad");
        QTimer::singleShot(0, [&, edit, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            refused = box && box->text() == QString("全て全角文字で入力してください。");
            if (box) box->accept();
            QTimer::singleShot(0, [edit, button] {
                edit->setText("ok");
                button->click();
            });
        });
        button->click();
    });
    EXPECT_EQ(platform->InputDialog(request), "ok");
    EXPECT_TRUE(refused);

    request.defaultText = Utf8ToSjis("ゆうき");
    request.layout.reset();
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return ADD_FAILURE() << "no dialog";
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
    });
    EXPECT_EQ(platform->InputDialog(request), Utf8ToSjis("ゆうき"));

    TextFieldRequest field;
    field.left = 10;
    field.top = 10;
    field.right = 200;
    field.bottom = 30;
    field.fontWidth = 8;
    field.fontHeight = 16;
    field.text = "x";
    platform->OpenTextField(field);
    QLineEdit* edit = MainWindow()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(edit, &typed);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(edit, &tab);
    EXPECT_EQ(platform->TextFieldText(), "xa");
    std::optional<InputEvent> got;
    for (int i = 0; i < 100 && !got; ++i) {
        QApplication::processEvents();
        got = platform->Pump(WaitAccepts::Input);
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, InputEvent::Kind::Key);
    EXPECT_EQ(got->key, "Tab");
    platform->CloseTextField();
    EXPECT_EQ(platform->TextFieldText(), "");
}

QWidget* DebuggerWindowShown() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QString::fromUtf8("デバッグウィンドウ")) return w;
    }
    return nullptr;
}

// A breakpoint on the desktop: the debugger's window comes up beside the
// game at the stop, and its buttons step and continue the run.
TEST(DesktopPlatform, DebuggerWindowStopsAndGoesOn) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto platform = CreateDesktopPlatform(argc, argv);
    char pattern[] = "/tmp/tolvdesk-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "0.txt") << ";mode400\n*define\ngame\n*start\nmov %1, 1\n"
                                       "mov %2, 2\nmov %3, 3\nend\n";
    Engine engine(*platform, folder, folder);
    engine.debug.breakpoints.push_back(Breakpoint{"0.txt:6"});
    engine.debug.watches = {"%1", "%2"};
    // At the first stop: a breakpoint and a watch typed in, one breakpoint
    // that names nothing, a watch removed, then "ステップ"; "続行" at the
    // others. What the window showed is noted at each stop.
    std::vector<QString> shown;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* window = DebuggerWindowShown();
        if (!window || !engine.debug.stopped || engine.debug.resume) return;
        QStringList texts;
        for (QLabel* label : window->findChildren<QLabel*>())
            texts << label->text();
        for (QPlainTextEdit* pane : window->findChildren<QPlainTextEdit*>())
            texts << pane->toPlainText();
        shown.push_back(texts.join('\n'));
        auto click = [window](const char* caption) {
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                if (button->text() == QString::fromUtf8(caption)) button->click();
            }
        };
        if (shown.size() == 1) {
            QLineEdit* entry = window->findChild<QLineEdit*>();
            for (auto [text, caption] :
                 {std::pair{"0.txt:8", "ブレーク"}, std::pair{"%3", "ウォッチ"},
                  std::pair{"*nosuch", "ブレーク"}, std::pair{"%1", "削除"}}) {
                entry->setText(QString::fromUtf8(text));
                click(caption);
            }
        }
        click(shown.size() == 1 ? "ステップ" : "続行");
    });
    driver.start(20);
    EXPECT_EQ(RunEngine(engine), ExitKind::End);
    EXPECT_EQ(engine.vars.num[3], 3);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].contains("0.txt:6  停止中: break 0.txt:6")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(">     6  mov %2, 2")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("%1 = 1\n%2 = 0")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains("0.txt:7  停止中: step")) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains("%2 = 2\n%3 = 0")) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains("0.txt:6\n0.txt:8")) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains("--break *nosuch: the script has no label *nosuch"))
        << shown[1].toStdString();
    EXPECT_TRUE(shown[2].contains("0.txt:8  停止中: break 0.txt:8")) << shown[2].toStdString();
    EXPECT_TRUE(shown[2].contains("%3 = 3")) << shown[2].toStdString();
    std::filesystem::remove_all(folder);
}

// A play recorded on the desktop (its backend driven offscreen by key and
// mouse events, as a player would) and replayed headless from the events
// file: a click, a save and a load through the right-click menu, a choice,
// the backlog, and the close question; both runs end with the same
// variables, text and picture.
TEST(DesktopPlatform, ARecordedPlayReplaysHeadless) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string script =
        "*define\nrmenu \"セーブ\", save, \"ロード\", load, \"ログ\", lookback, \"終了\", end\n"
        "savenumber 3\ngame\n*start\ntextspeed 0\nrnd %5, "
        "1000\n一行目のテキスト。\\\n二行目、乱数は%5。\\\n"
        "select \"右へ\", *right, \"左へ\", *left\n*right\nmov %1, 1\n右へ進んだ。\\\n"
        "goto *done\n*left\nmov %1, 2\n左へ進んだ。\\\n*done\nmov %2, %1 * 10 + %5\n"
        "最後のページ。\\\n*again\nclick\ngoto *again\n";
    auto makeGame = [&script] {
        char pattern[] = "/tmp/tolvdesk-XXXXXX";
        EXPECT_TRUE(::mkdtemp(pattern));
        const std::filesystem::path folder = pattern;
        std::ofstream(folder / "0.txt") << Utf8ToSjis(script);
        return folder;
    };
    const std::filesystem::path played = makeGame(), replayed = makeGame();
    const std::filesystem::path events = played / "play.events";

    std::unique_ptr<Platform> backend = CreateDesktopPlatform(argc, argv);
    auto recorder = std::make_unique<Recorder>(*backend, 4242);
    ASSERT_TRUE(recorder->Open(events, "the test game"));
    Engine desktop(recorder->RecordedPorts(), played, played);
    desktop.seed = 4242;
    // What the player does, each step some time after the one before: the
    // menus and the choice by the pointer, where the game draws them.
    struct Step {
        int afterMs;
        const char* action;
        int x = 0, y = 0;
    };
    const Step steps[] = {
        {600, "click"},                           // to the second page
        {400, "rclick"},                          // the menu
        {300, "move", 300, 197}, {100, "click"},  // save
        {300, "move", 150, 250}, {100, "click"},  // slot 1
        {300, "move", 240, 280}, {100, "click"},  // yes
        {500, "move", 320, 400}, {100, "click"},  // to the choice
        {400, "rclick"},                          // the menu
        {300, "move", 300, 225}, {100, "click"},  // load
        {300, "move", 150, 250}, {100, "click"},  // slot 1
        {300, "move", 240, 280}, {100, "click"},  // yes: the second page again
        {500, "move", 320, 400}, {100, "click"},  // to the choice
        {500, "move", 45, 56},   {100, "click"},  // the second choice
        {500, "move", 320, 400}, {100, "click"},  // to the last page
        {400, "wheel"},                           // the backlog
        {400, "click"},          {400, "click"},  // back, and on
        {500, "close"},                           // and yes to the question
    };
    size_t next = 0;
    QElapsedTimer since;
    int64_t due = -1;
    QPointF at(320, 400);
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
            return;
        }
        QMainWindow* window = MainWindow();
        if (!window || !window->isVisible() || next >= std::size(steps)) return;
        if (due < 0) {
            since.start();
            due = steps[0].afterMs;
        }
        if (since.elapsed() < due) return;
        const Step& s = steps[next++];
        if (next < std::size(steps)) due += steps[next].afterMs;
        QWidget* picture = window->centralWidget();
        const std::string action = s.action;
        if (action == "move") at = QPointF(s.x, s.y);
        const QPointF global = picture->mapToGlobal(at);
        if (action == "move") {
            QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(picture, &move);
        } else if (action == "click" || action == "rclick") {
            const Qt::MouseButton b = action == "click" ? Qt::LeftButton : Qt::RightButton;
            QMouseEvent press(QEvent::MouseButtonPress, at, global, b, b, Qt::NoModifier);
            QApplication::sendEvent(picture, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, b, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(picture, &release);
        } else if (action == "wheel") {
            QWheelEvent wheel(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(picture, &wheel);
        } else if (action == "close") {
            window->close();
        }
    });
    driver.start(10);
    ASSERT_EQ(RunEngine(desktop), ExitKind::End);
    driver.stop();
    EXPECT_EQ(next, std::size(steps));
    EXPECT_EQ(desktop.vars.num[1], 2);  // the second choice

    auto text = ReadWholeFile(events);
    ASSERT_TRUE(text.has_value());
    std::string why;
    auto actions = ParseEvents(*text, why);
    ASSERT_TRUE(actions.has_value()) << why << "\n" << *text;
    HeadlessPlatform headless(std::move(*actions));
    EXPECT_EQ(headless.seed, 4242u);
    Engine replay(headless, replayed, replayed);
    replay.seed = headless.seed;
    EXPECT_EQ(RunEngine(replay), ExitKind::End) << *text;
    EXPECT_EQ(replay.vars.num, desktop.vars.num) << *text;
    EXPECT_EQ(replay.vars.str, desktop.vars.str);
    ASSERT_EQ(replay.transcript.size(), desktop.transcript.size()) << *text;
    for (size_t i = 0; i < replay.transcript.size(); ++i)
        EXPECT_EQ(replay.transcript[i], desktop.transcript[i]);
    EXPECT_EQ(replay.screen.display.pixels, desktop.screen.display.pixels);
    std::filesystem::remove_all(played);
    std::filesystem::remove_all(replayed);
}

// The debugger's window beside the game: on the roomier side, narrowed to
// the room there, at the screen's edge only when neither side has room.
TEST(DesktopPlatform, DebuggerWindowPlacement) {
    const QRect desk(0, 0, 1920, 1080);
    const QSize wanted(520, 640);
    struct Case {
        QRect game, expected;
    };
    const Case cases[] = {
        {QRect(100, 100, 640, 480), QRect(748, 100, 520, 640)},   // right, full width
        {QRect(1200, 300, 640, 480), QRect(672, 300, 520, 640)},  // left, full width
        {QRect(400, 50, 1200, 600), QRect(0, 50, 392, 640)},      // left, narrowed
        {QRect(0, 500, 1800, 1000), QRect(1400, 440, 520, 640)},  // no room: the edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BesideTheGame(desk, c.game, wanted), c.expected);
    }
}

// A rest with nothing due blocks in the event loop: a click posted while it
// rests ends it at once, long before its limit, and is the next input.
TEST(DesktopPlatform, ARestEndsWhenInputArrives) {
    auto platform = OffscreenPlatform();
    QMainWindow* window = MainWindow();
    ASSERT_NE(window, nullptr);
    while (platform->Pump(WaitAccepts::Input)) {
    }
    QWidget* picture = window->centralWidget();
    QTimer::singleShot(50, picture, [picture] {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 40),
                            picture->mapToGlobal(QPointF(30, 40)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(picture, &release);
    });
    const uint32_t start = platform->Now();
    platform->Rest(5, 20000);
    EXPECT_LT(platform->Now() - start, 10000u);
    std::optional<InputEvent> ev = platform->Pump(WaitAccepts::Player);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->kind, InputEvent::Kind::LeftUp);

    // With nothing arriving, the rest lasts its limit.
    const uint32_t quiet = platform->Now();
    platform->Rest(5, 120);
    EXPECT_GE(platform->Now() - quiet, 120u);
}

// The player's aids: a menu after the game's, and each aid's key on the
// window itself, working while the bar is hidden; both queue the aid's
// command.
TEST(DesktopPlatform, PlayerAidsMenuAndKeys) {
    auto platform = OffscreenPlatform();
    QMainWindow* window = MainWindow();
    ASSERT_NE(window, nullptr);
    char pattern[] = "/tmp/tolvaids-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    Engine engine(*platform, pattern, pattern);
    MakePlayerAidsMenu(engine);
    const std::vector<MenuItem> game = MenuBar::Resource().entries;
    platform->SetMenuBar(MenuDescription{&game, 1, &engine.aids.menu, engine.aids.menuVersion});
    const QList<QAction*> bar = window->menuBar()->actions();
    ASSERT_EQ(bar.size(), static_cast<qsizetype>(game.size() + 1));
    ASSERT_NE(bar.back()->menu(), nullptr);
    EXPECT_EQ(bar.back()->menu()->actions().size(), 6);

    // The bar hidden, as in full screen: the keys still reach the engine.
    platform->SetMenuBar(MenuDescription{nullptr, 0, &engine.aids.menu, engine.aids.menuVersion});
    EXPECT_TRUE(window->menuBar()->isHidden());
    while (platform->Pump(WaitAccepts::Input)) {
    }
    const std::pair<const char*, int> keys[] = {
        {"Shift+B", kAidBack},     {"Shift+S", kAidQuickSave}, {"Shift+L", kAidQuickLoad},
        {"Shift+C", kAidCopyPage}, {"Shift+H", kAidTextHook},  {"Shift+V", kAidVoice}};
    for (const auto& [key, id] : keys) {
        SCOPED_TRACE(key);
        QAction* found = nullptr;
        for (QAction* a : window->actions())
            if (a->shortcut() == QKeySequence(key)) found = a;
        ASSERT_NE(found, nullptr);
        found->trigger();
        std::optional<InputEvent> ev = platform->Pump(WaitAccepts::Player);
        ASSERT_TRUE(ev);
        EXPECT_EQ(ev->kind, InputEvent::Kind::Command);
        EXPECT_EQ(ev->value, id);
    }
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace tolv
