#include "Binding.h"

#include "ProgramFolder.h"
#include "QtHost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <algorithm>

namespace qtui {
namespace {

QString toQt(const std::string& text) {
    return QString::fromStdString(text);
}

// A text box shows lines the way the platform does; the form keeps CR LF line breaks.
QString toView(const std::string& text) {
    return toQt(text).replace("\r\n", "\n");
}
std::string toForm(const QString& text) {
    return QString(text).replace("\n", "\r\n").toStdString();
}

// The font a control asks for: its face name when it names one; every other property (and the
// face, when it names none) comes from the widget's parent, as if no font had been set.
QFont fontOf(const forms::Control& control) {
    QFont font; // resolves nothing of its own: the parent's font shows through
    if (!control.Font.name.empty())
        font.setFamily(toQt(control.Font.name));
    return font;
}

// A label's font: the control's, bold when it asks, underlined when it is a link.
QFont labelFont(const forms::Label& control) {
    QFont font = fontOf(control);
    if (control.Bold)
        font.setBold(true);
    if (control.Link)
        font.setUnderline(true);
    return font;
}

// The font on the widget, unless it shows it already.
void showFont(QWidget* widget, const QFont& font) {
    // Showings run often (at every step of a batch) and a font set again lays the window out
    // again: nothing to do when the widget shows the font already, its own properties over
    // those it inherits. A font without properties of its own gives back the inherited font.
    const bool own = font.resolveMask() != 0;
    const QFont inherited = widget->isWindow() || !widget->parentWidget()
                                ? QApplication::font(widget)
                                : widget->parentWidget()->font();
    if (widget->testAttribute(Qt::WA_SetFont) == own && font.resolve(inherited) == widget->font())
        return;
    widget->setFont(font);
}

// The control's Visible, Enabled and font (by default the one it asks for) on its widget.
void showControl(QWidget* widget, const forms::Control& control, const QFont& font) {
    widget->setVisible(control.Visible);
    widget->setEnabled(control.Enabled);
    showFont(widget, font);
}
void showControl(QWidget* widget, const forms::Control& control) {
    showControl(widget, control, fontOf(control));
}

// A caption with '&' before the first instance of its access key (plain '&' doubled).
QString withKeyAt(const std::string& caption, QChar key) {
    QString text = toQt(caption).replace("&", "&&");
    if (key.isNull())
        return text;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].toLower() == key)
            return text.insert(i, '&');
    return text;
}

// The first letter or digit of the caption that taken does not hold yet, added to taken; none
// when every one is taken.
QChar firstFreeKey(const std::string& caption, QString& taken) {
    for (QChar c : toQt(caption).toLower())
        if (c.isLetterOrNumber() && !taken.contains(c)) {
            taken += c;
            return c;
        }
    return {};
}

// A caption with an access key: '&' before its first letter that no earlier caption of the
// same menu has taken (taken collects them).
QString withAccessKey(const std::string& caption, QString& taken) {
    return withKeyAt(caption, firstFreeKey(caption, taken));
}

// The letter a button or frame would rather have as its access key, by the name of its control:
// the one users of such programs expect (Alt+C creates, Alt+X exits). Any other control, or
// one whose caption lacks its letter (another language), takes the first free letter.
QChar preferredKey(const QString& name) {
    static const std::pair<const char*, char> table[] = {
        {"cmdConstructWavFromString", 'c'},
        {"cmdCreatePrompts", 'c'},
        {"cmdCreateAlphabet", 'c'},
        {"cmdCancel", 'c'},
        {"cmdBrowse", 'b'},
        {"cmdExit", 'x'},
        {"cmdOK", 'o'},
        {"optBaudot45", '4'},
        {"optBaudot50", '5'},
        {"optBaudot75", '7'},
        {"optBaudot110", '1'},
        {"lblChangeLanguage", 'l'},
        {"optPcm16", 'p'},
        {"optMuLaw", 'l'},
        {"optALaw", 'a'},
        {"chkForceENX", 'f'},
    };
    for (const auto& [control, key] : table)
        if (name == QLatin1String(control))
            return QLatin1Char(key);
    return {};
}

