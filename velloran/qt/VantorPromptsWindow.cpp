#include "VantorPromptsWindow.h"

#include "frmImportVantorPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace qtui {

VantorPromptsWindow::VantorPromptsWindow(batch::frmImportVantorPrompts& form, QtHost& host,
                                         QWidget* owner)
    : ImporterWindow(form, host, "frmImportVantorPrompts", owner) {
    // The language and the prompt folder that follows from it.
    auto* languageLayout = new QVBoxLayout(frame1_);
    auto* cmbLanguages = view_.add<QComboBox>(frame1_, "cmbLanguages", form.cmbLanguages);
    // After the binding, which has set the form's ListIndex to the choice.
    connect(cmbLanguages, &QComboBox::activated, &view_,
            [this] { view_.run(&batch::frmImportVantorPrompts::cmbLanguages_Click); });
    auto* txtPromptPath = view_.add<QLineEdit>(frame1_, "txtPromptPath", form.txtPromptPath);
    txtPromptPath->setReadOnly(true); // follows the language
    txtPromptPath->setMinimumWidth(360);
    languageLayout->addWidget(cmbLanguages);
    languageLayout->addWidget(txtPromptPath);

    layout_->addWidget(view_.add<QCheckBox>(this, "chkForceENX", form.chkForceENX));
    finish("Builds a TTY WAV file for every prompt of the chosen language");
}

} // namespace qtui
