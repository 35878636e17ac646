#include "ConsoleHost.h"

#include <gtest/gtest.h>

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
