// The run's footprint outside the game: the single-instance lock's folder,
// the private temporary folder and how a signal ends a run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "TestGame.h"
#include "files/TempFolder.h"
#include "host/InstanceLock.h"

namespace tolv::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope of a test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(InstanceLock, OnlyAFolderThisUserAloneCanWriteHoldsTheLock) {
    TestGame scratch;
    const fs::path shared = scratch.Folder() / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 0777);
    ScopedEnv runtime("XDG_RUNTIME_DIR", shared.string());
    ScopedEnv home("HOME", (scratch.Folder() / "home").string());
    // The shared runtime folder is passed over for a private one in HOME.
    const auto path = InstanceLock::DefaultPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (scratch.Folder() / "home/.cache/tolvarine/instance.lock").string());
    struct stat st {};
    ASSERT_EQ(::stat((scratch.Folder() / "home/.cache/tolvarine").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    ::chmod(shared.c_str(), 0700);
    EXPECT_EQ(InstanceLock::DefaultPath(), (shared / "tolvarine.lock").string());
}

TEST(TempFolder, FoldersLeftByDeadRunsAreRemoved) {
    TestGame scratch;
    ScopedEnv tmp("TMPDIR", scratch.Folder().string());
    // A run that crashed left its folder; pid 2^22 + 1 is past any pid in use.
    const fs::path stale = scratch.Folder() / "Tolv-4194305-abcdef";
    const fs::path live = scratch.Folder() / ("Tolv-" + std::to_string(::getppid()) + "-abcdef");
    fs::create_directories(stale / "inside");
    fs::create_directories(live);
    {
        TempFolder temp;
        EXPECT_TRUE(fs::is_directory(temp.Path()));
        EXPECT_EQ(temp.Path().parent_path(), scratch.Folder());
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_TRUE(fs::exists(live));  // its process still runs
    }
}

TEST(StopSignals, SigtermEndsTheRunAndRemovesItsFolder) {
    TestGame game;
    game.File("0.txt", Game("", "*l\ngoto *l"));
    const fs::path tmp = game.Folder() / "tmpdir";
    fs::create_directory(tmp);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::execl(TOLVARINE_BINARY, TOLVARINE_BINARY, "--headless", game.Folder().c_str(),
                "--wall-limit", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until the run has made its folder, then stop it.
    for (int i = 0; i < 500 && fs::is_empty(tmp); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
}  // namespace tolv::test
