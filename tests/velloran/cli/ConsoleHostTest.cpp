#include "ConsoleHost.h"
#include "WaitingNotice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

namespace {

TEST(ConsoleHost, progressLineIsRewrittenInPlaceAndEndedBeforeTheNextMessage) {
    std::ostringstream err;
    cli::ConsoleHost host(err);
    host.progress("Prompts processed: 1"); // off: not a terminal
    EXPECT_EQ(err.str(), "");

    host.showProgress = true;
    host.progress("Prompts processed: 1");
    host.progress("Prompts processed: 2");
    static_cast<forms::Host&>(host).messageBox("Done.  2 rows processed,  2 of them were good.");
    host.endProgressLine(); // nothing showing: no empty line
    EXPECT_EQ(err.str(), "\rPrompts processed: 1\x1b[K\rPrompts processed: 2\x1b[K\n"
                         "Done.  2 rows processed,  2 of them were good.\n");
}

// A batch's count shows "of" its total, and once it has run for half a second the rate and the
// time left, measured from the run's first count.
TEST(ConsoleHost, countShowsTheTotalTheRateAndTheTimeLeft) {
    std::ostringstream err;
    cli::ConsoleHost host(err);
    host.showProgress = true;
    std::chrono::steady_clock::time_point clock{};
    host.now = [&] { return clock; };
    host.progressCount("Prompts processed: ", 1, 10);
    EXPECT_EQ(err.str(), "\rPrompts processed: 1 of 10\x1b[K");
    struct Step {
        long done;
        int millisecondsLater;
        std::string line;
    };
    const Step steps[] = {
        {2, 400, "\rPrompts processed: 2 of 10\x1b[K"}, // too soon for a rate
        // 3 prompts since the first count in 0.6 s: 5 a second, 6 left take 1.2 s.
        {4, 200, "\rPrompts processed: 4 of 10, 5.0 a second, 0:02 left\x1b[K"},
        // 8 in 64.6 s: 0.12 a second, the last prompt takes 8.1 s.
        {9, 64000, "\rPrompts processed: 9 of 10, 0.1 a second, 0:09 left\x1b[K"},
        {10, 1000, "\rPrompts processed: 10 of 10, 0.1 a second\x1b[K"},
    };
    for (const Step& step : steps) {
        err.str("");
        clock += std::chrono::milliseconds(step.millisecondsLater);
        host.progressCount("Prompts processed: ", step.done, 10);
        EXPECT_EQ(err.str(), step.line) << step.done;
    }
    // A run of unknown length counts alone.
    err.str("");
    host.progressCount("Prompts processed: ", 1, 0);
    EXPECT_EQ(err.str(), "\rPrompts processed: 1\x1b[K");
}

// The lock repeats its notice while it waits; it is printed once per wait, on its own line,
// with or without a terminal.
TEST(ConsoleHost, waitingNoticeHasALineOfItsOwnOncePerWait) {
    const std::string waiting = "Waiting for another construction in /opt/v...";
    for (bool terminal : {false, true}) {
        std::ostringstream err;
        cli::ConsoleHost host(err);
        host.showProgress = terminal;
        host.progress("Prompts processed: 1");
        host.progress(waiting);
        host.progress(waiting);
        host.progress("Prompts processed: 2");
        host.progress(waiting);
        host.endProgressLine();
        const std::string expected = terminal
                                         ? "\rPrompts processed: 1\x1b[K\n" + waiting +
                                               "\n\rPrompts processed: 2\x1b[K\n" + waiting + "\n"
                                         : waiting + "\n" + waiting + "\n";
        EXPECT_EQ(err.str(), expected) << "terminal: " << terminal;
    }
}

TEST(ConsoleHost, questionsTakeTheAnswerMeantForThem) {
    std::ostringstream err;
    cli::ConsoleHost host(err);
    EXPECT_EQ(host.messageBox("Sure?", forms::MsgButtons::YesNo, "Velloran"), forms::MsgResult::No);
    host.answerYesNo = [](const std::string&, const std::string& title) {
        return title == "WARNING!";
    };
    EXPECT_EQ(host.messageBox("Continue anyway?", forms::MsgButtons::YesNo, "WARNING!"),
              forms::MsgResult::Yes);
    EXPECT_EQ(host.messageBox("View log?", forms::MsgButtons::YesNo, "Construction Complete"),
              forms::MsgResult::No);
    EXPECT_EQ(err.str(), "Sure?\nContinue anyway?\nView log?\n");
}

} // namespace
