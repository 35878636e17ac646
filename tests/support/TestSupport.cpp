/*
 * Gives tests the things they need from the operating system: scratch folders, child processes,
 * WAV files, decoded TTY text, folder locks and temporary environment settings. Programs are
 * started through run(), which haveProgram() and decodeTtyWithMinimodem() build on, while
 * decodeTty() decodes inside the test process. Holder types undo their changes in their
 * destructors, and PrivateProgramFolder combines several of them around a copy of the built
 * program folder. Environment variables, the program folder and the working directory belong to
 * the whole process, so tests that change them must not overlap within one process.
 */
#include "TestSupport.h"

#include <sys/file.h>

#include "Errors.h"
#include "Listen.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "velloran-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and path_ can
    // only be taken from tmpl afterwards.
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // Errors go into ec instead of being thrown, because an exception leaving a destructor would
    // end the test program.
    std::error_code ec;
    // Tests may leave read-only files behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

// argv must hold at least the program name. The result comes back only after both outputs have
// ended and the child has been reaped.
RunResult run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              const std::string& cwd, const std::string& input) {
    RunResult result;
    // Close-on-exec, so that a program another thread starts meanwhile holds none of these
    // pipes open (this one's output would not end before that program did).
    int outPipe[2], errPipe[2], inPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0 ||
        ::pipe2(inPipe, O_CLOEXEC) != 0)
        return result;

    std::map<std::string, std::string> merged;
    // Start from this process's environment and let env override it by name. A caller can replace
    // a variable with an empty value this way, but cannot remove one.
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        size_t eq = kv.find('=');
        if (eq != std::string::npos)
            merged[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : env)
        merged[k] = v;
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : merged)
        envStrings.push_back(k + "=" + v);
    // envp and args only point into envStrings and argCopy, so those vectors must stay alive and
    // unchanged until the spawn call returns.
    std::vector<char*> envp, args;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& s : argCopy)
        args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not inherit close-on-exec, so the child keeps these three
    // descriptors although the pipes themselves were opened with it.
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    // This process must give up the child's ends as well: while it still held outPipe[1], reading
    // outPipe[0] would never reach the end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (rc != 0) {
        ::close(inPipe[1]);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        result.err = "cannot start " + argv[0];
        return result;
    }

    // Feed standard input and drain both outputs together so no pipe fills up.
    size_t written = 0;
    // With no input the pipe is closed at once, so a child that reads standard input sees its end
    // instead of waiting. Otherwise writes must not block, or a large input could stall here while
    // the child waits for its output to be drained.
    if (input.empty()) {
        ::close(inPipe[1]);
        inPipe[1] = -1;
    } else {
        ::fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
    }
    ::signal(SIGPIPE, SIG_IGN);
    bool outOpen = true, errOpen = true;
    char buf[65536];
    while (outOpen || errOpen) {
        // poll skips negative descriptors, so a finished stream drops out without changing the
        // positions. The zeroed revents also make an interrupted poll an empty round.
        pollfd fds[3] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                         {errOpen ? errPipe[0] : -1, POLLIN, 0},
                         {inPipe[1], POLLOUT, 0}};
        if (::poll(fds, 3, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up can arrive with data still in the pipe, so reading goes on until read
            // returns 0.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    (i == 0 ? outOpen : errOpen) = false;
                } else {
                    (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
                }
            }
        }
        // A write may take only part of the input: if 65536 of 100000 bytes fit, the next round
        // continues at offset 65536. A child that closes its input early shows up as a failed
        // write, because SIGPIPE is ignored, and feeding then stops.
        if (inPipe[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = ::write(inPipe[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if (n < 0 || written == input.size()) {
                ::close(inPipe[1]);
                inPipe[1] = -1;
            }
        }
    }
    if (inPipe[1] >= 0)
        ::close(inPipe[1]);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.maxRssKb = usage.ru_maxrss;
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Samples are interleaved and scaled to the full int range, so a 16-bit sample of 1 reads as
// 65536. An unreadable file fails the test but still returns an empty WavData, so the caller goes
// on.
WavData readWav(const std::string& path) {
    WavData d;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        ADD_FAILURE() << "cannot read WAV " << path << ": " << sf_strerror(nullptr);
        return d;
    }
    d.sampleRate = info.samplerate;
    d.channels = info.channels;
    d.format = info.format;
    d.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_int(f, d.samples.data(), info.frames);
    sf_close(f);
    return d;
}

// Takes samples on the same full int scale as readWav; a subtype of 0 means 16-bit PCM. Only whole
// frames are written: 7 samples in 2 channels make 3 frames.
void writeWav(const std::string& path, const std::vector<int>& samples, int sampleRate,
              int channels, int subtype) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (subtype ? subtype : SF_FORMAT_PCM_16);
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << "cannot create " << path;
    sf_writef_int(f, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(f);
}

std::string binDir() {
    return VELLORAN_TEST_BIN_DIR;
}
std::string fixturesDir() {
    return VELLORAN_TEST_FIXTURES_DIR;
}

void copyProgramFolder(const std::string& dest) {
    for (const auto& entry : fs::directory_iterator(binDir())) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        // rfind(prefix, 0) == 0 tests for a prefix. The MultiWAVChunk files are left out below
        // even when their extension matches.
        bool wanted = name == "segjoin" || name == "velloran" || name == "velloran.portable" ||
                      name.rfind("libgrellon", 0) == 0 || ext == ".wav" || ext == ".txt" ||
                      ext == ".htm" || ext == ".png";
        if (wanted && entry.is_regular_file() && name.rfind("MultiWAVChunk", 0) != 0)
            fs::copy_file(entry.path(), fs::path(dest) / name,
                          fs::copy_options::overwrite_existing);
    }
}

