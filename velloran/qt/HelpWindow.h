// The Qt view of the Help window: a text browser on the help page, never smaller than the
// window's minimum size. It opens beside the main window and Escape closes it.
#pragma once

#include "FormView.h"

#include <QPointer>
#include <QWidget>

class QTextBrowser;

namespace support {
class frmHelp;
}

namespace qtui {

class HelpWindow : public QWidget {
  public:
    // beside: the window it opens next to and belongs to, or null.
    HelpWindow(support::frmHelp& form, QtHost& host, QWidget* beside = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Framing by the window manager moves the window: the outer size is known from then on.
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The frame's share of the outer size: zero until the window manager has framed it.
    QSize frameExtra() const;
    void place();
    void moveBeside();
    // The page's title, else the form's caption.
    void showTitle();

    FormView<support::frmHelp> view_;
    QPointer<QWidget> beside_;
    QTextBrowser* browser_;
    bool loaded_ = false;
};

} // namespace qtui
