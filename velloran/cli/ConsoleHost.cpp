#include "ConsoleHost.h"

#include "Process.h"

#include <cstdlib>
#include <ostream>

namespace cli {

ConsoleHost::ConsoleHost(std::ostream& messages, bool answerYes)
    : messages_(messages), answerYes_(answerYes) {}

platform::MsgResult ConsoleHost::messageBox(const std::string& text, platform::MsgButtons buttons,
                                            const std::string&) {
    messages_ << text << std::endl;
    if (buttons == platform::MsgButtons::YesNo)
        return answerYes_ ? platform::MsgResult::Yes : platform::MsgResult::No;
    return platform::MsgResult::Ok;
}

void ConsoleHost::startProgram(const std::vector<std::string>& argv) {
    platform::startProcess(argv, platform::WindowStyle::Normal);
}

void ConsoleHost::endProgram() {
    std::exit(0);
}

} // namespace cli
