#include "AlphabetDialog.h"

#include "QtHost.h"
#include "frmConstructAlphabet.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qtui {
namespace {

using Option = forms::OptionButton alphabet::frmConstructAlphabet::*;
const Option kOptions[4] = {
    &alphabet::frmConstructAlphabet::optBaudot45,
    &alphabet::frmConstructAlphabet::optBaudot50,
    &alphabet::frmConstructAlphabet::optBaudot75,
    &alphabet::frmConstructAlphabet::optBaudot110,
};
const char* const kOptionNames[4] = {"optBaudot45", "optBaudot50", "optBaudot75", "optBaudot110"};

} // namespace

AlphabetDialog::AlphabetDialog(alphabet::frmConstructAlphabet& form, QtHost& host, QWidget* parent)
    : QDialog(parent), form_(form), host_(host) {
    setObjectName("frmConstructAlphabet");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    frame1_ = new QGroupBox(this);
    frame1_->setObjectName("Frame1");
    auto* optionsLayout = new QVBoxLayout(frame1_);
    for (int i = 0; i < 4; ++i) {
        options_[i] = new QRadioButton(frame1_);
        options_[i]->setObjectName(kOptionNames[i]);
        optionsLayout->addWidget(options_[i]);
        connect(options_[i], &QRadioButton::toggled, this,
                [this, i](bool on) { (form_.*kOptions[i]).Value = on; });
    }
    layout->addWidget(frame1_);

    auto* buttons = new QHBoxLayout;
    cmdCreateAlphabet_ = new QPushButton(this);
    cmdCreateAlphabet_->setObjectName("cmdCreateAlphabet");
    cmdExit_ = new QPushButton(this);
    cmdExit_->setObjectName("cmdExit");
    buttons->addStretch();
    buttons->addWidget(cmdCreateAlphabet_);
    buttons->addWidget(cmdExit_);
    layout->addLayout(buttons);

    connect(cmdCreateAlphabet_, &QPushButton::clicked, this, [&form = form_, &host = host_] {
        host.runHandler([&form] { form.cmdCreateAlphabet_Click(); });
    });
    connect(cmdExit_, &QPushButton::clicked, this,
            [&form = form_, &host = host_] { host.runHandler([&form] { form.cmdExit_Click(); }); });
    refresh();
}

void AlphabetDialog::refresh() {
    setWindowTitle(QString::fromStdString(form_.Caption));
    frame1_->setTitle(QString::fromStdString(form_.Frame1.Caption));
    showFont(frame1_, form_.Frame1);
    for (int i = 0; i < 4; ++i) {
        const forms::OptionButton& o = form_.*kOptions[i];
        options_[i]->setText(QString::fromStdString(o.Caption));
        options_[i]->setChecked(o.Value);
        showFont(options_[i], o);
    }
    cmdCreateAlphabet_->setText(QString::fromStdString(form_.cmdCreateAlphabet.Caption));
    showFont(cmdCreateAlphabet_, form_.cmdCreateAlphabet);
    cmdExit_->setText(QString::fromStdString(form_.cmdExit.Caption));
    showFont(cmdExit_, form_.cmdExit);
}

} // namespace qtui
