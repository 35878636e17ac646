#include "Process.h"

#include "Errors.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

bool programExists(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), F_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (::access(((dir.empty() ? "." : dir) + "/" + name).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace

pid_t startProcess(const std::vector<std::string>& argv, WindowStyle style) {
    if (argv.empty() || argv[0].empty())
        throw makeError(err::InvalidProcedureCall);
    if (!programExists(argv[0]))
        throw makeError(err::FileNotFound);

    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (style == WindowStyle::Hidden) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw rc == ENOENT ? makeError(err::FileNotFound) : errorFromErrno(rc);
    return pid;
}

ProcessWait waitForProcess(pid_t pid, int timeoutMs) {
    ProcessWait result;
    if (pid <= 0)
        return result;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (r == pid) {
            result.waited = true;
            result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return result;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            // Not our child: it can still be watched until it is gone.
            if (errno != ECHILD || ::kill(pid, 0) != 0)
                return result;
        }
        if (timeoutMs >= 0 && Clock::now() >= deadline) {
            result.waited = true;
            return result;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

void startDetached(const std::vector<std::string>& argv) {
    pid_t pid = startProcess(argv, WindowStyle::Normal);
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

int runHidden(const std::vector<std::string>& argv) {
    pid_t pid = startProcess(argv, WindowStyle::Hidden);
    return waitForProcess(pid, -1).exitStatus;
}

bool isRemoteSession() {
    const char* xrdp = std::getenv("XRDP_SESSION");
    return xrdp && *xrdp;
}

} // namespace platform
