#include "HelpWindow.h"

#include "frmHelp.h"

#include <QResizeEvent>
#include <QTextBrowser>
#include <QUrl>
#include <cmath>

namespace qtui {

int twipsToPixels(int twips, double logicalDpi) {
    return static_cast<int>(std::lround(twips / 15.0 * logicalDpi / 96.0));
}

int pixelsToTwips(int pixels, double logicalDpi) {
    return static_cast<int>(std::lround(pixels * 15.0 * 96.0 / logicalDpi));
}

HelpWindow::HelpWindow(support::frmHelp& form, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form) {
    setObjectName("frmHelp");
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("browserHelp");
    browser_->setOpenExternalLinks(true);
    const double dpi = logicalDpiX();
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
    QWidget::showEvent(event);
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void HelpWindow::place() {
    const double dpi = logicalDpiX();
    form_.Width = pixelsToTwips(width(), dpi);
    form_.Height = pixelsToTwips(height(), dpi);
    form_.Form_Resize();
    const int w = twipsToPixels(form_.Width, dpi), h = twipsToPixels(form_.Height, dpi);
    if (w != width() || h != height())
        resize(std::max(w, width()), std::max(h, height())); // raises the resize again
    const auto& b = form_.browserHelp;
    browser_->setGeometry(twipsToPixels(b.Left, dpi), twipsToPixels(b.Top, dpi),
                          twipsToPixels(b.Width, dpi), twipsToPixels(b.Height, dpi));
}

} // namespace qtui