// The letters the window's menu bar takes (File, Help): no button may take them from it.
QString menuBarKeys(const QWidget* window) {
    QString taken;
    if (const auto* bar = window->findChild<const QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (const QAction* action : bar->actions()) {
            const qsizetype at = action->text().indexOf('&');
            if (at >= 0 && at + 1 < action->text().size())
                taken += action->text()[at + 1].toLower();
        }
    return taken;
}

// A frame's title, which also names the fields it holds to a screen reader (a field given a
// name of its own keeps it), and whose access key moves the focus to its first field.
void showFrameTitle(QGroupBox* frame, const QString& title, const QString& caption) {
    if (frame->title() != title)
        frame->setTitle(title);
    for (QWidget* field : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QPlainTextEdit*>(field) &&
            !qobject_cast<QComboBox*>(field))
            continue;
        const QVariant given = field->property("nameFromFrame");
        if (field->accessibleName().isEmpty() || field->accessibleName() == given.toString()) {
            field->setAccessibleName(caption);
            field->setProperty("nameFromFrame", caption);
        }
    }
}

} // namespace

Bindings::Bindings(QtHost& host, forms::Form& form, QWidget* window)
    : host_(host), form_(form), window_(window) {
    host_.addView(form_, *this);
}

Bindings::~Bindings() {
    host_.removeView(form_);
}

void Bindings::fromUser(const std::function<void()>& change) const {
    if (!showing_)
        change();
}

void Bindings::show() {
    const QScopedValueRollback<bool> showing(showing_, true);
    showCaptions();
    for (const auto& step : shows_)
        step();
}

void Bindings::captioned(QWidget* widget, const std::string& caption) {
    captioned_.push_back({widget, &caption});
}

void Bindings::showCaptions() {
    // First the controls whose letter is in their caption, then the rest in order.
    QString taken = menuBarKeys(window_);
    std::vector<QChar> keys(captioned_.size());
    for (size_t i = 0; i < captioned_.size(); ++i) {
        const QChar key = preferredKey(captioned_[i].widget->objectName());
        if (!key.isNull() && !taken.contains(key) &&
            toQt(*captioned_[i].caption).toLower().contains(key)) {
            keys[i] = key;
            taken += key;
        }
    }
    for (size_t i = 0; i < captioned_.size(); ++i)
        if (keys[i].isNull())
            keys[i] = firstFreeKey(*captioned_[i].caption, taken);
    for (size_t i = 0; i < captioned_.size(); ++i) {
        const QString text = withKeyAt(*captioned_[i].caption, keys[i]);
        if (auto* button = qobject_cast<QAbstractButton*>(captioned_[i].widget))
            button->setText(text); // unchanged text is no change
        else if (auto* frame = qobject_cast<QGroupBox*>(captioned_[i].widget))
            showFrameTitle(frame, text, toQt(*captioned_[i].caption));
    }
}

void Bindings::onShow(std::function<void()> step) {
    shows_.push_back(std::move(step));
}

void Bindings::onClose(std::function<void()> step) {
    close_ = std::move(step);
    window_->installEventFilter(this);
}

bool Bindings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && close_)
        close_();
    return QObject::eventFilter(watched, event);
}

void Bindings::bind(QProgressBar* widget, const forms::ProgressCount& control) {
    onShow([widget, &control] {
        showControl(widget, control);
        // Without a total the bar shows that work goes on, not how much is left.
        const int max = static_cast<int>(std::max(control.Max, 0L));
        if (widget->maximum() != max)
            widget->setRange(0, max);
        if (max > 0 && widget->value() != static_cast<int>(control.Value))
            widget->setValue(static_cast<int>(std::min(control.Value, control.Max)));
    });
}

void Bindings::bindTitle(const std::string& caption) {
    onShow([window = window_, &caption] { window->setWindowTitle(toQt(caption)); });
}

void Bindings::bind(QGroupBox* widget, const forms::Frame& control) {
    captioned(widget, control.Caption);
    onShow([widget, &control] { showControl(widget, control); });
}

void Bindings::bind(QPushButton* widget, const forms::CommandButton& control) {
    captioned(widget, control.Caption);
    onShow([widget, &control] { showControl(widget, control); });
}

void Bindings::bind(QLineEdit* widget, const forms::TextBox& control) {
    onShow([widget, &control] {
        widget->setText(toQt(control.Text));
        showControl(widget, control);
    });
}

void Bindings::bind(QPlainTextEdit* widget, forms::TextBox& control) {
    connect(widget, &QPlainTextEdit::textChanged, this, [this, widget, &control] {
        fromUser([&] { control.Text = toForm(widget->toPlainText()); });
    });
    // Set only when it differs: setting the text moves the cursor to the start.
    onShow([widget, &control] {
        const QString text = toView(control.Text);
        if (widget->toPlainText() != text)
            widget->setPlainText(text);
        showControl(widget, control);
    });
}

