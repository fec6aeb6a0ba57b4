// The tolvarine program: headless runs with an events file, the JSON report,
// the screenshot, exit codes, and the demo game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TestGame.h"

namespace tolv::test {
namespace {

int RunTool(const std::string& args) {
    const int status = std::system(
        (std::string(TOLVARINE_BINARY) + " " + args + " 2>/dev/null >/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Cli, HeadlessRunWritesTheReport) {
    TestGame game;
    game.File("0.txt", Game("", "mov %3, -4: mov $7, \"漢字\"\n表示%3"));
    const auto out = game.Folder() / "state.json";
    const auto shot = game.Folder() / "shot.png";
    ASSERT_EQ(RunTool("--headless " + game.Folder().string() + " --state-out " + out.string() +
                      " --screenshot " + shot.string()),
              0);
    const std::string json = Slurp(out);
    EXPECT_NE(json.find("\"exit\": \"end\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"3\": -4"), std::string::npos) << json;
    EXPECT_NE(json.find("\"7\": \"漢字\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"text\": [\"表示－４\"]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"screen\": [640, 480]"), std::string::npos) << json;
    EXPECT_EQ(Slurp(shot).substr(1, 3), "PNG");
}

TEST(Cli, ErrorsAndUsage) {
    TestGame game;
    game.File("0.txt", Game("", "oops"));
    const auto out = game.Folder() / "state.json";
    EXPECT_EQ(RunTool("--headless " + game.Folder().string() + " --state-out " + out.string()), 1);
    const std::string json = Slurp(out);
    EXPECT_NE(json.find("\"exit\": \"error\""), std::string::npos);
    EXPECT_NE(json.find("\"title\": \"構文エラー\""), std::string::npos);
    EXPECT_NE(json.find("\"file\": \"0.txt\", \"line\": 5"), std::string::npos) << json;

    EXPECT_EQ(RunTool("--help"), 0);
    EXPECT_EQ(RunTool("--version"), 0);
    EXPECT_EQ(RunTool("--headless"), 2);
    EXPECT_EQ(RunTool("--bogus"), 2);
    game.File("bad.events", "dance\n");
    EXPECT_EQ(RunTool("--headless " + game.Folder().string() + " --events " +
                      (game.Folder() / "bad.events").string()),
              2);
}

TEST(Cli, WallLimitEndsARunThatNeverWaits) {
    TestGame game;
    game.File("0.txt", Game("", "*again\ngoto *again"));
    const auto out = game.Folder() / "state.json";
    EXPECT_EQ(RunTool("--headless " + game.Folder().string() + " --wall-limit 1 --state-out " +
                      out.string()),
              0);
    EXPECT_NE(Slurp(out).find("\"exit\": \"time-limit\""), std::string::npos);
    EXPECT_EQ(RunTool("--headless " + game.Folder().string() + " --wall-limit x"), 2);
}

TEST(Cli, DemoGameRunsHeadless) {
    TestGame scratch;
    const auto out = scratch.Folder() / "state.json";
    EXPECT_EQ(RunTool(std::string("--headless ") + TOLVARINE_DEMO_DIR + " --state-out " +
                      out.string() + " --time-limit 600000"),
              0);
    const std::string json = Slurp(out);
    EXPECT_EQ(json.find("\"exit\": \"error\""), std::string::npos) << json;
}

}  // namespace
}  // namespace tolv::test
