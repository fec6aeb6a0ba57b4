// The desktop window on a real X server with a window manager (Xvfb and
// openbox, started by scripts/test.sh on a 1600 x 900 screen, named by
// TOLVARINE_X11_DISPLAY): what the screen shows in full screen and in a
// resized window, clicks at scaled points, a window that stays where the
// player put it, and a stop signal while a box is open. Skipped without
// such a display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/ShiftJis.h"
#include "core/Surface.h"
#include "platform/MenuItem.h"
#include "platform/desktop/DesktopPlatform.h"

namespace tolv {
namespace {

int argc = 1;
char arg0[] = "window_x11_test";
char* argv[] = {arg0, nullptr};

// The X display to use, or null: the tests then skip.
const char* Display() {
    const char* display = std::getenv("TOLVARINE_X11_DISPLAY");
    return display && *display ? display : nullptr;
}

std::unique_ptr<Platform> XPlatform() {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", Display(), 1);
    char pattern[] = "/tmp/tolvx11config-XXXXXX";
    if (::mkdtemp(pattern)) ::setenv("XDG_CONFIG_HOME", pattern, 1);
    return CreateDesktopPlatform(argc, argv);
}

QMainWindow* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(w)) return main;
    }
    return nullptr;
}

// Lets the window system and Qt settle: events for `ms` of real time.
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// Waits up to 3 s for `done`, handling events.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 3000) return false;
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

QImage GrabScreen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// A 640 x 480 picture of one colour.
Surface Solid(uint32_t rgb) {
    Surface s;
    s.Create(640, 480);
    s.Fill(rgb);
    return s;
}

// The main window made, shown and painted one colour; null when it does
// not come up.
QMainWindow* ShowWindow(Platform& p, uint32_t rgb) {
    p.CreateMainWindow(640, 480);
    p.ShowMainWindow();
    p.Present(Solid(rgb));
    QMainWindow* window = MainWindow();
    if (!window || !WaitFor([&] { return window->isVisible(); })) return nullptr;
    return window;
}

// The engine's screen menu as the resource has it.
MenuItem ScreenPopup() {
    return MenuItem{Utf8ToSjis("画面"),
                    0,
                    false,
                    {MenuItem{Utf8ToSjis("フルスクリーン"), 40002, false, {}, false},
                     MenuItem{Utf8ToSjis("ウィンドウ"), 40003, true, {}, false}},
                    true};
}

// Runs an X client command on the test's display.
int X(const std::string& command) {
    return std::system(
        ("DISPLAY=" + std::string(Display()) + " " + command + " >/dev/null 2>&1").c_str());
}

// Pumps until a left press arrives; its place in picture pixels.
std::optional<QPoint> PressedAt(Platform& p) {
    std::optional<QPoint> at;
    WaitFor([&] {
        while (auto ev = p.Pump(WaitAccepts::Player)) {
            if (ev->kind == InputEvent::Kind::LeftDown) at = QPoint(ev->x, ev->y);
        }
        return at.has_value();
    });
    return at;
}

// The program on a game of the test's own under the test's display; its id.
pid_t StartGame(const std::filesystem::path& folder) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", Display(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("QT_QPA_PLATFORM");
        ::execl(TOLVARINE_BINARY, TOLVARINE_BINARY, folder.c_str(), nullptr);
        ::_exit(127);
    }
    return pid;
}

// Whether a window of that exact title comes up within 10 s.
bool WindowComesUp(const std::string& title) {
    for (int i = 0; i < 100; ++i) {
        if (X("xdotool search --name '^" + title + "$'") == 0) return true;
        ::usleep(100 * 1000);
    }
    return false;
}

