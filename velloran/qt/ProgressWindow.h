// The Qt view of a batch run's progress window: "Prompts processed:", the count and the total
// in a frame, a progress bar and Cancel below them, and above them the line that says the run
// waits for another. It has no border or title bar and shows above the importer windows. It
// takes the focus, so that Escape means Cancel, and Cancel is the one input a run accepts.
#pragma once

#include "FormView.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace batch {
class frmSplashScreen;
}

namespace qtui {

class ProgressWindow : public QWidget {
  public:
    ProgressWindow(batch::frmSplashScreen& form, QtHost& host);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Sizes the window and places the controls from the form's twips at the screen's dpi.
    void place();

    FormView<batch::frmSplashScreen> view_;
    QGroupBox* frame1_;
    QLabel* label1_;
    QLabel* lblPromptCount_;
    QLabel* lblTotal_;
    QLabel* lblWaiting_;
    QProgressBar* prgPrompts_;
    QPushButton* cmdCancel_;
};

} // namespace qtui
