#include "VantorPromptsWindow.h"

#include "QtHost.h"
#include "frmImportVantorPrompts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qtui {

VantorPromptsWindow::VantorPromptsWindow(batch::frmImportVantorPrompts& form, QtHost& host,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form), host_(host) {
    setObjectName("frmImportVantorPrompts");
    auto* layout = new QVBoxLayout(this);
    // The window keeps the size its contents ask for: a fixed border.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The language and the prompt folder that follows from it.
    frame1_ = new QGroupBox(this);
    frame1_->setObjectName("Frame1");
    auto* languageLayout = new QVBoxLayout(frame1_);
    cmbLanguages_ = new QComboBox(frame1_);
    cmbLanguages_->setObjectName("cmbLanguages");
    txtPromptPath_ = new QLineEdit(frame1_);
    txtPromptPath_->setObjectName("txtPromptPath");
    txtPromptPath_->setReadOnly(true); // follows the language
    txtPromptPath_->setMinimumWidth(360);
    languageLayout->addWidget(cmbLanguages_);
    languageLayout->addWidget(txtPromptPath_);
    layout->addWidget(frame1_);

    chkForceENX_ = new QCheckBox(this);
    chkForceENX_->setObjectName("chkForceENX");
    layout->addWidget(chkForceENX_);

    cmdCreatePrompts_ = new QPushButton(this);
    cmdCreatePrompts_->setObjectName("cmdCreatePrompts");
    cmdExit_ = new QPushButton(this);
    cmdExit_->setObjectName("cmdExit");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreatePrompts_);
    buttons->addWidget(cmdExit_);
    layout->addLayout(buttons);

    using F = batch::frmImportVantorPrompts;
    // activated: the user's choice only, never a refresh setting the selection.
    connect(cmbLanguages_, &QComboBox::activated, this, [this](int index) {
        form_.cmbLanguages.ListIndex = index;
        run(&F::cmbLanguages_Click);
    });
    connect(chkForceENX_, &QCheckBox::toggled, this,
            [this](bool on) { form_.chkForceENX.Value = on; });
    connect(cmdCreatePrompts_, &QPushButton::clicked, this,
            [this] { run(&F::cmdCreatePrompts_Click); });
    connect(cmdExit_, &QPushButton::clicked, this, [this] { run(&F::cmdExit_Click); });
    pressButtonsOnEnter(this);
    refresh();
}

void VantorPromptsWindow::run(void (batch::frmImportVantorPrompts::*handler)()) {
    host_.runHandler([&form = form_, handler] { (form.*handler)(); });
}

void VantorPromptsWindow::refresh() {
    setWindowTitle(QString::fromStdString(form_.Caption));
    frame1_->setTitle(QString::fromStdString(form_.Frame1.Caption));
    showWidget(frame1_, form_.Frame1);

    QStringList items;
    for (const std::string& item : form_.cmbLanguages.Items)
        items << QString::fromStdString(item);
    QStringList shown;
    for (int i = 0; i < cmbLanguages_->count(); ++i)
        shown << cmbLanguages_->itemText(i);
    {
        const QSignalBlocker blocker(cmbLanguages_);
        if (shown != items) {
            cmbLanguages_->clear();
            cmbLanguages_->addItems(items);
        }
        cmbLanguages_->setCurrentIndex(form_.cmbLanguages.ListIndex);
    }
    showWidget(cmbLanguages_, form_.cmbLanguages);

    txtPromptPath_->setText(QString::fromStdString(form_.txtPromptPath.Text));
    showWidget(txtPromptPath_, form_.txtPromptPath);
    chkForceENX_->setText(QString::fromStdString(form_.chkForceENX.Caption));
    {
        const QSignalBlocker blocker(chkForceENX_);
        chkForceENX_->setChecked(form_.chkForceENX.Value);
    }
    showWidget(chkForceENX_, form_.chkForceENX);
    cmdCreatePrompts_->setText(QString::fromStdString(form_.cmdCreatePrompts.Caption));
    showWidget(cmdCreatePrompts_, form_.cmdCreatePrompts);
    cmdExit_->setText(QString::fromStdString(form_.cmdExit.Caption));
    showWidget(cmdExit_, form_.cmdExit);
}

void VantorPromptsWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    form_.Form_Unload();
}

} // namespace qtui
