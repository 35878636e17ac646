/*
 * Turns the forms' boxes, questions and progress into text on one stream. progressShowing_ records
 * that the cursor still stands on an unfinished progress line, which whole-line output ends first,
 * and waitingShown_ keeps a repeated waiting notice from printing twice. Counts gain a rate and
 * then take the same path as plain progress lines.
 */
#include "ConsoleHost.h"

#include "Process.h"
#include "WaitingNotice.h"
#include "WorkingFolderLock.h"

#include <cmath>
#include <cstdio>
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
    if (forms::isWaitingNotice(line)) {
        if (line != waitingShown_) {
            endProgressLine();
            messages_ << line << std::endl;
            waitingShown_ = line;
        }
        return;
    }
    // Other progress forgets the notice, even with progress lines off, so a later wait with the
    // same text is printed again.
    waitingShown_.clear();
    if (!showProgress)
        return;
    // Carriage return, the line, and erase to the end of the terminal line.
    messages_ << "\r" << line << "\x1b[K" << std::flush;
    progressShowing_ = true;
}

namespace {

// 0:42, 12:05, 1:02:03.
std::string clockTime(long seconds) {
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

} // namespace

void ConsoleHost::progressCount(const std::string& caption, long done, long total) {
    const auto time = now();
    // A changed total or a count that falls back starts a new run. Measuring from done rather than
    // zero keeps items counted before the clock started out of the rate.
    if (total != countTotal_ || done < countDone_) {
        countStart_ = time;
        countFirst_ = done;
    }
    countTotal_ = total;
    countDone_ = done;
    std::string line = caption + std::to_string(done);
    if (total > 0)
        line += " of " + std::to_string(total);
    const double seconds = std::chrono::duration<double>(time - countStart_).count();
    const long counted = done - countFirst_;
    // At least one new item keeps the rate above zero for the division below. Going from 0 to 12
    // of 300 in 3 seconds gives 4.0 a second, and 288 / 4 = 72 seconds shows as 1:12 left.
    if (counted > 0 && seconds >= 0.5) {
        const double rate = counted / seconds;
        char text[32];
        std::snprintf(text, sizeof text, ", %.1f a second", rate);
        line += text;
        if (total > done)
            line += ", " + clockTime(static_cast<long>(std::ceil((total - done) / rate))) + " left";
    }
    progress(line);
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
