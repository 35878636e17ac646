// The Qt view of a batch run's progress window: "Prompts processed:" and the count in a frame,
// without border or title bar, and above them the line that says the run waits for another. It
// shows above the importer windows, never takes the focus and blocks nothing.
#pragma once

#include "FormView.h"

#include <QWidget>

class QGroupBox;
class QLabel;

namespace batch {
class frmSplashScreen;
}

namespace qtui {

class ProgressWindow : public QWidget {
  public:
    ProgressWindow(batch::frmSplashScreen& form, QtHost& host);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Sizes the window and places the labels from the form's twips at the screen's dpi.
    void place();

    FormView<batch::frmSplashScreen> view_;
    QGroupBox* frame1_;
    QLabel* label1_;
    QLabel* lblPromptCount_;
    QLabel* lblWaiting_;
};

} // namespace qtui
