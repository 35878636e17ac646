#include "MainWindow.h"

#include "QtHost.h"
#include "frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qtui {
namespace {

// The box shows lines the way the platform does; the form keeps CR LF line breaks.
QString toView(const std::string& text) {
    return QString::fromStdString(text).replace("\r\n", "\n");
}
std::string toForm(const QString& text) {
    return QString(text).replace("\n", "\r\n").toStdString();
}

// A caption with an access key: '&' before its first letter that no earlier caption of the
// same menu has taken (taken collects them). The form's captions carry none.
QString withAccessKey(const std::string& caption, QString& taken) {
    QString text = QString::fromStdString(caption).replace("&", "&&");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i].toLower();
        if (c.isLetterOrNumber() && !taken.contains(c)) {
            taken += c;
            return text.insert(i, '&');
        }
    }
    return text;
}

} // namespace

MainWindow::MainWindow(construction::frmMain& form, QtHost& host) : form_(form), host_(host) {
    setObjectName("frmMain");
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    frame1_ = new QGroupBox(central);
    frame1_->setObjectName("Frame1");
    auto* inputLayout = new QVBoxLayout(frame1_);
    txtInputText_ = new QPlainTextEdit(frame1_);
    txtInputText_->setObjectName("txtInputText");
    txtInputText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtInputText_->setTabChangesFocus(true);
    inputLayout->addWidget(txtInputText_);
    layout->addWidget(frame1_, 3);

    cmdConstruct_ = new QPushButton(central);
    cmdConstruct_->setObjectName("cmdConstructWavFromString");
    cmdConstruct_->setDefault(false);
    auto* constructRow = new QHBoxLayout;
    constructRow->addStretch();
    constructRow->addWidget(cmdConstruct_);
    layout->addLayout(constructRow);

    frameOutput_ = new QGroupBox(central);
    frameOutput_->setObjectName("frameBackupGreetings");
    auto* outputLayout = new QHBoxLayout(frameOutput_);
    txtOutputFileName_ = new QLineEdit(frameOutput_);
    txtOutputFileName_->setObjectName("txtOutputFileName");
    txtOutputFileName_->setReadOnly(true);
    cmdBrowse_ = new QPushButton(frameOutput_);
    cmdBrowse_->setObjectName("cmdBrowse");
    outputLayout->addWidget(txtOutputFileName_, 1);
    outputLayout->addWidget(cmdBrowse_);
    layout->addWidget(frameOutput_);

    frame2_ = new QGroupBox(central);
    frame2_->setObjectName("Frame2");
    auto* diagLayout = new QVBoxLayout(frame2_);
    txtDiag_ = new QPlainTextEdit(frame2_);
    txtDiag_->setObjectName("txtDiag");
    txtDiag_->setReadOnly(true);
    txtDiag_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    diagLayout->addWidget(txtDiag_);
    layout->addWidget(frame2_, 2);

    cmdExit_ = new QPushButton(central);
    cmdExit_->setObjectName("cmdExit");
    auto* exitRow = new QHBoxLayout;
    exitRow->addStretch();
    exitRow->addWidget(cmdExit_);
    layout->addLayout(exitRow);

    setCentralWidget(central);
    createMenus();
    pressButtonsOnEnter(this);

    connect(txtInputText_, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_)
            form_.txtInputText.Text = toForm(txtInputText_->toPlainText());
    });
    connect(cmdConstruct_, &QPushButton::clicked, this,
            [this] { run(&construction::frmMain::cmdConstructWavFromString_Click); });
    connect(cmdBrowse_, &QPushButton::clicked, this,
            [this] { run(&construction::frmMain::cmdBrowse_Click); });
    connect(cmdExit_, &QPushButton::clicked, this,
            [this] { run(&construction::frmMain::cmdExit_Click); });

    resize(640, 560);
    refresh();
}

QAction* MainWindow::addMenuAction(QMenu* menu, const char* objectName,
                                   void (construction::frmMain::*handler)()) {
    auto* action = menu->addAction(QString());
    action->setObjectName(objectName);
    connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
    return action;
}

