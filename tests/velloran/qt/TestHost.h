// The Qt host of the tests: what would wait for a person on the screen (message boxes, file
// dialogs, pop-up menus) and what would leave the test program (the end of the program, the
// programs it starts) goes to a hook when one is set; a hook left empty does the real thing.
#pragma once

#include "QtHost.h"

#include <functional>

namespace testsupport {

class TestHost : public qtui::QtHost {
  public:
    std::function<forms::MsgResult(const std::string& text, forms::MsgButtons buttons)>
        messageBoxHook;
    std::function<std::optional<std::string>(bool save, const forms::FileDialogOptions&)>
        fileDialogHook;
    std::function<std::optional<size_t>(const std::vector<std::string>& captions)> popupMenuHook;
    // Called instead of leaving the event loop; programEnded() is true all the same.
    std::function<void()> endProgramHook;
    std::function<void(const std::vector<std::string>& argv)> startProgramHook;

    std::optional<size_t> popupMenu(const std::vector<std::string>& captions,
                                    std::optional<size_t> checked) override {
        return popupMenuHook ? popupMenuHook(captions) : QtHost::popupMenu(captions, checked);
    }
    void startProgram(const std::vector<std::string>& argv) override {
        if (startProgramHook)
            startProgramHook(argv);
        else
            QtHost::startProgram(argv);
    }

  protected:
    forms::MsgResult showMessageBox(const std::string& text, forms::MsgButtons buttons,
                                    const std::string& title) override {
        return messageBoxHook ? messageBoxHook(text, buttons)
                              : QtHost::showMessageBox(text, buttons, title);
    }
    std::optional<std::string> fileDialog(bool save,
                                          const forms::FileDialogOptions& options) override {
        return fileDialogHook ? fileDialogHook(save, options) : QtHost::fileDialog(save, options);
    }
    void leaveEventLoop() override {
        if (endProgramHook)
            endProgramHook();
        else
            QtHost::leaveEventLoop();
    }
};

} // namespace testsupport
