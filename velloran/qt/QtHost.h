// The host of the real windows: Qt message boxes, file dialogs, the busy pointer, the
// clipboard, and the views that show the forms.
#pragma once

#include "Host.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>

class QFont;
class QMessageBox;
class QWidget;

namespace qtui {

// Shows a control's Visible and Enabled on the widget that draws it.
void showControl(QWidget* widget, const forms::Control& control);
// The font a control asks for: its face name when it names one; every other property (and the
// face, when it names none) comes from the widget's parent, as if no font had been set.
QFont controlFont(const forms::ControlFont& font);
// Gives a widget the font; one without properties of its own gives back the inherited font.
void applyFont(QWidget* widget, const QFont& font);
// Gives a widget the font its control asks for.
void showFont(QWidget* widget, const forms::Control& control);
// Both of the above: the control's Visible, Enabled and font on its widget.
void showWidget(QWidget* widget, const forms::Control& control);
// Lets Enter press a focused button of a window that is not a dialog, as it does in dialogs.
void pressButtonsOnEnter(QWidget* window);

// A message box as the host shows it: the text, the title and the buttons, no icon, and at
// least as wide as the title needs. Yes is the default answer of a Yes/No box.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const std::string& text,
                                            forms::MsgButtons buttons, const std::string& title);

// While a run is busy (between setBusy(true) and setBusy(false)) the windows are repainted but
// user input is dropped: a second click cannot start a nested run, nor Exit close a window in
// the middle of one. Message boxes that the run opens take input as usual.
class QtHost : public QObject, public forms::Host {
  public:
    QtHost();
    ~QtHost() override;

    forms::MsgResult messageBox(const std::string& text, forms::MsgButtons buttons,
                                const std::string& title) override;
    void setBusy(bool busy) override;
    std::optional<std::string> saveFileDialog(const forms::FileDialogOptions& options) override;
    std::optional<std::string> openFileDialog(const forms::FileDialogOptions& options) override;
    void showForm(forms::Form& form, bool modal) override;
    void closeForm(forms::Form& form) override;
    void hideForm(forms::Form& form) override;
    void placeForm(forms::Form& form, forms::Form& owner, int leftTwips, int topTwips) override;
    void setClipboardWave(const std::vector<unsigned char>& bytes) override;
    void clearClipboardWave() override;
    std::optional<size_t> popupMenu(const std::vector<std::string>& captions) override;
    void refreshForm(forms::Form& form) override;
    void startProgram(const std::vector<std::string>& argv) override;
    void endProgram() override;
    void progress(const std::string& line) override;

    // The view that shows a form; a QDialog is shown modally when asked to.
    void addView(forms::Form& form, QWidget* view, std::function<void()> refresh);
    // Brings every view in step with its form.
    void refreshViews();
    // True while a run holds the busy pointer.
    bool running() const { return busyDepth_ > 0; }
    // True once a handler ended the program; the event loop has been told to end, or, when it
    // was not running yet, is not to be entered.
    bool programEnded() const { return ended_; }
    // The view that shows a form, or null.
    QWidget* viewOf(forms::Form& form) const;
    // Runs a form's handler for a view, then brings every view in step. An error that escapes
    // the handler is shown in a message box rather than crossing the event loop, and a run it
    // left busy is ended, so that the windows take input again.
    void runHandler(const std::function<void()>& handler);

    // Tests answer message boxes and file dialogs and catch the end of the program and the
    // programs it starts here instead of on the screen.
    std::function<forms::MsgResult(const std::string& text, forms::MsgButtons buttons)>
        messageBoxHook;
    std::function<std::optional<std::string>(bool save, const forms::FileDialogOptions&)>
        fileDialogHook;
    std::function<std::optional<size_t>(const std::vector<std::string>& captions)> popupMenuHook;
    // Called instead of leaving the event loop; programEnded() is true all the same.
    std::function<void()> endProgramHook;
    std::function<void(const std::vector<std::string>& argv)> startProgramHook;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* activeWindow() const;
    std::optional<std::string> fileDialog(bool save, const forms::FileDialogOptions& options);

    struct View {
        QWidget* widget;
        std::function<void()> refresh;
    };
    std::map<forms::Form*, View> views_;
    int busyDepth_ = 0;
    int messageBoxDepth_ = 0;
    bool ended_ = false;
};

} // namespace qtui
