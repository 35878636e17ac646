// The host of the real windows: Qt message boxes, file dialogs, the busy pointer, the
// clipboard, and the views that show the forms.
#pragma once

#include "Host.h"

#include <functional>
#include <map>

class QWidget;

namespace qtui {

class QtHost : public platform::Host {
  public:
    platform::MsgResult messageBox(const std::string& text, platform::MsgButtons buttons,
                                   const std::string& title) override;
    void setBusy(bool busy) override;
    std::optional<std::string> saveFileDialog(const platform::FileDialogOptions& options) override;
    std::optional<std::string> openFileDialog(const platform::FileDialogOptions& options) override;
    void showForm(platform::Form& form, bool modal) override;
    void closeForm(platform::Form& form) override;
    void setClipboardWave(const std::vector<unsigned char>& bytes) override;
    void startProgram(const std::vector<std::string>& argv) override;
    void endProgram() override;
    void doEvents() override;

    // The view that shows a form; a QDialog is shown modally when asked to.
    void addView(platform::Form& form, QWidget* view, std::function<void()> refresh);
    // Brings every view in step with its form.
    void refreshViews();

    // Tests answer message boxes and file dialogs and catch the end of the program here
    // instead of on the screen.
    std::function<platform::MsgResult(const std::string& text, platform::MsgButtons buttons)>
        messageBoxHook;
    std::function<std::optional<std::string>(bool save, const platform::FileDialogOptions&)>
        fileDialogHook;
    std::function<void()> endProgramHook;

  private:
    QWidget* activeWindow() const;
    std::optional<std::string> fileDialog(bool save, const platform::FileDialogOptions& options);

    struct View {
        QWidget* widget;
        std::function<void()> refresh;
    };
    std::map<platform::Form*, View> views_;
    int busyDepth_ = 0;
};

} // namespace qtui
