// Keeps a window's widgets in step with its form's controls. A form's handlers change the
// controls; the host then calls show() on every window's bindings, so that no view needs a
// refresh of its own written control by control.
#pragma once

#include "Controls.h"

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

namespace forms {
class Form;
}

namespace qtui {

class QtHost;

// The bindings of one window to its form. Made with the window, it registers the window with
// the host as the form's view, and takes it off again when it goes.
//
// A bound widget shows its control's text or caption, value, visibility, enabled state and
// font. Every captioned button, option, check box and frame of the window shows its caption
// with an access key of its own (Alt and the underlined letter), the form's words unchanged. Where
// the user changes a widget (typing, an option, a check box, a list choice), the change goes to the
// control at once; show() setting the widget never writes back.
class Bindings : public QObject {
  public:
    Bindings(QtHost& host, forms::Form& form, QWidget* window);
    ~Bindings() override;
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;

    // The window's title: the form's caption.
    void bindTitle(const std::string& caption);
    void bind(QGroupBox* widget, const forms::Frame& control);
    void bind(QPushButton* widget, const forms::CommandButton& control);
    // A line the program fills and the user only reads.
    void bind(QLineEdit* widget, const forms::TextBox& control);
    // A text box the user types in; the form keeps CR LF line breaks.
    void bind(QPlainTextEdit* widget, forms::TextBox& control);
    // A read-only box of lines that keeps the newest line in view.
    void bindLog(QPlainTextEdit* widget, const forms::TextBox& control);
    // Bold and Link (blue and underlined) on top of the control's font.
    void bind(QLabel* widget, const forms::Label& control);
    // A label that acts as a link, drawn as a link but a button to the keyboard: Tab reaches
    // it and Enter or Space presses it. It gets an access key like the buttons.
    void bind(QPushButton* widget, const forms::Label& control);
    // The picture is loaded when its file name changes, not at every showing.
    void bind(QLabel* widget, const forms::Picture& control);
    void bind(QProgressBar* widget, const forms::ProgressCount& control);
    void bind(QRadioButton* widget, forms::OptionButton& control);
    void bind(QCheckBox* widget, forms::CheckBox& control);
    // The user's choice sets ListIndex; connect a handler to activated after this binding, so
    // that it runs with the index already set.
    void bind(QComboBox* widget, forms::ComboBox& control);

    // The items of one menu (or of the menu bar), in order. Each caption gets an access key of
    // its own within the menu; the form's captions carry none.
    struct MenuEntry {
        QAction* action;
        const forms::MenuItem* item;
    };
    void bindMenu(std::vector<MenuEntry> entries);

    // Something else the window shows at each showing, after the bound widgets (a layout that
    // follows their sizes).
    void onShow(std::function<void()> step);
    // Runs when the window gets a close event that it takes, before the window handles it.
    void onClose(std::function<void()> step);

    // Brings every bound widget in step with its control.
    void show();

    QWidget* window() const { return window_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    QtHost& host_;

  private:
    // An option button or check box: its caption and the value the user sets.
    void bindCheckable(QAbstractButton* widget, const forms::Control& control,
                       const std::string& caption, bool& value);
    // Runs a change the user made, unless it comes from show() setting the widget.
    void fromUser(const std::function<void()>& change) const;
    // A widget whose caption carries an access key (a button or a frame).
    void captioned(QWidget* widget, const std::string& caption);
    // The captions with their access keys, given out anew at each showing: the captions may
    // have changed with the language.
    void showCaptions();

    forms::Form& form_;
    QWidget* window_;
    std::vector<std::function<void()>> shows_;
    std::function<void()> close_;
    bool showing_ = false;
    struct Captioned {
        QWidget* widget;
        const std::string* caption;
    };
    std::vector<Captioned> captioned_;
};

} // namespace qtui
