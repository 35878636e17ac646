// The Qt view of the Help window: a text browser on the help page, never smaller than the
// window's minimum size. It opens beside the main window and Escape closes it.
#pragma once

#include <QPointer>
#include <QWidget>

class QTextBrowser;

namespace support {
class frmHelp;
}

namespace qtui {

// Twips to pixels: 15 twips a pixel at 96 dpi, scaled with the screen's logical dpi.
int twipsToPixels(int twips, double logicalDpi);
int pixelsToTwips(int pixels, double logicalDpi);

class HelpWindow : public QWidget {
  public:
    // beside: the window it opens next to, or null.
    HelpWindow(support::frmHelp& form, QWidget* beside = nullptr);
    void refresh();
    QTextBrowser* browser() const { return browser_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Framing by the window manager moves the window: the outer size is known from then on.
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The frame's share of the outer size: zero until the window manager has framed it.
    QSize frameExtra() const;
    void place();
    void moveBeside();

    support::frmHelp& form_;
    QPointer<QWidget> beside_;
    QTextBrowser* browser_;
    bool loaded_ = false;
};

} // namespace qtui