void MainWindow::createMenus() {
    using F = construction::frmMain;
    QMenu* file = menuBar()->addMenu(QString());
    file->setObjectName("mnuFile");
    int group = 1;
    auto add = [&](QMenu* menu, const char* name, void (F::*handler)(),
                   const forms::MenuItem& item) {
        QAction* a = handler ? addMenuAction(menu, name, handler) : menu->addSeparator();
        if (!handler)
            a->setObjectName(name);
        actions_.push_back({a, &item, group});
    };
    add(file, "mnuCreateAlphabet", &F::mnuCreateAlphabet_Click, form_.mnuCreateAlphabet);
    add(file, "seperator4", nullptr, form_.seperator4);
    add(file, "mnuEditDictionary", &F::mnuEditDictionary_Click, form_.mnuEditDictionary);
    add(file, "mnuReloadDictionary", &F::mnuReloadDictionary_Click, form_.mnuReloadDictionary);
    add(file, "mnuApplyTranslationTable", &F::mnuApplyTranslationTable_Click,
        form_.mnuApplyTranslationTable);
    actions_.back().action->setCheckable(true);
    add(file, "seperator6", nullptr, form_.seperator6);
    add(file, "mnuVantorPrompts", &F::mnuVantorPrompts_Click, form_.mnuVantorPrompts);
    add(file, "seperator3", nullptr, form_.seperator3);
    add(file, "cmdImportPromptsFromCSV", &F::cmdImportPromptsFromCSV_Click,
        form_.cmdImportPromptsFromCSV);
    add(file, "seperator2", nullptr, form_.seperator2);
    add(file, "mnuExit", &F::mnuExit_Click, form_.mnuExit);
    actions_.push_back({file->menuAction(), &form_.mnuFile, 0});

    group = 2;
    QMenu* help = menuBar()->addMenu(QString());
    help->setObjectName("mainHelp");
    add(help, "mnuHelp", &F::mnuHelp_Click, form_.mnuHelp);
    // F1 opens Help from every window of the program.
    actions_.back().action->setShortcut(Qt::Key_F1);
    actions_.back().action->setShortcutContext(Qt::ApplicationShortcut);
    add(help, "seperator", nullptr, form_.seperator);
    add(help, "mnuAbout", &F::mnuAbout_Click, form_.mnuAbout);
    actions_.push_back({help->menuAction(), &form_.mainHelp, 0});
}

void MainWindow::run(void (construction::frmMain::*handler)()) {
    host_.runHandler([&form = form_, handler] { (form.*handler)(); });
}

void MainWindow::refresh() {
    refreshing_ = true;
    setWindowTitle(QString::fromStdString(form_.Caption));
    frame1_->setTitle(QString::fromStdString(form_.Frame1.Caption));
    showFont(frame1_, form_.Frame1);
    showFont(txtInputText_, form_.txtInputText);
    if (toForm(txtInputText_->toPlainText()) != form_.txtInputText.Text)
        txtInputText_->setPlainText(toView(form_.txtInputText.Text));
    cmdConstruct_->setText(QString::fromStdString(form_.cmdConstructWavFromString.Caption));
    showFont(cmdConstruct_, form_.cmdConstructWavFromString);
    frameOutput_->setTitle(QString::fromStdString(form_.frameBackupGreetings.Caption));
    showFont(frameOutput_, form_.frameBackupGreetings);
    txtOutputFileName_->setText(QString::fromStdString(form_.txtOutputFileName.Text));
    showFont(txtOutputFileName_, form_.txtOutputFileName);
    cmdBrowse_->setText(QString::fromStdString(form_.cmdBrowse.Caption));
    showFont(cmdBrowse_, form_.cmdBrowse);
    frame2_->setTitle(QString::fromStdString(form_.Frame2.Caption));
    showFont(frame2_, form_.Frame2);
    showFont(txtDiag_, form_.txtDiag);
    const QString diag = toView(form_.txtDiag.Text);
    if (txtDiag_->toPlainText() != diag) {
        txtDiag_->setPlainText(diag);
        txtDiag_->moveCursor(QTextCursor::End); // the newest line in view
    }
    cmdExit_->setText(QString::fromStdString(form_.cmdExit.Caption));
    showFont(cmdExit_, form_.cmdExit);
    QString taken[3];
    for (auto& [action, item, menu] : actions_) {
        if (!item->Separator)
            action->setText(withAccessKey(item->Caption, taken[menu]));
        action->setChecked(item->Checked);
        action->setVisible(item->Visible);
        action->setEnabled(item->Enabled);
    }
    refreshing_ = false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    form_.Form_Unload();
}

} // namespace qtui
