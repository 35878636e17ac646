#include "ConsoleHost.h"

#include "Process.h"
#include "WorkingFolderLock.h"

#include <cstdlib>
#include <ostream>

namespace cli {

ConsoleHost::ConsoleHost(std::ostream& messages) : messages_(messages) {}

ConsoleHost::~ConsoleHost() {
    endProgressLine();
}

forms::MsgResult ConsoleHost::messageBox(const std::string& text, forms::MsgButtons buttons,
                                         const std::string& title) {
    endProgressLine();
    messages_ << text << std::endl;
    if (buttons == forms::MsgButtons::YesNo) {
        const bool yes = answerYesNo && answerYesNo(text, title);
        return yes ? forms::MsgResult::Yes : forms::MsgResult::No;
    }
    return forms::MsgResult::Ok;
}

void ConsoleHost::progress(const std::string& line) {
    // The wait for another process's construction is told on its own line, terminal or not;
    // the lock repeats it while it waits, and it is printed once.
    if (platform::isWaitingNotice(line)) {
        if (line != waitingShown_) {
            endProgressLine();
            messages_ << line << std::endl;
            waitingShown_ = line;
        }
        return;
    }
    waitingShown_.clear();
    if (!showProgress)
        return;
    // Carriage return, the line, and erase to the end of the terminal line.
    messages_ << "\r" << line << "\x1b[K" << std::flush;
    progressShowing_ = true;
}

void ConsoleHost::endProgressLine() {
    if (progressShowing_) {
        messages_ << "\n" << std::flush;
        progressShowing_ = false;
    }
}

void ConsoleHost::startProgram(const std::vector<std::string>& argv) {
    platform::startDetached(argv);
}

void ConsoleHost::endProgram() {
    std::exit(0);
}

} // namespace cli
