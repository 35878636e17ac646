/*
 * Lays out the main window over its form: the prompt text, the construct button, the output file
 * line, the diagnostics and Exit, with an alphabet label in the status bar. The constructor ties
 * the widgets to the form's controls, builds the menus, shows the bindings once and only then sets
 * the window's size and place. Button clicks and menu choices run the form's handlers through
 * view_. keepPlace() stores the geometry under the name that restorePlace() reads at construction.
 */
#include "MainWindow.h"

#include "Widgets.h"
#include "WindowSettings.h"
#include "frmMain.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace qtui {

// Widgets are made from top to bottom. Qt's default tab order follows creation, so moving a block
// here also changes the path Tab takes through the window.
MainWindow::MainWindow(construction::frmMain& form, QtHost& host) : view_(form, host, this) {
    using F = construction::frmMain;
    setObjectName("frmMain");
    view_.bindTitle(form.Caption);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* frame1 = view_.add<QGroupBox>(central, "Frame1", form.Frame1);
    // The first size of the window follows from these: a prompt of a few lines in view.
    auto* txtInputText = view_.add<SizedTextEdit>(frame1, "txtInputText", form.txtInputText);
    txtInputText->setSizeInCharacters(80, 8);
    txtInputText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtInputText->setTabChangesFocus(true);
    (new QVBoxLayout(frame1))->addWidget(txtInputText);
    // The two text frames share the height about 3 to 2: of 500 pixels for both, some 300 go here
    // and 200 to Frame2. Rows without a stretch factor keep the height they ask for.
    layout->addWidget(frame1, 3);

    auto* cmdConstruct =
        view_.button(central, "cmdConstructWavFromString", form.cmdConstructWavFromString,
                     &F::cmdConstructWavFromString_Click);
    cmdConstruct->setToolTip("Builds the WAV file from the text and copies it to the clipboard");
    layout->addLayout(rightAligned({cmdConstruct}));

    auto* frameOutput =
        view_.add<QGroupBox>(central, "frameBackupGreetings", form.frameBackupGreetings);
    auto* outputLayout = new QHBoxLayout(frameOutput);
    auto* txtOutputFileName =
        view_.add<QLineEdit>(frameOutput, "txtOutputFileName", form.txtOutputFileName);
    txtOutputFileName->setReadOnly(true);
    outputLayout->addWidget(txtOutputFileName, 1);
    outputLayout->addWidget(
        view_.button(frameOutput, "cmdBrowse", form.cmdBrowse, &F::cmdBrowse_Click));
    layout->addWidget(frameOutput);

    auto* frame2 = view_.add<QGroupBox>(central, "Frame2", form.Frame2);
    // Made with named() and bindLog() instead of add(), which would pick the binding for a box the
    // user types in.
    auto* txtDiag = named<SizedTextEdit>(frame2, "txtDiag");
    txtDiag->setSizeInCharacters(80, 5);
    view_.bindLog(txtDiag, form.txtDiag);
    // Must precede the interaction flags below: setReadOnly() sets those flags itself and would
    // overwrite them.
    txtDiag->setReadOnly(true);
    // Read-only, but a keyboard user reaches it, sees where the caret is, and selects and
    // copies lines from it; Tab moves on rather than being typed.
    txtDiag->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtDiag->setTabChangesFocus(true);
    txtDiag->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (new QVBoxLayout(frame2))->addWidget(txtDiag);
    layout->addWidget(frame2, 2);

    layout->addLayout(
        rightAligned({view_.button(central, "cmdExit", form.cmdExit, &F::cmdExit_Click)}));

    setCentralWidget(central);
    // The installed alphabet's rate, found once at the start and after each alphabet build.
    statusBar()->addWidget(view_.add<QLabel>(statusBar(), "lblAlphabet", form.lblAlphabet));
    createMenus();
    pressButtonsOnEnter(this);
    view_.unloadOnClose();
    view_.show();
    // Comes last because, with no saved place, the size is taken from sizeHint(), which depends on
    // the finished layout and on the captions show() has set.
    restorePlace();
}

// Falls through to the layout's size both when nothing was saved and when restoreGeometry()
// rejects the saved bytes.
void MainWindow::restorePlace() {
    if (std::optional<std::vector<uint8_t>> saved = settings::readWindowGeometry(kPlaceName))
        if (restoreGeometry(QByteArray(reinterpret_cast<const char*>(saved->data()),
                                       static_cast<qsizetype>(saved->size()))))
            return; // the toolkit moves it onto a screen that exists, and fits it there
    // At a large scale factor the layout's size may be more than the screen holds: the window
    // shrinks to the screen, less a title bar, so that Exit stays on it.
    QSize size = sizeHint();
    if (QScreen* shown = screen()) {
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        // Each dimension is cut on its own: a hint of 900 by 1100 on an available area of 1920 by
        // 1040, with a title bar of 30, gives 900 by 1010.
        size = size.boundedTo(shown->availableGeometry().size() - QSize(0, titleBar));
    }
    resize(size);
}

