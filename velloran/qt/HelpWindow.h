// The Qt view of the Help window: a text browser on the help page, never smaller than the
// window's minimum size.
#pragma once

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
    HelpWindow(support::frmHelp& form, QWidget* parent = nullptr);
    void refresh();
    QTextBrowser* browser() const { return browser_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void place();

    support::frmHelp& form_;
    QTextBrowser* browser_;
    bool loaded_ = false;
};

} // namespace qtui
