/*
 * Pairs the controls of a form object with Qt widgets and arranges them in three bands: logo and
 * address lines, wrapped notices, then the bottom row of buttons. The constructor registers
 * widgets, click handlers and show steps with view_ and shows the window last. Clicks and the
 * cancel key are passed to the form's own handlers, so the form decides what happens. The form is
 * held by reference and must outlive the dialog.
 */
#include "AboutDialog.h"

#include "Widgets.h"
#include "frmAbout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qtui {

AboutDialog::AboutDialog(support::frmAbout& form, QtHost& host, QWidget* parent)
    : QDialog(parent), view_(form, host, this) {
    setObjectName("frmAbout");
    setModal(true);
    view_.bindTitle(form.Caption);
    // A label or picture showing its control as plain text.
    auto label = [this](const char* name, const auto& control) {
        auto* widget = view_.add<QLabel>(this, name, control);
        // QLabel's default format guesses, so a caption that looks like markup would be rendered
        // as rich text.
        widget->setTextFormat(Qt::PlainText);
        return widget;
    };
    auto picture = [&](const char* name, const forms::Picture& control) {
        QLabel* widget = label(name, control);
        widget->setAlignment(Qt::AlignCenter);
        return widget;
    };
    auto* layout = new QVBoxLayout(this);
    // Keeps the dialog at the layout's size hint: the user cannot resize it, yet it follows
    // captions that grow or shrink.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The makers' logo beside their lines.
    auto* top = new QHBoxLayout;
    top->addWidget(picture("picQuorvexLogo", form.picQuorvexLogo), 0, Qt::AlignTop);
    auto* address = new QVBoxLayout;
    address->addWidget(label("lblQuorvexAddress1", form.lblQuorvexAddress1));
    address->addWidget(label("lblQuorvexAddress2", form.lblQuorvexAddress2));
    address->addWidget(label("lblQuorvexAddress3", form.lblQuorvexAddress3));
    auto* version = new QHBoxLayout;
    version->addWidget(label("lblVersionTitle", form.lblVersionTitle));
    version->addWidget(label("lblVersion", form.lblVersion));
    version->addStretch();
    address->addLayout(version);
    address->addStretch();
    // Stretch 1 against the logo's 0 gives the spare width to the text column.
    top->addLayout(address, 1);
    layout->addLayout(top);

    for (QLabel* wrapped :
         {label("lblTrademark", form.lblTrademark), label("lblCopyright", form.lblCopyright)}) {
        wrapped->setWordWrap(true);
        wrapped->setFixedWidth(400); // wrapped text needs a width to flow in
        layout->addWidget(wrapped);
    }

    // The voicemail system's logo, the language link and OK.
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(picture("picVantorLogo", form.picVantorLogo));
    auto* lblChangeLanguage =
        view_.add<QPushButton>(this, "lblChangeLanguage", form.lblChangeLanguage);
    view_.onClick(lblChangeLanguage, &support::frmAbout::lblChangeLanguage_Click);
    bottom->addWidget(lblChangeLanguage, 0, Qt::AlignBottom);
    bottom->addStretch();
    QPushButton* cmdOK = view_.button(this, "cmdOK", form.cmdOK, &support::frmAbout::cmdOK_Click);
    cmdOK->setDefault(true);
    bottom->addWidget(cmdOK, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    // The logos, named for a screen reader: the program's own after its name line.
    view_.onShow([this, &form] {
        // Set in a show step because it is derived from a caption that may change; the lookup
        // depends on the name given to picture() above.
        findChild<QLabel*>("picQuorvexLogo")
            ->setAccessibleName(QString::fromStdString(form.lblQuorvexAddress1.Caption + " logo"));
    });
    findChild<QLabel*>("picVantorLogo")->setAccessibleName("Voicemail system logo");
    view_.unloadOnClose();
    reopenInPlace(this);
    view_.show();
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        // Returns before QDialog's own handling, which would reject the dialog without running the
        // form's handler.
        view_.run(&support::frmAbout::cmdOK_Click);
        return;
    }
    // Other keys keep QDialog's behaviour, such as Enter pressing the default button, cmdOK.
    QDialog::keyPressEvent(event);
}

} // namespace qtui
