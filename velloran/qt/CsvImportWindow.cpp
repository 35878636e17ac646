#include "CsvImportWindow.h"

#include "QtHost.h"
#include "frmImportFromCSV.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qtui {

CsvImportWindow::CsvImportWindow(batch::frmImportFromCSV& form, QtHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form), host_(host) {
    setObjectName("frmImportFromCSV");
    auto* layout = new QVBoxLayout(this);
    // The window keeps the size its contents ask for: a fixed border.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    frame1_ = new QGroupBox(this);
    frame1_->setObjectName("Frame1");
    auto* pathRow = new QHBoxLayout(frame1_);
    txtCSVPath_ = new QLineEdit(frame1_);
    txtCSVPath_->setObjectName("txtCSVPath");
    txtCSVPath_->setReadOnly(true); // only Browse sets it
    txtCSVPath_->setMinimumWidth(360);
    cmdBrowse_ = new QPushButton(frame1_);
    cmdBrowse_->setObjectName("cmdBrowse");
    pathRow->addWidget(txtCSVPath_, 1);
    pathRow->addWidget(cmdBrowse_);
    layout->addWidget(frame1_);

    cmdCreatePrompts_ = new QPushButton(this);
    cmdCreatePrompts_->setObjectName("cmdCreatePrompts");
    cmdExit_ = new QPushButton(this);
    cmdExit_->setObjectName("cmdExit");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreatePrompts_);
    buttons->addWidget(cmdExit_);
    layout->addLayout(buttons);

    using F = batch::frmImportFromCSV;
    connect(cmdBrowse_, &QPushButton::clicked, this, [this] { run(&F::cmdBrowse_Click); });
    connect(cmdCreatePrompts_, &QPushButton::clicked, this,
            [this] { run(&F::cmdCreatePrompts_Click); });
    connect(cmdExit_, &QPushButton::clicked, this, [this] { run(&F::cmdExit_Click); });
    pressButtonsOnEnter(this);
    refresh();
}

void CsvImportWindow::run(void (batch::frmImportFromCSV::*handler)()) {
    host_.runHandler([&form = form_, handler] { (form.*handler)(); });
}

void CsvImportWindow::refresh() {
    setWindowTitle(QString::fromStdString(form_.Caption));
    frame1_->setTitle(QString::fromStdString(form_.Frame1.Caption));
    showWidget(frame1_, form_.Frame1);
    txtCSVPath_->setText(QString::fromStdString(form_.txtCSVPath.Text));
    showWidget(txtCSVPath_, form_.txtCSVPath);
    cmdBrowse_->setText(QString::fromStdString(form_.cmdBrowse.Caption));
    showWidget(cmdBrowse_, form_.cmdBrowse);
    cmdCreatePrompts_->setText(QString::fromStdString(form_.cmdCreatePrompts.Caption));
    showWidget(cmdCreatePrompts_, form_.cmdCreatePrompts);
    cmdExit_->setText(QString::fromStdString(form_.cmdExit.Caption));
    showWidget(cmdExit_, form_.cmdExit);
}

void CsvImportWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    form_.Form_Unload();
}

} // namespace qtui
