// Programs the game starts (winexec), the same for every backend: spawned
// with the POSIX calls, asked after without blocking.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/HostPort.h"

namespace tolv {

// The child takes the engine's environment with the given variables laid over it. Nothing here
// waits: the id returned is the child's pid, which ProgramEnded later needs to reap it.
int HostPort::StartProgram(const std::vector<std::string>& args,
                           const std::filesystem::path& folder,
                           const std::vector<std::string>& environment) {
#if defined(__EMSCRIPTEN__)
    return -1;  // WebAssembly starts no programs: as when none is found
#else
    if (args.empty()) return -1;
    // The name keeps its equals sign, so a given "LANG=ja" displaces "LANG=en" but leaves
    // "LANGUAGE=en" alone.
    const auto named = [](const std::string& entry) {
        return entry.substr(0, entry.find('=') + 1);
    };
    std::vector<std::string> env;
    for (char** v = environ; *v; ++v) {
        const std::string entry = *v;
        const bool replaced =
            std::any_of(environment.begin(), environment.end(),
                        [&](const std::string& e) { return named(e) == named(entry); });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    // The spawn call wants writable, null-terminated pointer arrays. They point into argStore and
    // env, so neither may change or go away before the call returns.
    std::vector<std::string> argStore = args;
    std::vector<char*> argv, envp;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder change happens in the child only; the engine's own working directory stays as it
    // was.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : static_cast<int>(pid);
#endif
}

// A result of 0 means still running; the pid, or an error such as a child already reaped, counts
// as ended. An end during the sleep is reported by the next call.
bool HostPort::ProgramEnded(int id, uint32_t ms) {
    if (::waitpid(id, nullptr, WNOHANG) != 0) return true;
    if (ms == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return false;
}

}  // namespace tolv
