#include "QtHost.h"

#include "HelpWindow.h"
#include "Process.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <cstdlib>
#include <exception>

namespace qtui {

void showControl(QWidget* widget, const platform::Control& control) {
    widget->setVisible(control.Visible);
    widget->setEnabled(control.Enabled);
}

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

} // namespace

bool QtHost::eventFilter(QObject* watched, QEvent* event) {
    // A window closing itself through the host is no user input; the window manager's close
    // button is (it arrives spontaneous).
    if (running() && messageBoxDepth_ == 0 && isUserInput(event) &&
        (event->type() != QEvent::Close || event->spontaneous())) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QWidget* QtHost::activeWindow() const {
    return QApplication::activeWindow();
}

platform::MsgResult QtHost::messageBox(const std::string& text, platform::MsgButtons buttons,
                                       const std::string& title) {
    // The views show what happened before the box asks anything.
    refreshViews();
    if (messageBoxHook)
        return messageBoxHook(text, buttons);
    ++messageBoxDepth_;
    // A message must be readable even while the busy pointer is up.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    platform::MsgResult result = platform::MsgResult::Ok;
    if (buttons == platform::MsgButtons::YesNo) {
        auto answer =
            QMessageBox::question(activeWindow(), QString::fromStdString(title),
                                  QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No);
        result = answer == QMessageBox::Yes ? platform::MsgResult::Yes : platform::MsgResult::No;
    } else {
        QMessageBox::information(activeWindow(), QString::fromStdString(title),
                                 QString::fromStdString(text));
    }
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

std::optional<std::string> QtHost::saveFileDialog(const platform::FileDialogOptions& options) {
    return fileDialog(true, options);
}

std::optional<std::string> QtHost::openFileDialog(const platform::FileDialogOptions& options) {
    return fileDialog(false, options);
}

std::optional<std::string> QtHost::fileDialog(bool save,
                                              const platform::FileDialogOptions& options) {
    if (fileDialogHook)
        return fileDialogHook(save, options);
    const QString start =
        QString::fromStdString(options.fileName.empty() ? options.initialFolder : options.fileName);
    const QString title = QString::fromStdString(options.title);
    const QString filter = QString::fromStdString(options.filter);
    const QString chosen = save
                               ? QFileDialog::getSaveFileName(activeWindow(), title, start, filter)
                               : QFileDialog::getOpenFileName(activeWindow(), title, start, filter);
    if (chosen.isEmpty())
        return std::nullopt;
    // A name typed without an extension gets the default one; a chosen file stays as it is.
    return (save ? withExtension(chosen, options.defaultExtension) : chosen).toStdString();
}

QWidget* QtHost::viewOf(platform::Form& form) const {
    auto it = views_.find(&form);
    return it == views_.end() ? nullptr : it->second.widget;
}

void QtHost::addView(platform::Form& form, QWidget* view, std::function<void()> refresh) {
    views_[&form] = View{view, std::move(refresh)};
}

void QtHost::runHandler(const std::function<void()>& handler) {
    const int busyBefore = busyDepth_;
    auto report = [&](const std::string& text) {
        while (busyDepth_ > busyBefore)
            setBusy(false);
        messageBox(text, platform::MsgButtons::Ok, platform::kAppTitle);
    };
    try {
        handler();
    } catch (const platform::UnknownFormError& e) {
        report(std::string("This window is not available: ") + e.what());
    } catch (const std::exception& e) {
        report(e.what());
    }
    refreshViews();
}

void QtHost::refreshViews() {
    for (auto& [form, view] : views_)
        if (view.refresh)
            view.refresh();
}

void QtHost::showForm(platform::Form& form, bool modal) {
    auto it = views_.find(&form);
    if (it == views_.end())
        return;
    View& view = it->second;
    if (view.refresh)
        view.refresh();
    auto* dialog = qobject_cast<QDialog*>(view.widget);
    if (modal && dialog) {
        dialog->exec();
        return;
    }
    view.widget->show();
    view.widget->raise();
    // A window that shows without activating (the progress window) leaves the focus alone.
    if (!view.widget->testAttribute(Qt::WA_ShowWithoutActivating))
        view.widget->activateWindow();
}

void QtHost::closeForm(platform::Form& form) {
    auto it = views_.find(&form);
    if (it != views_.end())
        it->second.widget->close();
}

void QtHost::hideForm(platform::Form& form) {
    if (QWidget* view = viewOf(form))
        view->hide();
}

void QtHost::placeForm(platform::Form& form, platform::Form& owner, int leftTwips, int topTwips) {
    QWidget* view = viewOf(form);
    QWidget* ownerView = viewOf(owner);
    if (!view || !ownerView)
        return;
    const double dpi = ownerView->logicalDpiX();
    const QPoint origin = ownerView->frameGeometry().topLeft();
    view->move(origin.x() + twipsToPixels(leftTwips, dpi),
               origin.y() + twipsToPixels(topTwips, dpi));
}

void QtHost::setClipboardWave(const std::vector<unsigned char>& bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    auto* mime = new QMimeData;
    mime->setData("audio/wav", data);
    mime->setData("audio/x-wav", data);
    QApplication::clipboard()->setMimeData(mime); // the clipboard owns it from here
}

void QtHost::startProgram(const std::vector<std::string>& argv) {
    if (startProgramHook) {
        startProgramHook(argv);
        return;
    }
    platform::startDetached(argv);
}

void QtHost::endProgram() {
    if (endProgramHook) {
        endProgramHook();
        return;
    }
    std::exit(0);
}

void QtHost::progress(const std::string&) {
    refreshViews();
    // Paints what changed; user input that arrives meanwhile is dropped by the filter.
    QCoreApplication::processEvents();
}

} // namespace qtui
