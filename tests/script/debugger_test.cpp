// The debugger on the headless engine: breakpoints by label and by line
// stopping a run with its state, continue, step and step over answered by
// the events, the watches, the call stack and the script around a stop, and
// breakpoints that name nothing.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "engine/authoring/StateReport.h"
#include "platform/Platform.h"

namespace tolv::test {
namespace {

// The sub adds 7 to %2 in three turns, so after it %2 is 21 and %4 is 4, one past the limit. The
// line numbers at the side are what the breakpoints and the expected places refer to.
const char kScript[] =
    "*define\n"          // 1
    "numalias hp, 7\n"   // 2
    "game\n"             // 3
    "*start\n"           // 4
    "mov %1, 5\n"        // 5
    "gosub *sub\n"       // 6
    "mov %3, 3\n"        // 7
    "end\n"              // 8
    "*sub\n"             // 9
    "for %4 = 1 to 3\n"  // 10
    "mov %2, %2 + hp\n"  // 11
    "next\n"             // 12
    "return\n";          // 13

// Builds the events for pressing one debugger entry several times. Menu(id, 2) gives two lines,
// each answering one stop.
std::string Menu(int id, int times = 1) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += "menu " + std::to_string(id) + "\n";
    return out;
}

TEST(Debugger, BreakpointsStopWithTheRunsState) {
    // The place, the reason, both variables and the call stack describe the last stop, the one
    // reached when the events have run out.
    struct Case {
        std::string where, events;
        std::string place, reason;
        int32_t var2, var4;
        std::vector<std::string> callStack;
    };
    const std::string gosubFrame = "gosub, returns to 0.txt:6";
    const std::string forFrame = "for %4 to 3 step 1, body at 0.txt:10";
    const Case cases[] = {
        {"*sub", "", "0.txt:10", "break *sub", 0, 0, {gosubFrame}},
        {"*SUB", "", "0.txt:10", "break *SUB", 0, 0, {gosubFrame}},
        {"0.txt:11", "", "0.txt:11", "break 0.txt:11", 0, 1, {forFrame, gosubFrame}},
        // Each continue runs to the line's next turn.
        {"0.txt:11",
         Menu(kDebuggerContinue, 2),
         "0.txt:11",
         "break 0.txt:11",
         14,
         3,
         {forFrame, gosubFrame}},
        // Step goes into the gosub, step over runs it whole.
        {"0.txt:6", Menu(kDebuggerStep), "0.txt:10", "step", 0, 0, {gosubFrame}},
        {"0.txt:6", Menu(kDebuggerStepOver), "0.txt:7", "step over", 21, 4, {}},
        {"0.txt:12",
         Menu(kDebuggerStepOver),
         "0.txt:11",
         "step over",
         7,
         2,
         {forFrame, gosubFrame}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where + " / " + c.events);
        TestGame game;
        game.File("0.txt", kScript);
        // The breakpoint has to be in place before the script starts. The last two watches name
        // things that do not exist, which must give a note in the stop and not an error in the
        // run.
        game.Before([&c](Engine& e) {
            e.debug.breakpoints.push_back(Breakpoint{c.where});
            e.debug.watches = {"%4", "hp", "$1", "?9[0]", "%nosuch"};
        });
        GameRun run = game.Run(c.events);
        ASSERT_EQ(run.ErrorMessage(), "");
        // A stop that finds no further event ends the run with Break. End would mean that the
        // script ran through.
        EXPECT_EQ(run.exit, ExitKind::Break);
        const Engine& e = *run.engine;
        ASSERT_TRUE(e.debug.lastStop.has_value());
        const DebugStop& stop = *e.debug.lastStop;
        EXPECT_EQ(stop.place, c.place);
        EXPECT_EQ(stop.reason, c.reason);
        EXPECT_EQ(e.vars.num[1], 5);
        EXPECT_EQ(e.vars.num[2], c.var2);
        EXPECT_EQ(e.vars.num[3], 0);
        EXPECT_EQ(stop.callStack, c.callStack);
        const std::vector<std::pair<std::string, std::string>> watches = {
            {"%4", std::to_string(c.var4)},
            {"hp", "7"},
            {"$1", "\"\""},
            {"?9[0]", "(no such array)"},
            {"%nosuch", "(no such variable)"}};
        EXPECT_EQ(stop.watches, watches);
        // The script around the stop, its line marked.
        ASSERT_GE(stop.sourceCurrent, 0);
        // Drops the six characters of "0.txt:" and keeps the number.
        const std::string lineNumber = c.place.substr(6);
        EXPECT_EQ(stop.source[static_cast<size_t>(stop.sourceCurrent)].substr(0, 7),
                  std::string(5 - lineNumber.size(), ' ') + lineNumber + "  ");
        // The test never opens the window itself, so the stop must have done it.
        EXPECT_TRUE(e.debug.open);
    }
}

TEST(Debugger, ContinuingPastTheLastStopEndsTheRun) {
    TestGame game;
    game.File("0.txt", kScript);
    game.Before([](Engine& e) { e.debug.breakpoints.push_back(Breakpoint{"0.txt:11"}); });
    // The loop body is reached three times, so three continues use up all the stops and the run
    // goes on to `end`.
    GameRun run = game.Run(Menu(kDebuggerContinue, 3));
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.exit, ExitKind::End);
    EXPECT_EQ(run.engine->vars.num[3], 3);
    // Where the run stopped stays in the report.
    const std::string json = StateReportJson(*run.engine, run.exit, run.platform->boxes);
    // This is a search in the raw text, so the order of the keys and the spaces between them
    // matter, not only the values.
    EXPECT_NE(json.find("\"stop\": {\"place\": \"0.txt:11\", \"reason\": \"break 0.txt:11\", "
                        "\"call_stack\": [\"for %4 to 3 step 1, body at 0.txt:10\", "
                        "\"gosub, returns to 0.txt:6\"]"),
              std::string::npos)
        << json;
}

