#include "ConsoleHost.h"
#include "WaitingNotice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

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

// A batch's count shows "of" its total, and once it has run for a moment the rate and the
// time left, measured from the run's first count.
TEST(ConsoleHost, countShowsTheTotalTheRateAndTheTimeLeft) {
    std::ostringstream err;
    cli::ConsoleHost host(err);
    host.showProgress = true;
    host.progressCount("Prompts processed: ", 1, 10);
    EXPECT_EQ(err.str(), "\rPrompts processed: 1 of 10\x1b[K");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    err.str("");
    host.progressCount("Prompts processed: ", 4, 10);
    // 3 prompts in 0.6 s or a little more: 6 left take 2 s or a little more.
    EXPECT_TRUE(
        std::regex_match(err.str(), std::regex("\rPrompts processed: 4 of 10, [1-5]\\.[0-9] a "
                                               "second, 0:0[2-6] left\x1b\\[K")))
        << err.str();
    err.str("");
    host.progressCount("Prompts processed: ", 10, 10);
    EXPECT_EQ(err.str().find("left"), std::string::npos) << err.str();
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
