#include "AlphabetDialog.h"

#include "Widgets.h"
#include "frmConstructAlphabet.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qtui {

AlphabetDialog::AlphabetDialog(alphabet::frmConstructAlphabet& form, QtHost& host, QWidget* parent)
    : QDialog(parent), view_(form, host, this) {
    using F = alphabet::frmConstructAlphabet;
    setObjectName("frmConstructAlphabet");
    setModal(true);
    view_.bindTitle(form.Caption);
    auto* layout = new QVBoxLayout(this);
    auto* frame1 = view_.add<QGroupBox>(this, "Frame1", form.Frame1);
    auto* optionsLayout = new QVBoxLayout(frame1);
    const std::pair<const char*, forms::OptionButton F::*> options[] = {
        {"optBaudot45", &F::optBaudot45},
        {"optBaudot50", &F::optBaudot50},
        {"optBaudot75", &F::optBaudot75},
        {"optBaudot110", &F::optBaudot110},
    };
    for (const auto& [name, option] : options)
        optionsLayout->addWidget(view_.add<QRadioButton>(frame1, name, form.*option));
    layout->addWidget(frame1);
    // The encodings, in a frame of their own: its buttons exclude each other, not the rates.
    auto* frame2 = view_.add<QGroupBox>(this, "Frame2", form.Frame2);
    auto* encodingsLayout = new QVBoxLayout(frame2);
    const std::pair<const char*, forms::OptionButton F::*> encodings[] = {
        {"optPcm16", &F::optPcm16},
        {"optMuLaw", &F::optMuLaw},
        {"optALaw", &F::optALaw},
    };
    for (const auto& [name, option] : encodings)
        encodingsLayout->addWidget(view_.add<QRadioButton>(frame2, name, form.*option));
    layout->addWidget(frame2);
    // Says that the build waits for another construction in the folder; empty otherwise.
    layout->addWidget(view_.add<QLabel>(this, "lblWaiting", form.lblWaiting));

    auto* create = view_.button(this, "cmdCreateAlphabet", form.cmdCreateAlphabet,
                                &F::cmdCreateAlphabet_Click);
    create->setToolTip("Builds the characters that every prompt is made of, at the chosen rate "
                       "and encoding");
    layout->addLayout(
        rightAligned({create, view_.button(this, "cmdExit", form.cmdExit, &F::cmdExit_Click)}));
    // The dialog's controls are narrower than its title: the window widens to show it whole.
    view_.onShow([this, layout] {
        setMinimumWidth(std::max(layout->minimumSize().width(), titleBarWidth(windowTitle())));
    });
    reopenInPlace(this);
    view_.show();
}

} // namespace qtui
