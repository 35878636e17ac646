#include "ProgressWindow.h"

#include "HelpWindow.h"
#include "QtHost.h"
#include "frmSplashScreen.h"

#include <QGroupBox>
#include <QLabel>
#include <algorithm>

namespace qtui {

// A tool window without an owner: it stays above the importer that shows it (and everything
// else) for the length of a run, and the importer keeps the focus.
ProgressWindow::ProgressWindow(batch::frmSplashScreen& form)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      form_(form) {
    setObjectName("frmSplashScreen");
    setAttribute(Qt::WA_ShowWithoutActivating);
    frame1_ = new QGroupBox(this);
    frame1_->setObjectName("Frame1");
    label1_ = new QLabel(frame1_);
    label1_->setObjectName("Label1");
    lblPromptCount_ = new QLabel(frame1_);
    lblPromptCount_->setObjectName("lblPromptCount");
    refresh();
}

void ProgressWindow::refresh() {
    setWindowTitle(QString::fromStdString(form_.Caption));
    showWidget(frame1_, form_.Frame1);
    label1_->setText(QString::fromStdString(form_.Label1.Caption));
    showWidget(label1_, form_.Label1);
    lblPromptCount_->setText(QString::fromStdString(form_.lblPromptCount.Caption));
    showWidget(lblPromptCount_, form_.lblPromptCount);
    place();
}

void ProgressWindow::showEvent(QShowEvent* event) {
    place(); // the screen it shows on may have another dpi
    QWidget::showEvent(event);
}

void ProgressWindow::place() {
    using F = batch::frmSplashScreen;
    const double dpi = logicalDpiX();
    auto px = [dpi](int twips) { return twipsToPixels(twips, dpi); };
    setFixedSize(px(F::kWidth), px(F::kHeight));
    frame1_->setGeometry(0, 0, width(), height());
    // The caption keeps its whole text: with a larger font the count moves right rather than
    // covering it.
    const int top = px(F::kLabelTop);
    const int left = px(F::kLabelLeft);
    const QSize caption = label1_->sizeHint();
    label1_->setGeometry(left, top, caption.width(), caption.height());
    const int countLeft = std::max(px(F::kCountLeft), left + caption.width());
    lblPromptCount_->setGeometry(countLeft, top, std::max(0, width() - left - countLeft),
                                 lblPromptCount_->sizeHint().height());
}

} // namespace qtui
