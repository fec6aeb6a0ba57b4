// The desktop backend under Qt's offscreen platform: the window's client area
// and a whole game run to its end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/Engine.h"
#include "host/Startup.h"
#include "platform/desktop/DesktopPlatform.h"

namespace tolv {
namespace {

int argc = 1;
char arg0[] = "desktop_test";
char* argv[] = {arg0, nullptr};

TEST(DesktopPlatform, WindowClientAreaAndAGameToItsEnd) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto platform = CreateDesktopPlatform(argc, argv);
    EXPECT_GE(platform->ScreenDepth(), 16);

    char pattern[] = "/tmp/tolvdesk-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::filesystem::path folder = pattern;
    Engine engine(*platform, folder, folder);
    std::ofstream(folder / "0.txt") << ";mode400\n*define\ngame\n*start\nmov %1, 9\nend\n";
    EXPECT_EQ(RunEngine(engine), ExitKind::End);
    EXPECT_EQ(engine.vars.num[1], 9);

    const auto windows = QApplication::topLevelWidgets();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->width(), 400);
    EXPECT_EQ(windows[0]->height(), 300);
    EXPECT_TRUE(windows[0]->isVisible());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tolv
