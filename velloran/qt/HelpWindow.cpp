#include "HelpWindow.h"

#include "frmHelp.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace qtui {

int twipsToPixels(int twips, double logicalDpi) {
    return static_cast<int>(std::lround(twips / 15.0 * logicalDpi / 96.0));
}

int pixelsToTwips(int pixels, double logicalDpi) {
    return static_cast<int>(std::lround(pixels * 15.0 * 96.0 / logicalDpi));
}

HelpWindow::HelpWindow(support::frmHelp& form, QWidget* beside)
    : QWidget(nullptr, Qt::Window), form_(form), beside_(beside) {
    setObjectName("frmHelp");
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("browserHelp");
    browser_->setOpenExternalLinks(true);
    const double dpi = logicalDpiX();
    // The form's sizes are outer sizes; until the window is framed the frame counts as none.
    // The window manager keeps the minimum too, so dragging never goes below it.
    setMinimumSize(twipsToPixels(support::frmHelp::kMinWidth, dpi),
                   twipsToPixels(support::frmHelp::kMinHeight, dpi));
    resize(twipsToPixels(form_.Width, dpi), twipsToPixels(form_.Height, dpi));
    refresh();
}

void HelpWindow::refresh() {
    setWindowTitle(QString::fromStdString(form_.Caption));
}

void HelpWindow::showEvent(QShowEvent* event) {
    if (!loaded_) {
        form_.Form_Load();
        browser_->setSource(QUrl(QString::fromStdString(form_.browserHelp.address)));
        loaded_ = true;
    }
    if (!event->spontaneous())
        moveBeside();
    QWidget::showEvent(event);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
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
    form_.Width = pixelsToTwips(width() + extra.width(), dpi);
    form_.Height = pixelsToTwips(height() + extra.height(), dpi);
    form_.Form_Resize();
    // Back to the client area: the form keeps the outer size at its minimum or larger.
    const int w = twipsToPixels(form_.Width, dpi) - extra.width();
    const int h = twipsToPixels(form_.Height, dpi) - extra.height();
    setMinimumSize(twipsToPixels(support::frmHelp::kMinWidth, dpi) - extra.width(),
                   twipsToPixels(support::frmHelp::kMinHeight, dpi) - extra.height());
    if (w > width() || h > height())
        resize(std::max(w, width()), std::max(h, height())); // raises the resize again
    const auto& b = form_.browserHelp;
    const int top = twipsToPixels(b.Top, dpi);
    // The browser's height allows for a title bar and borders of the usual size; with a
    // thicker frame it stops at the bottom of the window rather than below it.
    browser_->setGeometry(twipsToPixels(b.Left, dpi), top, twipsToPixels(b.Width, dpi),
                          std::min(twipsToPixels(b.Height, dpi), height() - top));
}

} // namespace qtui
