// The Qt view of the About window, a modal dialog: the two logos, the makers' lines, the
// version, the "Change Language" link and OK.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace forms {
struct Label;
struct Picture;
} // namespace forms

namespace support {
class frmAbout;
}

namespace qtui {

class QtHost;

class AboutDialog : public QDialog {
  public:
    AboutDialog(support::frmAbout& form, QtHost& host, QWidget* parent);
    void refresh();

  protected:
    // The close box unloads the form; Escape is OK, the one button that dismisses the window.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A click on the link label.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* addLabel(const char* name);
    QLabel* addPicture(const char* name);
    void showLabel(QLabel* widget, const forms::Label& label);
    void showPicture(QLabel* widget, const forms::Picture& picture);
    void run(void (support::frmAbout::*handler)());

    support::frmAbout& form_;
    QtHost& host_;
    QLabel* picQuorvexLogo_;
    QLabel* picVantorLogo_;
    QLabel* lblQuorvexAddress1_;
    QLabel* lblQuorvexAddress2_;
    QLabel* lblQuorvexAddress3_;
    QLabel* lblTrademark_;
    QLabel* lblCopyright_;
    QLabel* lblVersionTitle_;
    QLabel* lblVersion_;
    QLabel* lblChangeLanguage_;
    QPushButton* cmdOK_;
};

} // namespace qtui