void Bindings::bindLog(QPlainTextEdit* widget, const forms::TextBox& control) {
    onShow([widget, &control] {
        const QString text = toView(control.Text);
        if (widget->toPlainText() != text) {
            widget->setPlainText(text);
            widget->moveCursor(QTextCursor::End); // the newest line in view
        }
        showControl(widget, control);
    });
}

void Bindings::bind(QLabel* widget, const forms::Label& control) {
    onShow([widget, &control] {
        widget->setText(toQt(control.Caption));
        showControl(widget, control, labelFont(control));
        if (control.Link != widget->testAttribute(Qt::WA_SetPalette)) {
            QPalette palette; // resolves nothing: the inherited colours
            if (control.Link)
                palette.setColor(QPalette::WindowText, Qt::blue);
            widget->setPalette(palette);
        }
    });
}

void Bindings::bind(QPushButton* widget, const forms::Label& control) {
    widget->setFlat(true);
    widget->setCursor(Qt::PointingHandCursor);
    captioned(widget, control.Caption);
    onShow([widget, &control] {
        QFont font = labelFont(control);
        font.setUnderline(true); // drawn as a link whatever the control says
        showControl(widget, control, font);
        if (!widget->testAttribute(Qt::WA_SetPalette)) {
            QPalette palette; // resolves nothing but the link's colour
            palette.setColor(QPalette::ButtonText, Qt::blue);
            widget->setPalette(palette);
        }
    });
}

void Bindings::bind(QLabel* widget, const forms::Picture& control) {
    onShow([widget, &control] {
        const QString path =
            control.File.empty() ? QString() : toQt(platform::programFolder() + "/" + control.File);
        if (widget->property("file").toString() != path) {
            widget->setPixmap(path.isEmpty() ? QPixmap() : QPixmap(path));
            widget->setProperty("file", path);
        }
        showControl(widget, control);
    });
}

void Bindings::bind(QRadioButton* widget, forms::OptionButton& control) {
    bindCheckable(widget, control, control.Caption, control.Value);
}

void Bindings::bind(QCheckBox* widget, forms::CheckBox& control) {
    bindCheckable(widget, control, control.Caption, control.Value);
}

void Bindings::bindCheckable(QAbstractButton* widget, const forms::Control& control,
                             const std::string& caption, bool& value) {
    // toggled, not clicked: the option that a choice switches off follows too.
    connect(widget, &QAbstractButton::toggled, this,
            [this, &value](bool on) { fromUser([&] { value = on; }); });
    captioned(widget, caption);
    onShow([widget, &control, &value] {
        widget->setChecked(value);
        showControl(widget, control);
    });
}

void Bindings::bind(QComboBox* widget, forms::ComboBox& control) {
    // activated: the user's choice only, never show() setting the selection.
    connect(widget, &QComboBox::activated, this,
            [this, &control](int index) { fromUser([&] { control.ListIndex = index; }); });
    onShow([widget, &control] {
        QStringList items;
        for (const std::string& item : control.Items)
            items << toQt(item);
        QStringList shown;
        for (int i = 0; i < widget->count(); ++i)
            shown << widget->itemText(i);
        {
            const QSignalBlocker blocker(widget);
            if (shown != items) {
                widget->clear();
                widget->addItems(items);
            }
            widget->setCurrentIndex(control.ListIndex);
        }
        showControl(widget, control);
    });
}

void Bindings::bindMenu(std::vector<MenuEntry> entries) {
    onShow([entries = std::move(entries)] {
        QString taken;
        for (const auto& [action, item] : entries) {
            if (!item->Separator)
                action->setText(withAccessKey(item->Caption, taken));
            action->setChecked(item->Checked);
            action->setVisible(item->Visible);
            action->setEnabled(item->Enabled);
            // The language's font, on the item and on the bar or menu that draws it.
            const QFont font = fontOf(*item);
            if (!(action->font() == font && action->font().resolveMask() == font.resolveMask()))
                action->setFont(font);
            for (QObject* shownBy : action->associatedObjects())
                if (auto* menu = qobject_cast<QWidget*>(shownBy))
                    showFont(menu, font);
        }
    });
}

} // namespace qtui