TEST(DesktopWindow, FullScreenAndAResizedWindowScaleThePicture) {
    if (!Display()) GTEST_SKIP() << "no X display for window tests";
    auto p = XPlatform();
    QMainWindow* window = ShowWindow(*p, 0xFF0000);
    ASSERT_NE(window, nullptr);
    Settle(300);
    const QPoint placed = window->geometry().topLeft();
    // The game's own cursor, 16 x 16 at the game's size.
    char cursorName[] = "/tmp/tolvx11cursor-XXXXXX.png";
    ASSERT_GE(::mkstemps(cursorName, 4), 0);
    QImage arrow(16, 16, QImage::Format_RGB32);
    arrow.fill(Qt::white);
    ASSERT_TRUE(arrow.save(cursorName));
    const std::filesystem::path cursorFile = cursorName;
    ASSERT_TRUE(p->SetPointerFile(&cursorFile));
    EXPECT_EQ(window->centralWidget()->cursor().pixmap().size(), QSize(16, 16));

    // Full screen on 1600 x 900: 1200 x 900 at x = 200, black beside it.
    ASSERT_TRUE(p->SetFullScreen(true));
    ASSERT_TRUE(WaitFor([&] { return window->geometry().width() == 1600; }));
    Settle(500);
    // The cursor grows with the picture (900 / 480).
    EXPECT_EQ(window->centralWidget()->cursor().pixmap().size(), QSize(30, 30));
    QImage screen = GrabScreen();
    ASSERT_EQ(screen.width(), 1600);
    for (int y : {0, 450, 899}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(At(screen, 199, y), 0x000000u);
        EXPECT_EQ(At(screen, 200, y), 0xFF0000u);
        EXPECT_EQ(At(screen, 1399, y), 0xFF0000u);
        EXPECT_EQ(At(screen, 1400, y), 0x000000u);
    }
    // A click at a point of the scaled picture reaches that game pixel.
    X("xdotool mousemove 800 450 click 1");
    EXPECT_EQ(PressedAt(*p), QPoint(320, 240));
    X("xdotool mousemove 1390 890 click 1");
    EXPECT_EQ(PressedAt(*p), QPoint(634, 474));

    // Back in a window, where it was.
    ASSERT_TRUE(p->SetFullScreen(false));
    ASSERT_TRUE(WaitFor([&] { return window->geometry().width() == 640; }));
    Settle(300);
    EXPECT_EQ(window->geometry().topLeft(), placed);

    // A window made wider than the picture: the picture as high as the area,
    // centred, black at its sides.
    window->resize(1000, 480);
    ASSERT_TRUE(WaitFor([&] { return window->centralWidget()->width() == 1000; }));
    Settle(300);
    screen = GrabScreen();
    const QPoint area = window->centralWidget()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(At(screen, area.x() + 10, area.y() + 240), 0x000000u);
    EXPECT_EQ(At(screen, area.x() + 500, area.y() + 240), 0xFF0000u);
    EXPECT_EQ(At(screen, area.x() + 990, area.y() + 240), 0x000000u);
    X("xdotool mousemove " + std::to_string(area.x() + 500) + " " + std::to_string(area.y() + 240) +
      " click 1");
    EXPECT_EQ(PressedAt(*p), QPoint(320, 240));
}

TEST(DesktopWindow, TheMenuBarAndItsChangesNeverMoveTheWindow) {
    if (!Display()) GTEST_SKIP() << "no X display for window tests";
    auto p = XPlatform();
    QMainWindow* window = ShowWindow(*p, 0x0000FF);
    ASSERT_NE(window, nullptr);
    Settle(300);
    window->move(100, 120);
    Settle(500);
    const QPoint placed = window->geometry().topLeft();
    const QSize picture = window->centralWidget()->size();
    std::vector<MenuItem> menu = {ScreenPopup(),
                                  MenuItem{Utf8ToSjis("終了"), 40001, false, {}, false}};
    for (int version = 1; version <= 3; ++version) {
        menu[0].popup[0].checked = version % 2 == 0;  // a tick moved, as a setting does
        p->SetMenuBar(MenuDescription{&menu, version});
        Settle(300);
        EXPECT_EQ(window->geometry().topLeft(), placed) << version;
        // The picture keeps its size under the bar.
        EXPECT_EQ(window->centralWidget()->size(), picture) << version;
    }
    p->SetMenuBar(MenuDescription{});
    Settle(300);
    EXPECT_EQ(window->geometry().topLeft(), placed);
    EXPECT_EQ(window->centralWidget()->size(), picture);
}