// Catches nothing itself: DesktopApp::keepWindowPlaces() calls it after the event loop and reports
// an exception on the terminal.
void MainWindow::keepPlace() const {
    const QByteArray geometry = saveGeometry();
    settings::writeWindowGeometry(kPlaceName,
                                  std::vector<uint8_t>(geometry.begin(), geometry.end()));
}

// Actions and menus are created with empty text; their captions come from the form through
// bindMenu() once the bindings are shown, so this runs before view_.show().
void MainWindow::createMenus() {
    using F = construction::frmMain;
    F& form = view_.form;
    struct Item {
        const char* name;
        void (F::*handler)(); // none: a separator
        const forms::MenuItem& item;
    };
    std::vector<Bindings::MenuEntry> bar;
    // An item without a handler is a separator, or a submenu of that name filled afterwards.
    auto fill = [&](QMenu* menu, std::initializer_list<Item> items) {
        std::vector<Bindings::MenuEntry> entries;
        for (const Item& i : items) {
            QAction* action = nullptr;
            if (i.handler) {
                action = menu->addAction(QString());
                view_.onTrigger(action, i.handler);
            } else if (i.item.Separator) {
                action = menu->addSeparator();
            } else {
                QMenu* submenu = menu->addMenu(QString());
                submenu->setObjectName(i.name);
                action = submenu->menuAction();
            }
            action->setObjectName(i.name);
            // The address is that of the form's own MenuItem, reached through the reference in
            // Item, so it stays valid after the initializer list is gone.
            entries.push_back({action, &i.item});
        }
        view_.bindMenu(std::move(entries));
    };
    auto addMenu = [&](const char* name, const forms::MenuItem& menuItem,
                       std::initializer_list<Item> items) {
        QMenu* menu = menuBar()->addMenu(QString());
        menu->setObjectName(name);
        fill(menu, items);
        bar.push_back({menu->menuAction(), &menuItem});
    };
    addMenu("mnuFile", form.mnuFile,
            {{"mnuCreateAlphabet", &F::mnuCreateAlphabet_Click, form.mnuCreateAlphabet},
             {"seperator4", nullptr, form.seperator4},
             {"mnuEditDictionary", &F::mnuEditDictionary_Click, form.mnuEditDictionary},
             {"mnuReloadDictionary", &F::mnuReloadDictionary_Click, form.mnuReloadDictionary},
             {"mnuApplyTranslationTable", &F::mnuApplyTranslationTable_Click,
              form.mnuApplyTranslationTable},
             {"mnuTtyRate", nullptr, form.mnuTtyRate},
             {"mnuVerifyPrompts", &F::mnuVerifyPrompts_Click, form.mnuVerifyPrompts},
             {"seperator6", nullptr, form.seperator6},
             {"mnuVantorPrompts", &F::mnuVantorPrompts_Click, form.mnuVantorPrompts},
             {"seperator3", nullptr, form.seperator3},
             {"cmdImportPromptsFromCSV", &F::cmdImportPromptsFromCSV_Click,
              form.cmdImportPromptsFromCSV},
             {"seperator2", nullptr, form.seperator2},
             {"mnuExit", &F::mnuExit_Click, form.mnuExit}});
    addMenu("mainHelp", form.mainHelp,
            {{"mnuHelp", &F::mnuHelp_Click, form.mnuHelp},
             {"seperator", nullptr, form.seperator},
             {"mnuAbout", &F::mnuAbout_Click, form.mnuAbout}});
    // Needs the File menu built first, as that creates this submenu. Menu and action share the
    // name, and the type given to findChild() tells them apart.
    fill(findChild<QMenu*>("mnuTtyRate"),
         {{"mnuTtyRate45", &F::mnuTtyRate45_Click, form.mnuTtyRate45},
          {"mnuTtyRate50", &F::mnuTtyRate50_Click, form.mnuTtyRate50}});
    // The bar is bound as a menu of its own, so its access keys are given out separately from
    // those inside File and Help.
    view_.bindMenu(std::move(bar));

    for (const char* name :
         {"mnuApplyTranslationTable", "mnuVerifyPrompts", "mnuTtyRate45", "mnuTtyRate50"})
        findChild<QAction*>(name)->setCheckable(true);
    // F1 opens Help from every window of the program.
    auto* help = findChild<QAction*>("mnuHelp");
    help->setShortcut(Qt::Key_F1);
    help->setShortcutContext(Qt::ApplicationShortcut);
}

} // namespace qtui
