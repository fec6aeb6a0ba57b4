// The headless backend: the events list, the virtual clock, message boxes.
#include <gtest/gtest.h>

#include "platform/RunEnd.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tolv {
namespace {

ScriptedActions Parse(const std::string& text) {
    std::string why;
    auto actions = ParseEvents(text, why);
    EXPECT_TRUE(actions) << why;
    return actions ? *actions : ScriptedActions{};
}

TEST(ParseEvents, EveryActionAndBadLines) {
    auto a = Parse(
        "# a comment\nclick\nrclick\nkey Return\nchar あ\nmove 10 20\nwheel -2\n"
        "wait 300\nanswer yes\nhold Ctrl\nmenu 40005\nclose\n\n");
    // click and rclick are a press and a release; a key is pressed, types its
    // character and is released.
    ASSERT_EQ(a.size(), 15u);
    EXPECT_EQ(a[0].input.kind, InputEvent::Kind::LeftDown);
    EXPECT_EQ(a[1].input.kind, InputEvent::Kind::LeftUp);
    EXPECT_EQ(a[3].input.kind, InputEvent::Kind::RightUp);
    EXPECT_EQ(a[4].input.key, "Return");
    EXPECT_EQ(a[5].input.kind, InputEvent::Kind::Char);
    EXPECT_EQ(a[5].input.value, 13);
    EXPECT_EQ(a[6].input.kind, InputEvent::Kind::KeyUp);
    EXPECT_EQ(a[7].input.value, 0x3042);
    EXPECT_EQ(a[8].input.x, 10);
    EXPECT_EQ(a[8].input.y, 20);
    EXPECT_EQ(a[9].input.value, -2);
    EXPECT_EQ(a[10].waitMs, 300u);
    EXPECT_EQ(a[12].kind, ScriptedAction::Kind::Hold);
    EXPECT_EQ(a[13].input.kind, InputEvent::Kind::Command);
    EXPECT_EQ(a[13].input.value, 40005);
    EXPECT_EQ(a[14].input.kind, InputEvent::Kind::Close);
    std::string why;
    for (const char* bad : {"jump", "move 1", "wait x", "key", "wheel 1.5", "move 1 2 3", "click 5",
                            "rclick x", "close now", "menu -1", "wait -1", "at 4294967296"}) {
        EXPECT_FALSE(ParseEvents(bad, why)) << bad;
        EXPECT_NE(why.find("line 1"), std::string::npos);
    }
    // An answer is a C string to the game: a zero byte cannot be in it.
    EXPECT_FALSE(ParseEvents(std::string("answer a\0b\n", 11), why));
    EXPECT_NE(why.find("line 1: an answer holds a zero byte"), std::string::npos) << why;
    // The whole range of the virtual clock, and no time past its end: the
    // times add up from the start (pins set the earliest moment).
    const auto late = ParseEvents("at 4294967295\nclick\n", why);
    ASSERT_TRUE(late) << why;
    EXPECT_EQ((*late)[0].at, std::optional<uint32_t>(4294967295u));
    EXPECT_EQ((*late)[1].at, std::optional<uint32_t>(4294967295u));
    const auto longest = ParseEvents("wait 4294967295\nclick\n", why);
    ASSERT_TRUE(longest) << why;
    EXPECT_EQ((*longest)[0].waitMs, 4294967295u);
    for (const char* beyond : {"wait 4294967295\nwait 1\n", "at 4294967295\nclick\nwait 1\n",
                               "wait 10\nclick\nwait 4294967290\n"}) {
        EXPECT_FALSE(ParseEvents(beyond, why)) << beyond;
        EXPECT_NE(why.find("cannot reach"), std::string::npos) << why;
        EXPECT_EQ(why.rfind("line ", 0), 0u) << why;
    }
}

TEST(HeadlessPlatform, ASeedLineHoldsNothingBackBehindIt) {
    // A recorded play starts with its seed: the pins and holds after it
    // reach an effect's pump as they would without it.
    HeadlessPlatform p(Parse("seed 7\nhold Ctrl\nat 0\nmenu 40002\n"));
    EXPECT_EQ(p.seed, std::optional<uint32_t>(7u));
    auto ev = p.Pump(WaitAccepts::Nothing);
    EXPECT_TRUE(p.KeyHeld("Ctrl"));
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->kind, InputEvent::Kind::Command);
}