// The window's own entries of the screen menu: the sizes that fit (only
// 1x on 1600 x 900) and sharp scaling, which draws the picture at whole
// factors only: 640 x 480 in the middle of the full screen, black around.
TEST(DesktopWindow, TheScreenMenuOffersTheSizesThatFitAndSharpScaling) {
    if (!Display()) GTEST_SKIP() << "no X display for window tests";
    auto p = XPlatform();
    QMainWindow* window = ShowWindow(*p, 0x0000FF);
    ASSERT_NE(window, nullptr);
    std::vector<MenuItem> menu = {ScreenPopup()};
    p->SetMenuBar(MenuDescription{&menu, 1});
    Settle(200);
    QAction* sharp = nullptr;
    QStringList sizes;
    for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
        if (action->text() == QString::fromUtf8("くっきり（整数倍）")) sharp = action;
        if (action->text().contains(QString::fromUtf8("倍（"))) sizes << action->text();
    }
    EXPECT_EQ(sizes, QStringList{QString::fromUtf8("1倍（640×480）")});
    ASSERT_NE(sharp, nullptr);
    sharp->trigger();
    ASSERT_TRUE(p->SetFullScreen(true));
    ASSERT_TRUE(WaitFor([&] { return window->geometry().width() == 1600; }));
    Settle(500);
    const QImage screen = GrabScreen();
    // The bar lies over the top of the screen; the picture starts at 210.
    EXPECT_EQ(At(screen, 479, 450), 0x000000u);
    EXPECT_EQ(At(screen, 480, 450), 0x0000FFu);
    EXPECT_EQ(At(screen, 1119, 450), 0x0000FFu);
    EXPECT_EQ(At(screen, 1120, 450), 0x000000u);
    EXPECT_EQ(At(screen, 800, 209), 0x000000u);
    EXPECT_EQ(At(screen, 800, 210), 0x0000FFu);
    EXPECT_EQ(At(screen, 800, 689), 0x0000FFu);
    EXPECT_EQ(At(screen, 800, 690), 0x000000u);
}

TEST(DesktopWindow, AStopSignalWithABoxOpenEndsTheRunAndWritesWhatOutlivesIt) {
    if (!Display()) GTEST_SKIP() << "no X display for window tests";
    char pattern[] = "/tmp/tolvx11game-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "0.txt") << "*define\ngame\n*start\nmesbox \"hello\", \"box\"\nend\n";
    const pid_t pid = StartGame(folder);
    ASSERT_GT(pid, 0);
    // The box is up once its window is.
    EXPECT_TRUE(WindowComesUp("box"));
    const auto sent = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - sent < std::chrono::seconds(5))
        ::usleep(10 * 1000);
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the program lived on after SIGTERM";
    }
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(1));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    // The quit path wrote the player's settings.
    EXPECT_TRUE(std::filesystem::exists(folder / "envdata"));
}

// A press of the Down key, short or held for 0.1 s, moves the selection by
// one choice (held keys repeat every 125 ms, so a normal press is one).
TEST(DesktopWindow, APressOfAnArrowKeyMovesOneChoice) {
    if (!Display()) GTEST_SKIP() << "no X display for window tests";
    char pattern[] = "/tmp/tolvx11select-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "0.txt")
        << "*define\ngame\n*start\nselect \"one\", *a, \"two\", *b, \"three\", *c\n"
           "*a\nmesbox \"1\", \"picked1\"\nend\n*b\nmesbox \"2\", \"picked2\"\nend\n"
           "*c\nmesbox \"3\", \"picked3\"\nend\n";
    for (const char* press : {"keydown Down keyup Down", "keydown Down sleep 0.1 keyup Down"}) {
        SCOPED_TRACE(press);
        X("xdotool mousemove 5 5");  // away from where the window comes
        const pid_t pid = StartGame(folder);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WindowComesUp("Tolvarine"));
        ::usleep(1500 * 1000);  // the selection is up
        X(std::string("xdotool ") + press);
        ::usleep(400 * 1000);
        X("xdotool click 1");  // where the key moved the pointer: the chosen line
        EXPECT_TRUE(WindowComesUp("picked1"));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

}  // namespace
}  // namespace tolv
