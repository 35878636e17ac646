#include "QtHost.h"

#include "Binding.h"
#include "Process.h"
#include "Widgets.h"
#include "modLocalize.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSpacerItem>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <memory>

namespace qtui {
namespace {

// The font of the language the user chose, for what the program shows beside its forms
// (message boxes, pop-up menus); the toolkit's own when the language names none.
QFont languageFont() {
    forms::ControlFont chosen;
    modLocalize::ApplyLanguageFont(chosen);
    QFont font = QApplication::font();
    if (!chosen.name.empty())
        font.setFamily(QString::fromStdString(chosen.name));
    return font;
}

// A message box as the host shows it: the text, the title and the buttons, no icon, and at
// least as wide as the title needs. Yes is the default answer of a Yes/No box.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const std::string& text,
                                            forms::MsgButtons buttons, const std::string& title) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setFont(languageFont());
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(QString::fromStdString(title));
    box->setText(QString::fromStdString(text));
    box->setTextFormat(Qt::PlainText);
    if (buttons == forms::MsgButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
    }
    // A box sizes itself to its text; a short text under a long title would cut the title
    // off.
    const int titleWidth = titleBarWidth(box->windowTitle());
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

} // namespace

QtHost::QtHost() {
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QtHost::~QtHost() {
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

namespace {

bool isUserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// True for input to a window that takes it while a run goes on, whether the event is the
// widget's or its native window's (which sees it first).
bool takesInputWhileRunning(QObject* watched) {
    QWidget* window = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(watched))
        window = widget->window();
    else if (auto* native = qobject_cast<QWindow*>(watched))
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == native)
                window = top;
    return window && window->property(QtHost::kTakesInputWhileRunning).toBool() &&
           window->isVisible();
}

} // namespace