TEST(HeadlessPlatform, AWaitPastTheClocksEndIsAnEventsErrorNotAWrap) {
    // The game's own waits moved the clock: the player's wait cannot end.
    HeadlessPlatform p(Parse("wait 4294967295\nclick"));
    p.Sleep(10);
    try {
        p.Pump(WaitAccepts::Player);
        FAIL() << "the wait ended";
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.kind, ExitKind::BadEvents);
        EXPECT_NE(p.eventsError.find("line 1: the virtual clock"), std::string::npos);
    }
    // A sleep of the game past the end ends the run as a time limit.
    HeadlessPlatform q;
    q.Sleep(4294967000u);
    try {
        q.Sleep(1000);
        FAIL() << "the clock wrapped";
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.kind, ExitKind::TimeLimit);
    }
}

TEST(ParseEvents, AMillionClicksAreKeptCompactly) {
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += i % 1000 == 0 ? "key Return\n" : "click\n";
    std::string why;
    const auto actions = ParseEvents(text, why);
    ASSERT_TRUE(actions) << why;
    EXPECT_EQ(actions->size(), 100 * 3 + 99900 * 2u);
    // Read back as written: the key's name is kept once, clicks at the pointer.
    EXPECT_EQ((*actions)[1].input.kind, InputEvent::Kind::Char);
    EXPECT_EQ((*actions)[2].input.key, "Return");
    EXPECT_EQ((*actions)[3].input.kind, InputEvent::Kind::LeftDown);
    EXPECT_EQ(actions->back().line, 100000);
    // A few bytes an action: a million clicks take tens of megabytes, not hundreds.
    EXPECT_LT(actions->MemoryBytes(), actions->size() * 24);
}

TEST(HeadlessPlatform, InputWaitsAndExhaustion) {
    HeadlessPlatform p(Parse("wait 100\nclick"));
    EXPECT_FALSE(p.Pump(WaitAccepts::Player));  // the player waits 100 ms first
    p.Sleep(60);
    EXPECT_FALSE(p.Pump(WaitAccepts::Player));
    p.Sleep(60);
    auto down = p.Pump(WaitAccepts::Player);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, InputEvent::Kind::LeftDown);
    EXPECT_TRUE(p.Pump(WaitAccepts::Player));
    EXPECT_FALSE(p.Pump(WaitAccepts::Input));  // a timed wait may go on without input
    try {
        p.Pump(WaitAccepts::Player);
        FAIL();
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.kind, ExitKind::InputExhausted);
    }
}

TEST(HeadlessPlatform, PostedMovesMerge) {
    // Moves the engine posts one after another arrive as one, at the
    // latest place, before the player's next action.
    HeadlessPlatform p(Parse("move 10 20\nclick"));
    auto first = p.Pump(WaitAccepts::Player);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, InputEvent::Kind::Move);
    for (int i = 0; i < 100; ++i)
        p.PostPointerMove();
    auto posted = p.Pump(WaitAccepts::Player);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->kind, InputEvent::Kind::Move);
    EXPECT_EQ(posted->x, 10);
    EXPECT_EQ(posted->y, 20);
    auto next = p.Pump(WaitAccepts::Player);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->kind, InputEvent::Kind::LeftDown);
}

TEST(HeadlessPlatform, TimeLimit) {
    HeadlessPlatform p;
    p.SetTimeLimit(1000);
    p.Sleep(1000);
    try {
        p.Sleep(1);
        FAIL();
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.kind, ExitKind::TimeLimit);
    }
}

TEST(HeadlessPlatform, MessageBoxAnswers) {
    HeadlessPlatform p(Parse("answer no\nanswer ok\nanswer cancel"));
    EXPECT_EQ(p.MessageBox("t", "q", BoxButtons::YesNo, BoxIcon::Question), BoxAnswer::No);
    EXPECT_EQ(p.MessageBox("t", "i", BoxButtons::Ok, BoxIcon::None), BoxAnswer::Ok);
    EXPECT_EQ(p.MessageBox("t", "q", BoxButtons::OkCancel, BoxIcon::None), BoxAnswer::Cancel);
    EXPECT_EQ(p.MessageBox("t", "e", BoxButtons::Ok, BoxIcon::None), BoxAnswer::Ok);
    EXPECT_THROW(p.MessageBox("t", "q", BoxButtons::YesNo, BoxIcon::None), RunEnd);
    EXPECT_EQ(p.boxes.size(), 5u);
}

}  // namespace
}  // namespace tolv
