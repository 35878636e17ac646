#include "HelpWindow.h"

#include "Widgets.h"
#include "frmHelp.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>

namespace qtui {

HelpWindow::HelpWindow(support::frmHelp& form, QtHost& host, QWidget* beside)
    // Transient for the main window, as a dialog is, yet with the buttons of a window that is
    // read beside it.
    : QWidget(beside, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      view_(form, host, this), beside_(beside) {
    setObjectName("frmHelp");
    browser_ = named<QTextBrowser>(this, "browserHelp");
    // Titled by the page it shows, like a browser; by the form's caption until a page has one.
    view_.onShow([this] { showTitle(); });
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { showTitle(); });
    browser_->setOpenExternalLinks(true);
    browser_->installEventFilter(this); // Ctrl+Home and Ctrl+End
    const double dpi = logicalDpiX();
    // The form's sizes are outer sizes; until the window is framed the frame counts as none.
    // The window manager keeps the minimum too, so dragging never goes below it.
    setMinimumSize(twipsToPixels(support::frmHelp::kMinWidth, dpi),
                   twipsToPixels(support::frmHelp::kMinHeight, dpi));
    resize(twipsToPixels(view_.form.Width, dpi), twipsToPixels(view_.form.Height, dpi));
    view_.show();
}

void HelpWindow::showEvent(QShowEvent* event) {
    if (!loaded_) {
        view_.form.Form_Load();
        browser_->setSource(QUrl(QString::fromStdString(view_.form.browserHelp.address)));
        loaded_ = true;
    }
    if (!event->spontaneous())
        moveBeside();
    QWidget::showEvent(event);
}

void HelpWindow::showTitle() {
    const QString page = browser_->documentTitle().simplified();
    setWindowTitle(page.isEmpty() ? QString::fromStdString(view_.form.Caption) : page);
    browser_->setAccessibleName(windowTitle());
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A read-only page has no cursor to move, so the browser ignores Ctrl+Home and Ctrl+End:
// they scroll to the top and the bottom of the page here.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == browser_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QScrollBar* bar = browser_->verticalScrollBar();
        if (key->matches(QKeySequence::MoveToStartOfDocument)) {
            bar->setValue(bar->minimum());
            return true;
        }
        if (key->matches(QKeySequence::MoveToEndOfDocument)) {
            bar->setValue(bar->maximum());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QSize HelpWindow::frameExtra() const {
    return frameGeometry().size() - geometry().size();
}

void HelpWindow::moveBeside() {
    if (!beside_)
        return;
    const QRect owner = beside_->frameGeometry();
    const QRect screen = beside_->screen()->availableGeometry();
    const int outerWidth = width() + frameExtra().width();
    // To the right of the main window, else to its left, and on the screen either way.
    int x = owner.right() + 1;
    if (x + outerWidth > screen.right() + 1)
        x = owner.left() - outerWidth;
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - outerWidth));
    move(x, owner.top()); // move() places the frame's top left corner
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void HelpWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    place();
}

void HelpWindow::place() {
    const double dpi = logicalDpiX();
    const QSize extra = frameExtra();
    view_.form.Width = pixelsToTwips(width() + extra.width(), dpi);
    view_.form.Height = pixelsToTwips(height() + extra.height(), dpi);
    view_.form.Form_Resize();
    // Back to the client area: the form keeps the outer size at its minimum or larger.
    const int w = twipsToPixels(view_.form.Width, dpi) - extra.width();
    const int h = twipsToPixels(view_.form.Height, dpi) - extra.height();
    setMinimumSize(twipsToPixels(support::frmHelp::kMinWidth, dpi) - extra.width(),
                   twipsToPixels(support::frmHelp::kMinHeight, dpi) - extra.height());
    if (w > width() || h > height())
        resize(std::max(w, width()), std::max(h, height())); // raises the resize again
    const auto& b = view_.form.browserHelp;
    const int top = twipsToPixels(b.Top, dpi);
    // The browser's height allows for a title bar and borders of the usual size; with a
    // thicker frame it stops at the bottom of the window rather than below it.
    browser_->setGeometry(twipsToPixels(b.Left, dpi), top, twipsToPixels(b.Width, dpi),
                          std::min(twipsToPixels(b.Height, dpi), height() - top));
}

} // namespace qtui