bool QtHost::eventFilter(QObject* watched, QEvent* event) {
    // A window closing itself through the host is no user input; the window manager's close
    // button is (it arrives spontaneous).
    if (running() && messageBoxDepth_ == 0 && isUserInput(event) &&
        (event->type() != QEvent::Close || event->spontaneous()) &&
        (event->type() == QEvent::Close || !takesInputWhileRunning(watched))) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QWidget* QtHost::activeWindow() const {
    return QApplication::activeWindow();
}

forms::MsgResult QtHost::messageBox(const std::string& text, forms::MsgButtons buttons,
                                    const std::string& title) {
    // The views show what happened before the box asks anything.
    refreshViews();
    return showMessageBox(text, buttons, title);
}

forms::MsgResult QtHost::showMessageBox(const std::string& text, forms::MsgButtons buttons,
                                        const std::string& title) {
    ++messageBoxDepth_;
    // A message must be readable even while the busy pointer is up.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto box = makeMessageBox(activeWindow(), text, buttons, title);
    const int answer = box->exec();
    forms::MsgResult result = forms::MsgResult::Ok;
    if (buttons == forms::MsgButtons::YesNo)
        result = answer == QMessageBox::Yes ? forms::MsgResult::Yes : forms::MsgResult::No;
    if (busy)
        QApplication::restoreOverrideCursor();
    --messageBoxDepth_;
    return result;
}

void QtHost::setBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
        // Let the pointer and the window catch up before the work blocks the event loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else if (busyDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

namespace {

QString withExtension(const QString& path, const std::string& extension) {
    if (extension.empty() || path.isEmpty())
        return path;
    const QString name = path.section('/', -1);
    return name.contains('.') ? path : path + QString::fromStdString(extension);
}

} // namespace

std::optional<std::string> QtHost::saveFileDialog(const forms::FileDialogOptions& options) {
    return fileDialog(true, options);
}

std::optional<std::string> QtHost::openFileDialog(const forms::FileDialogOptions& options) {
    return fileDialog(false, options);
}

std::optional<std::string> QtHost::fileDialog(bool save, const forms::FileDialogOptions& options) {
    const QString start =
        QString::fromStdString(options.fileName.empty() ? options.initialFolder : options.fileName);
    QFileDialog dialog(activeWindow(), QString::fromStdString(options.title), start,
                       QString::fromStdString(options.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The save dialog asks nothing about replacing a file: the caller decides that.
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension gets the default one, in the open dialog too, so
    // that "prompts" finds prompts.TXT; a chosen file stays as it is.
    QString suffix = QString::fromStdString(options.defaultExtension);
    if (suffix.startsWith('.'))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty())
        return std::nullopt;
    return withExtension(chosen, options.defaultExtension).toStdString();
}

QWidget* QtHost::viewOf(forms::Form& form) const {
    auto it = views_.find(&form);
    return it == views_.end() ? nullptr : it->second->window();
}

void QtHost::addView(forms::Form& form, Bindings& bindings) {
    views_[&form] = &bindings;
}

void QtHost::removeView(forms::Form& form) {
    views_.erase(&form);
}

void QtHost::run(const std::function<void()>& handler) {
    const int busyBefore = busyDepth_;
    auto report = [&](const std::string& text) {
        while (busyDepth_ > busyBefore)
            setBusy(false);
        messageBox(text, forms::MsgButtons::Ok, forms::kAppTitle);
    };
    try {
        handler();
    } catch (const forms::UnknownFormError& e) {
        report(std::string("This window is not available: ") + e.what());
    } catch (const std::exception& e) {
        report(e.what());
    }
    refreshViews();
}

void QtHost::refreshViews() {
    for (auto& [form, view] : views_)
        view->show();
}

void QtHost::showForm(forms::Form& form, bool modal) {
    auto it = views_.find(&form);
    if (it == views_.end())
        return;
    it->second->show();
    QWidget* window = it->second->window();
    auto* dialog = qobject_cast<QDialog*>(window);
    if (modal && dialog) {
        dialog->exec();
        return;
    }
    window->show();
    window->raise();
    // A window that shows without activating (the progress window) leaves the focus alone.
    if (!window->testAttribute(Qt::WA_ShowWithoutActivating))
        window->activateWindow();
}

void QtHost::closeForm(forms::Form& form) {
    if (QWidget* view = viewOf(form))
        view->close();
}

void QtHost::hideForm(forms::Form& form) {
    if (QWidget* view = viewOf(form))
        view->hide();
}

void QtHost::placeForm(forms::Form& form, forms::Form& owner, int leftTwips, int topTwips) {
    QWidget* view = viewOf(form);
    QWidget* ownerView = viewOf(owner);
    if (!view || !ownerView)
        return;
    const double dpi = ownerView->logicalDpiX();
    const QPoint origin = ownerView->frameGeometry().topLeft();
    int x = origin.x() + twipsToPixels(leftTwips, dpi);
    int y = origin.y() + twipsToPixels(topTwips, dpi);
    // Moved inside the owner's screen where it would fall outside it: a window half off the
    // screen shows a strip of nothing.
    if (QScreen* screen = ownerView->screen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = view->frameGeometry().size();
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
        y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    }
    view->move(x, y);
}

void QtHost::setClipboardWave(const std::vector<unsigned char>& bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    auto* mime = new QMimeData;
    mime->setData("audio/wav", data);
    mime->setData("audio/x-wav", data);
    QApplication::clipboard()->setMimeData(mime); // the clipboard owns it from here
}

void QtHost::clearClipboardWave() {
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* mime = clipboard->mimeData();
    if (!mime || !(mime->hasFormat("audio/wav") || mime->hasFormat("audio/x-wav")))
        return; // text or a picture of another program stays
    if (mime->hasText()) {
        auto* kept = new QMimeData;
        kept->setText(mime->text());
        clipboard->setMimeData(kept);
    } else {
        clipboard->clear();
    }
}

std::optional<size_t> QtHost::popupMenu(const std::vector<std::string>& captions,
                                        std::optional<size_t> checked) {
    QMenu menu(activeWindow());
    menu.setFont(languageFont());
    std::vector<QAction*> actions;
    for (const std::string& caption : captions) {
        QAction* action = menu.addAction(QString::fromStdString(caption));
        action->setCheckable(true);
        action->setChecked(checked == actions.size());
        actions.push_back(action);
    }
    // At the pointer when it is over the control that opens the menu (a click); below the
    // control otherwise (a key), where the eye already is.
    QPoint at = QCursor::pos();
    if (QWidget* focus = QApplication::focusWidget();
        focus && !focus->rect().contains(focus->mapFromGlobal(at)))
        at = focus->mapToGlobal(QPoint(0, focus->height()));
    if (checked && *checked < actions.size())
        menu.setActiveAction(actions[*checked]);
    QAction* chosen = menu.exec(at);
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i] == chosen)
            return i;
    return std::nullopt;
}

void QtHost::refreshForm(forms::Form& form) {
    auto it = views_.find(&form);
    if (it == views_.end())
        return;
    it->second->show();
    QWidget* view = it->second->window();
    // A new font changes sizes: lay out before painting, since no event runs in between.
    if (QLayout* layout = view->layout())
        layout->activate();
    view->repaint(); // children within the window are painted with it
}

void QtHost::startProgram(const std::vector<std::string>& argv) {
    platform::startDetached(argv);
}

void QtHost::endProgram() {
    ended_ = true;
    leaveEventLoop();
}

void QtHost::leaveEventLoop() {
    // Leaving the event loop (rather than exiting at once) tears the application down in
    // order: the clipboard hands the last recording to the clipboard manager on its way out.
    // Before the loop runs there is nothing to leave; the caller sees programEnded() instead.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void QtHost::progress(const std::string&) {
    refreshViews();
    // Paints what changed; user input that arrives meanwhile is dropped by the filter.
    QCoreApplication::processEvents();
}

} // namespace qtui
