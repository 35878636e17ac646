#include "ProgressWindow.h"

#include "Widgets.h"
#include "frmSplashScreen.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace qtui {

// A tool window without an owner: it stays above the importer that shows it (and everything
// else) for the length of a run.
ProgressWindow::ProgressWindow(batch::frmSplashScreen& form, QtHost& host)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      view_(form, host, this) {
    setObjectName("frmSplashScreen");
    setProperty(QtHost::kTakesInputWhileRunning, true);
    view_.bindTitle(form.Caption);
    frame1_ = view_.add<QGroupBox>(this, "Frame1", form.Frame1);
    label1_ = view_.add<QLabel>(frame1_, "Label1", form.Label1);
    lblPromptCount_ = view_.add<QLabel>(frame1_, "lblPromptCount", form.lblPromptCount);
    lblTotal_ = view_.add<QLabel>(frame1_, "lblTotal", form.lblTotal);
    lblWaiting_ = view_.add<QLabel>(frame1_, "lblWaiting", form.lblWaiting);
    prgPrompts_ = view_.add<QProgressBar>(frame1_, "prgPrompts", form.prgPrompts);
    prgPrompts_->setTextVisible(false); // the count says it in words
    // Named by the caption beside the count, for a screen reader.
    view_.onShow([this] { prgPrompts_->setAccessibleName(label1_->text()); });
    cmdCancel_ = view_.button(frame1_, "cmdCancel", form.cmdCancel,
                              &batch::frmSplashScreen::cmdCancel_Click);
    cmdCancel_->setToolTip("Stops the run after the prompt being built; that prompt keeps its "
                           "old file");
    cmdCancel_->setFocus();
    view_.onShow([this] { place(); }); // the captions' widths place the count and the total
    view_.show();
}

void ProgressWindow::showEvent(QShowEvent* event) {
    place(); // the screen it shows on may have another dpi
    QWidget::showEvent(event);
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        if (cmdCancel_->isEnabled())
            cmdCancel_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProgressWindow::place() {
    using F = batch::frmSplashScreen;
    const double dpi = logicalDpiX();
    auto px = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    const int left = px(F::kLabelLeft);
    // The waiting line names a folder of any length: the window widens to show it whole.
    const QSize waiting = lblWaiting_->text().isEmpty() ? QSize(0, 0) : lblWaiting_->sizeHint();
    setFixedSize(std::max(px(F::kWidth), 2 * left + waiting.width()), px(F::kRunHeight));
    frame1_->setGeometry(0, 0, width(), height());
    lblWaiting_->setGeometry(left, px(F::kWaitingTop), waiting.width(), waiting.height());
    // The caption keeps its whole text: with a larger font the count moves right rather than
    // covering it, and the total follows the count.
    const int top = px(F::kLabelTop);
    const QSize caption = label1_->sizeHint();
    label1_->setGeometry(left, top, caption.width(), caption.height());
    const int countLeft = std::max(px(F::kCountLeft), left + caption.width());
    const QSize count = lblPromptCount_->sizeHint();
    lblPromptCount_->setGeometry(countLeft, top, count.width(), count.height());
    const int totalLeft = countLeft + count.width() + count.height() / 3;
    lblTotal_->setGeometry(totalLeft, top, std::max(0, width() - left - totalLeft),
                           lblTotal_->sizeHint().height());
    // The bar runs from the caption's left to Cancel, which ends where the caption begins
    // from the other side.
    const QSize cancel(std::max(px(F::kCancelWidth), cmdCancel_->sizeHint().width()),
                       std::max(px(F::kCancelHeight), cmdCancel_->sizeHint().height()));
    const int barTop = px(F::kBarTop);
    const int cancelLeft = width() - left - cancel.width();
    cmdCancel_->setGeometry(cancelLeft, barTop, cancel.width(), cancel.height());
    const int barHeight = px(F::kBarHeight);
    prgPrompts_->setGeometry(left, barTop + (cancel.height() - barHeight) / 2,
                             std::max(0, cancelLeft - left - px(120)), barHeight);
}

} // namespace qtui