// The name reaches the shell as $0 rather than as part of the script, so it needs no quoting.
bool haveProgram(const std::string& name) {
    return run({"sh", "-c", "command -v \"$0\"", name}).exitCode == 0;
}

// "auto" becomes rate 0, and any other text must be a number, since std::stod throws outside the
// try block. A decoding error fails the test and yields empty text.
std::string decodeTty(const std::string& wavPath, const std::string& rate) {
    listen::DecodeOptions options;
    options.rate = rate == "auto" ? 0 : std::stod(rate);
    try {
        return listen::decodeFile(wavPath, options).text;
    } catch (const platform::RuntimeError& e) {
        ADD_FAILURE() << e.detail();
        return {};
    }
}

std::string decodeTtyWithMinimodem(const std::string& wavPath, const std::string& rate) {
    std::vector<std::string> argv = {"minimodem", "--rx", "-q", "-f", wavPath};
    // 45.45 uses minimodem's own tdd mode; any other rate, such as "50", spells out the Baudot
    // tones and stop bits and passes the rate last.
    if (rate == "45.45") {
        argv.push_back("tdd");
    } else {
        for (const char* a : {"--baudot", "-M", "1400", "-S", "1800", "--stopbits", "2"})
            argv.push_back(a);
        argv.push_back(rate);
    }
    return run(argv).out;
}

FolderLockHolder::FolderLockHolder(const std::string& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

// Does not wait: it returns false at once when the lock is held elsewhere or the folder could not
// be opened.
bool FolderLockHolder::take() {
    return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

// Closing the descriptor drops the lock. The holder cannot take it again afterwards, because fd_
// stays -1.
void FolderLockHolder::release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// flock locks belong to an open file, not to a process, so this separate open also notices a lock
// held elsewhere in the same test program.
bool folderLockIsFree(const std::string& folder) {
    return FolderLockHolder(folder).take();
}

// A null value removes the variable for the lifetime of the object. The old value is copied first,
// since setenv may invalidate the pointer from getenv.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

// dir_ must be declared before registry_ and trace_, because members are initialised in
// declaration order and both use its path.
PrivateProgramFolder::PrivateProgramFolder()
    : registry_("VELLORAN_REGISTRY", dir_.file("registry.reg")),
      trace_("SEGJOIN_TRACE_INI", dir_.file("trace.ini")), remote_("XRDP_SESSION", nullptr) {
    copyProgramFolder(dir_.path().string());
    platform::setProgramFolder(dir_.path().string());
}

// The body runs before the members are destroyed, so the process has left the folder by the time
// dir_ deletes it.
PrivateProgramFolder::~PrivateProgramFolder() {
    platform::setProgramFolder("");
    (void)::chdir("/");
}

} // namespace testsupport