TEST(Debugger, BreakpointsThatNameNothing) {
    struct Case {
        std::string where, why;
    };
    const Case cases[] = {
        {"*nosuch", "--break *nosuch: the script has no label *nosuch"},
        {"0.txt:14", "--break 0.txt:14: the script has no line 0.txt:14"},
        {"0.txt:0", "--break 0.txt:0: the script has no line 0.txt:0"},
        {"1.txt:1", "--break 1.txt:1: the script has no line 1.txt:1"},
        {"start", "--break start: give *LABEL or FILE:LINE"},
        {"0.txt:x", "--break 0.txt:x: give *LABEL or FILE:LINE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        TestGame game;
        game.File("0.txt", kScript);
        game.Before([&c](Engine& e) { e.debug.breakpoints.push_back(Breakpoint{c.where}); });
        GameRun run = game.Run();
        EXPECT_EQ(run.exit, ExitKind::BadBreak);
        EXPECT_EQ(run.engine->debug.breakError, c.why);
        EXPECT_EQ(run.engine->vars.num[1], 0);  // nothing ran
    }
}

TEST(Debugger, LinesOfALaterNumberedFile) {
    TestGame game;
    game.File("0.txt", "*define\ngame\n*start\ngoto *b\n");
    game.File("01.txt", "mov %1, 1\n*b\nmov %2, 2\nend\n");
    game.Before([](Engine& e) { e.debug.breakpoints.push_back(Breakpoint{"01.txt:3"}); });
    GameRun run = game.Run();
    ASSERT_EQ(run.ErrorMessage(), "");
    EXPECT_EQ(run.exit, ExitKind::Break);
    EXPECT_EQ(run.engine->debug.lastStop->place, "01.txt:3");
    EXPECT_EQ(run.engine->vars.num[2], 0);
}

}  // namespace
}  // namespace tolv::test
