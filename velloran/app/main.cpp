// velloran: the window without arguments, the command line with a sub-command. The window
// lives in a module of its own, loaded only when the window opens, so that the command line
// starts quickly and runs on a machine without the window's libraries.
#include "CommandLine.h"
#include "Interrupt.h"
#include "ProgramFolder.h"

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <iostream>
#include <unistd.h>

namespace {

// The window module beside the program, and its one entry point.
constexpr const char* kWindowModule = "libvelloran_window.so";
constexpr const char* kWindowEntry = "velloran_window_main";

int openWindow(int argc, char** argv) {
    const std::string path = platform::programFolder() + "/" + kWindowModule;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::cerr << "velloran: the window cannot be opened: " << ::dlerror() << "\n"
                  << "The sub-commands work without it; velloran --help lists them.\n";
        return cli::kExitFailed;
    }
    using Entry = int (*)(int, char**);
    auto entry = reinterpret_cast<Entry>(::dlsym(module, kWindowEntry));
    if (!entry) {
        std::cerr << "velloran: " << path << " is not the window module of this program\n";
        return cli::kExitFailed;
    }
    return entry(argc, argv); // the module stays loaded until the program ends
}

bool haveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Whoever started us may have set SIGCHLD to be ignored, and then no segjoin run could be
    // waited for. The other dispositions stay as inherited: a conversion started under nohup
    // must survive a hang-up.
    std::signal(SIGCHLD, SIG_DFL);
    if (argc > 1) {
        // SIGINT and SIGTERM stop a run cleanly: the prompt being built is rolled back, the
        // log says where the run stopped, and the exit status says which signal it was.
        platform::installStopHandlers();
        std::vector<std::string> args(argv + 1, argv + argc);
        const int status = cli::runCommandLine(args, STDIN_FILENO, std::cout, std::cerr);
        std::cout.flush();
        return platform::stopSignal() != 0 ? platform::stopExitStatus() : status;
    }
    if (!haveDisplay()) {
        std::cerr << "velloran: there is no display to open the window on.\n"
                     "Use a sub-command to work without one, for example:\n"
                     "  velloran build -o prompt.wav \"Thank you for calling\"\n"
                     "velloran --help lists them all.\n";
        return cli::kExitUsage;
    }
    return openWindow(argc, argv);
}
