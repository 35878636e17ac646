#include "Process.h"

#include "Errors.h"
#include "Interrupt.h"
#include "WorkingFolderLock.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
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

// The environment of a hidden run: this one, with this process's id in VELLORAN_PARENT_PID.
class ChildEnvironment {
  public:
    ChildEnvironment() {
        constexpr std::string_view kName = "VELLORAN_PARENT_PID=";
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).substr(0, kName.size()) != kName)
                pointers_.push_back(*e);
        own_ = std::string(kName) + std::to_string(::getpid());
        pointers_.push_back(own_.data());
        pointers_.push_back(nullptr);
    }
    char** get() { return pointers_.data(); }

  private:
    std::string own_;
    std::vector<char*> pointers_;
};

// Starts the program; outputFd, when not -1, becomes its standard output.
pid_t spawn(const std::vector<std::string>& argv, WindowStyle style, int outputFd) {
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
    ChildEnvironment tiedEnvironment;
    char** env = environ;
    if (style == WindowStyle::Hidden) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (outputFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // A descriptor duplicated onto itself loses its close-on-exec mark (glibc 2.29 and
        // later), so the run keeps the folder lock open, and held, until it ends.
        if (const int lock = WorkingFolderLock::heldDescriptor(); lock > STDERR_FILENO)
            posix_spawn_file_actions_adddup2(&actions, lock, lock);
        env = tiedEnvironment.get();
    }
    // Whatever this process catches, blocks or ignores (a SIGCHLD or SIGPIPE set to ignore by
    // whoever started it) is none of the child's business.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == ENOENT)
        throw makeError(err::FileNotFound);
    if (rc != 0) {
        // "Permission denied" and the like name the program that could not start.
        throw errorFromErrno(rc, argv[0]);
    }
    return pid;
}

HiddenOutcome outcomeOf(int status) {
    HiddenOutcome outcome;
    if (WIFEXITED(status))
        outcome.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    return outcome;
}

// Reaps the child if it has ended; with block, waits for it.
bool reap(pid_t pid, bool block, int& status) {
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 && errno == EINTR) {
            if (block && stopRequested())
                return false;
            continue;
        }
        if (r < 0) {
            status = 0x7f00; // lost (not our child any more): counts as exit status 127
            return true;
        }
        return false;
    }
}

// Ends a run that is to stop: SIGTERM, a few seconds to remove what it was writing, then
// SIGKILL.
int terminate(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        if (reap(pid, false, status))
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

pid_t startProcess(const std::vector<std::string>& argv, WindowStyle style) {
    return spawn(argv, style, -1);
}

HiddenChild startHiddenCaptured(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw errorFromErrno(errno);
    HiddenChild child;
    child.output.reset(fds[0]);
    // The child's end, which this process no longer needs once the child has it.
    const UniqueFd childEnd(fds[1]);
    // The child's end blocks, as a standard output normally does.
    ::fcntl(childEnd.get(), F_SETFL, 0);
    child.pid = spawn(argv, WindowStyle::Hidden, childEnd.get());
    return child;
}

HiddenOutcome awaitHidden(HiddenChild& child,
                          const std::function<void(std::string_view)>& onOutput) {
    char buffer[4096];
    auto drain = [&] {
        for (;;) {
            const ssize_t n = child.output ? ::read(child.output.get(), buffer, sizeof buffer) : 0;
            if (n > 0) {
                if (onOutput)
                    onOutput(std::string_view(buffer, static_cast<size_t>(n)));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0) // the end of the output
                child.output.reset();
            return;
        }
    };
    int status = 0;
    bool ended = false;
    bool stopped = false;
    // The output is read while the run goes (a full pipe would hold it up); the run is checked
    // for its end as well, since a program it started may keep the pipe open.
    while (!ended) {
        if (stopRequested()) {
            status = terminate(child.pid);
            stopped = ended = true;
            break;
        }
        if (child.output) {
            struct pollfd p {
                child.output.get(), POLLIN, 0
            };
            ::poll(&p, 1, 50);
            drain();
            ended = reap(child.pid, false, status);
        } else {
            ended = reap(child.pid, true, status);
        }
    }
    drain();
    child.output.reset();
    child.pid = -1;
    HiddenOutcome outcome = outcomeOf(status);
    outcome.stopped = stopped;
    return outcome;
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
    HiddenChild child;
    child.pid = startProcess(argv, WindowStyle::Hidden);
    return awaitHidden(child).exitStatus;
}

bool isRemoteSession() {
    const char* xrdp = std::getenv("XRDP_SESSION");
    return xrdp && *xrdp;
}

} // namespace platform
