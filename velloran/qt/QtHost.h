// The host of the real windows: Qt message boxes, file dialogs, the busy pointer, the
// clipboard, and the views that show the forms.
#pragma once

#include "Host.h"

#include <QObject>
#include <functional>
#include <map>

class QWidget;

namespace qtui {

class Bindings;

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
    std::optional<size_t> popupMenu(const std::vector<std::string>& captions,
                                    std::optional<size_t> checked) override;
    void refreshForm(forms::Form& form) override;
    void startProgram(const std::vector<std::string>& argv) override;
    void endProgram() override;
    void progress(const std::string& line) override;

    // The window that shows a form and the bindings that keep it in step (Bindings registers
    // itself); a QDialog is shown modally when asked to.
    void addView(forms::Form& form, Bindings& bindings);
    void removeView(forms::Form& form);
    // Brings every view in step with its form.
    void refreshViews();
    // True while a run holds the busy pointer.
    bool running() const { return busyDepth_ > 0; }
    // A window with this property set takes input while a handler runs (the progress window's
    // Cancel); every other window takes none.
    static constexpr const char* kTakesInputWhileRunning = "takesInputWhileRunning";
    // True once a handler ended the program; the event loop has been told to end, or, when it
    // was not running yet, is not to be entered.
    bool programEnded() const { return ended_; }
    // Runs a form's handler for a view, then brings every view in step. An error that escapes
    // the handler is shown in a message box rather than crossing the event loop, and a run it
    // left busy is ended, so that the windows take input again.
    void run(const std::function<void()>& handler);

  protected:
    // The screen's side of messageBox(), after the views were brought in step.
    virtual forms::MsgResult showMessageBox(const std::string& text, forms::MsgButtons buttons,
                                            const std::string& title);
    virtual std::optional<std::string> fileDialog(bool save,
                                                  const forms::FileDialogOptions& options);
    // Leaves the event loop once endProgram() marked the program ended.
    virtual void leaveEventLoop();
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* activeWindow() const;
    QWidget* viewOf(forms::Form& form) const;

    std::map<forms::Form*, Bindings*> views_;
    int busyDepth_ = 0;
    int messageBoxDepth_ = 0;
    bool ended_ = false;
};

} // namespace qtui
