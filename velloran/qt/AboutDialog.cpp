#include "AboutDialog.h"

#include "ProgramFolder.h"
#include "QtHost.h"
#include "frmAbout.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace qtui {

AboutDialog::AboutDialog(support::frmAbout& form, QtHost& host, QWidget* parent)
    : QDialog(parent), form_(form), host_(host) {
    setObjectName("frmAbout");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The makers' logo beside their lines.
    auto* top = new QHBoxLayout;
    picQuorvexLogo_ = addPicture("picQuorvexLogo");
    top->addWidget(picQuorvexLogo_, 0, Qt::AlignTop);
    auto* address = new QVBoxLayout;
    lblQuorvexAddress1_ = addLabel("lblQuorvexAddress1");
    lblQuorvexAddress2_ = addLabel("lblQuorvexAddress2");
    lblQuorvexAddress3_ = addLabel("lblQuorvexAddress3");
    address->addWidget(lblQuorvexAddress1_);
    address->addWidget(lblQuorvexAddress2_);
    address->addWidget(lblQuorvexAddress3_);
    auto* version = new QHBoxLayout;
    lblVersionTitle_ = addLabel("lblVersionTitle");
    lblVersion_ = addLabel("lblVersion");
    version->addWidget(lblVersionTitle_);
    version->addWidget(lblVersion_);
    version->addStretch();
    address->addLayout(version);
    address->addStretch();
    top->addLayout(address, 1);
    layout->addLayout(top);

    lblTrademark_ = addLabel("lblTrademark");
    lblCopyright_ = addLabel("lblCopyright");
    for (QLabel* wrapped : {lblTrademark_, lblCopyright_}) {
        wrapped->setWordWrap(true);
        wrapped->setFixedWidth(400); // wrapped text needs a width to flow in
        layout->addWidget(wrapped);
    }

    // The voicemail system's logo, the language link and OK.
    auto* bottom = new QHBoxLayout;
    picVantorLogo_ = addPicture("picVantorLogo");
    bottom->addWidget(picVantorLogo_);
    lblChangeLanguage_ = addLabel("lblChangeLanguage");
    lblChangeLanguage_->setCursor(Qt::PointingHandCursor);
    lblChangeLanguage_->installEventFilter(this);
    bottom->addWidget(lblChangeLanguage_, 0, Qt::AlignBottom);
    bottom->addStretch();
    cmdOK_ = new QPushButton(this);
    cmdOK_->setObjectName("cmdOK");
    cmdOK_->setDefault(true);
    bottom->addWidget(cmdOK_, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    connect(cmdOK_, &QPushButton::clicked, this, [this] { run(&support::frmAbout::cmdOK_Click); });
    refresh();
}

QLabel* AboutDialog::addLabel(const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* AboutDialog::addPicture(const char* name) {
    QLabel* picture = addLabel(name);
    picture->setAlignment(Qt::AlignCenter);
    return picture;
}

void AboutDialog::run(void (support::frmAbout::*handler)()) {
    host_.runHandler([&form = form_, handler] { (form.*handler)(); });
}

void AboutDialog::showLabel(QLabel* widget, const forms::Label& label) {
    widget->setText(QString::fromStdString(label.Caption));
    QFont font = controlFont(label.Font);
    if (label.Bold)
        font.setBold(true);
    if (label.Link)
        font.setUnderline(true);
    applyFont(widget, font);
    if (label.Link != widget->testAttribute(Qt::WA_SetPalette)) {
        QPalette palette; // resolves nothing: the inherited colours
        if (label.Link)
            palette.setColor(QPalette::WindowText, Qt::blue);
        widget->setPalette(palette);
    }
    showControl(widget, label);
}

void AboutDialog::showPicture(QLabel* widget, const forms::Picture& picture) {
    // Loaded once per file name, not at every refresh.
    const QString path =
        picture.File.empty()
            ? QString()
            : QString::fromStdString(platform::programFolder() + "/" + picture.File);
    if (widget->property("file").toString() != path) {
        widget->setPixmap(path.isEmpty() ? QPixmap() : QPixmap(path));
        widget->setProperty("file", path);
    }
    showFont(widget, picture);
    showControl(widget, picture);
}

void AboutDialog::refresh() {
    setWindowTitle(QString::fromStdString(form_.Caption));
    showPicture(picQuorvexLogo_, form_.picQuorvexLogo);
    showPicture(picVantorLogo_, form_.picVantorLogo);
    showLabel(lblQuorvexAddress1_, form_.lblQuorvexAddress1);
    showLabel(lblQuorvexAddress2_, form_.lblQuorvexAddress2);
    showLabel(lblQuorvexAddress3_, form_.lblQuorvexAddress3);
    showLabel(lblTrademark_, form_.lblTrademark);
    showLabel(lblCopyright_, form_.lblCopyright);
    showLabel(lblVersionTitle_, form_.lblVersionTitle);
    showLabel(lblVersion_, form_.lblVersion);
    showLabel(lblChangeLanguage_, form_.lblChangeLanguage);
    cmdOK_->setText(QString::fromStdString(form_.cmdOK.Caption));
    showFont(cmdOK_, form_.cmdOK);
    showControl(cmdOK_, form_.cmdOK);
}

void AboutDialog::closeEvent(QCloseEvent* event) {
    form_.Form_Unload();
    QDialog::closeEvent(event); // hides the dialog, which ends its exec()
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        run(&support::frmAbout::cmdOK_Click);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblChangeLanguage_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        lblChangeLanguage_->rect().contains(
            static_cast<QMouseEvent*>(event)->position().toPoint())) {
        run(&support::frmAbout::lblChangeLanguage_Click);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qtui
