#include "ProgressWindow.h"

#include "Widgets.h"
#include "frmSplashScreen.h"

#include <QGroupBox>
#include <QLabel>
#include <algorithm>

namespace qtui {

// A tool window without an owner: it stays above the importer that shows it (and everything
// else) for the length of a run, and the importer keeps the focus.
ProgressWindow::ProgressWindow(batch::frmSplashScreen& form, QtHost& host)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      view_(form, host, this) {
    setObjectName("frmSplashScreen");
    setAttribute(Qt::WA_ShowWithoutActivating);
    view_.bindTitle(form.Caption);
    frame1_ = view_.add<QGroupBox>(this, "Frame1", form.Frame1);
    label1_ = view_.add<QLabel>(frame1_, "Label1", form.Label1);
    lblPromptCount_ = view_.add<QLabel>(frame1_, "lblPromptCount", form.lblPromptCount);
    lblWaiting_ = view_.add<QLabel>(frame1_, "lblWaiting", form.lblWaiting);
    view_.onShow([this] { place(); }); // the caption's width places the count
    view_.show();
}

void ProgressWindow::showEvent(QShowEvent* event) {
    place(); // the screen it shows on may have another dpi
    QWidget::showEvent(event);
}

void ProgressWindow::place() {
    using F = batch::frmSplashScreen;
    const double dpi = logicalDpiX();
    auto px = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    const int left = px(F::kLabelLeft);
    // The waiting line names a folder of any length: the window widens to show it whole.
    const QSize waiting = lblWaiting_->text().isEmpty() ? QSize(0, 0) : lblWaiting_->sizeHint();
    setFixedSize(std::max(px(F::kWidth), 2 * left + waiting.width()), px(F::kHeight));
    frame1_->setGeometry(0, 0, width(), height());
    lblWaiting_->setGeometry(left, px(F::kWaitingTop), waiting.width(), waiting.height());
    // The caption keeps its whole text: with a larger font the count moves right rather than
    // covering it.
    const int top = px(F::kLabelTop);
    const QSize caption = label1_->sizeHint();
    label1_->setGeometry(left, top, caption.width(), caption.height());
    const int countLeft = std::max(px(F::kCountLeft), left + caption.width());
    lblPromptCount_->setGeometry(countLeft, top, std::max(0, width() - left - countLeft),
                                 lblPromptCount_->sizeHint().height());
}

} // namespace qtui
