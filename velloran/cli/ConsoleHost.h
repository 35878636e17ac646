// The host of the command line: message boxes print to standard error, Yes/No questions take
// the answer given on the command line, there is no clipboard and no other window.
#pragma once

#include "Host.h"

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

namespace cli {

class ConsoleHost : public forms::Host {
  public:
    explicit ConsoleHost(std::ostream& messages);
    ~ConsoleHost() override;

    forms::MsgResult messageBox(const std::string& text, forms::MsgButtons buttons,
                                const std::string& title) override;
    void setBusy(bool) override {}
    std::optional<std::string> saveFileDialog(const forms::FileDialogOptions&) override {
        return std::nullopt;
    }
    std::optional<std::string> openFileDialog(const forms::FileDialogOptions&) override {
        return openFileAnswer;
    }
    void showForm(forms::Form&, bool) override {}
    void closeForm(forms::Form&) override {}
    bool hasClipboard() const override { return false; }
    void setClipboardWave(const std::vector<unsigned char>&) override {}
    void startProgram(const std::vector<std::string>& argv) override;
    void endProgram() override;
    // Rewrites the progress line in place, when progress lines are on. The line that says a
    // construction waits for another process is printed on a line of its own, always.
    void progress(const std::string& line) override;
    // "Prompts processed: 12 of 300, 4.2 a second, 1:09 left": the rate and the time left are
    // measured from the first count of the run.
    void progressCount(const std::string& caption, long done, long total) override;
    // Ends a progress line that is showing, so that the next output starts on a new line.
    void endProgressLine();

    // Progress lines only make sense on a terminal.
    bool showProgress = false;
    // Answers Yes/No questions one by one (text, title); when unset, every answer is No.
    std::function<bool(const std::string& text, const std::string& title)> answerYesNo;
    // The file an open-file dialog chooses; nothing cancels it.
    std::optional<std::string> openFileAnswer;
    // Where the rate of a count takes the time from; a test gives its own clock.
    std::function<std::chrono::steady_clock::time_point()> now = [] {
        return std::chrono::steady_clock::now();
    };

  private:
    std::ostream& messages_;
    bool progressShowing_ = false;
    std::string waitingShown_; // the waiting line last printed, until other progress comes
    // The run being counted: its total, the last count, and when and at which count it began.
    long countTotal_ = -1;
    long countDone_ = 0;
    long countFirst_ = 0;
    std::chrono::steady_clock::time_point countStart_;
};

} // namespace cli
