// The host of the command line: message boxes print to standard error, Yes/No questions take
// the answer given on the command line, there is no clipboard and no other window.
#pragma once

#include "Host.h"

#include <iosfwd>

namespace cli {

class ConsoleHost : public platform::Host {
  public:
    ConsoleHost(std::ostream& messages, bool answerYes);

    platform::MsgResult messageBox(const std::string& text, platform::MsgButtons buttons,
                                   const std::string& title) override;
    void setBusy(bool) override {}
    std::optional<std::string> saveFileDialog(const platform::FileDialogOptions&) override {
        return std::nullopt;
    }
    std::optional<std::string> openFileDialog(const platform::FileDialogOptions&) override {
        return std::nullopt;
    }
    void showForm(platform::Form&, bool) override {}
    void closeForm(platform::Form&) override {}
    void setClipboardWave(const std::vector<unsigned char>&) override {}
    void startProgram(const std::vector<std::string>& argv) override;
    void endProgram() override;

  private:
    std::ostream& messages_;
    bool answerYes_;
};

} // namespace cli
