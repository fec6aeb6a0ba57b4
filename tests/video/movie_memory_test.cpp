// A movie torn down while memory has run out: nothing its clean-up does
// may throw out of a destructor (that would end the program with no report);
// the run ends with the engine's out-of-memory error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "TestGame.h"

// The program's allocations go through here, so that the test can make
// them fail. Under AddressSanitizer, whose own allocator checks every new
// against its delete, the test is left out instead.
#if defined(__SANITIZE_ADDRESS__)
#define TOLV_ALLOCATIONS_REPLACED 0
#else
#define TOLV_ALLOCATIONS_REPLACED 1
#endif

namespace {

// Allocations to refuse from now on (armed by the test, one at a time).
int refuseNext = 0;

#if TOLV_ALLOCATIONS_REPLACED
void* Allocate(std::size_t size) {
    if (refuseNext > 0) {
        --refuseNext;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
#endif

}  // namespace

#if TOLV_ALLOCATIONS_REPLACED
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#endif

namespace tolv::test {
namespace {

TEST(Movies, RunningOutOfMemoryDuringAMovieIsTheOutOfMemoryError) {
    if (!TOLV_ALLOCATIONS_REPLACED) GTEST_SKIP() << "the sanitizer's allocator stays in place";
    TestGame game;
    const std::string command = std::string(TOLVARINE_MAKE_MOVIE) + " " +
                                (game.Folder() / "m.mpg").string() +
                                " --video mpeg1 --audio mp2 --frames 50 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    game.File("0.txt", Game("", "mpegplay \"m.mpg\", 0\nmov %1, 1"));
    int presents = 0;
    game.Before([&presents](Engine& e) {
        static_cast<HeadlessPlatform&>(e.platform.window).onPresent = [&presents](const Surface&) {
            // Midway through the movie memory runs out, and the next
            // allocation (the clean-up's log line among the first) fails too.
            if (++presents == 10) {
                refuseNext = 1;
                throw std::bad_alloc();
            }
        };
    });
    GameRun run = game.Run();
    refuseNext = 0;
    EXPECT_EQ(run.exit, ExitKind::Error);
    EXPECT_EQ(run.ErrorMessage(), "メモリが足りません。");
    EXPECT_EQ(run.Num(1), 0);
    EXPECT_FALSE(run.engine->movie.playing);
}

}  // namespace
}  // namespace tolv::test
