// The real widgets, driven as a user drives them, on Qt's offscreen platform.
#include "AboutDialog.h"
#include "AlphabetDialog.h"
#include "CsvImportWindow.h"
#include "DesktopApp.h"
#include "HelpWindow.h"
#include "Interrupt.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "ProgressWindow.h"
#include "RegistryAPI.h"
#include "TestHost.h"
#include "TestSupport.h"
#include "VantorPromptsWindow.h"
#include "Widgets.h"
#include "modLocalize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

using namespace testsupport;

namespace {

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        makeApp();
        app->start();
        window = app->mainWindow();
    }
    // The program with every hook in place, not started yet.
    void makeApp() {
        platform::setProgramName("velloran");
        app = std::make_unique<qtui::DesktopApp>(host);
        // Every box is recorded; every question is answered No.
        host.messageBoxHook = [this](const std::string& text, forms::MsgButtons buttons) {
            messages.push_back(text);
            if (buttons == forms::MsgButtons::Ok)
                return forms::MsgResult::Ok;
            questions.push_back(text);
            return forms::MsgResult::No;
        };
        host.endProgramHook = [this] { ++ended; };
        host.startProgramHook = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
        };
    }
    void TearDown() override {
        app.reset();
        modLocalize::ResetLanguageState();
        platform::setProgramName("");
    }
    template <typename T> T* child(const char* name) { return child<T>(window, name); }
    template <typename T> static T* child(QWidget* parent, const char* name) {
        T* w = parent->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The help window's page.
    static QTextBrowser* browser(qtui::HelpWindow* help) {
        return child<QTextBrowser>(help, "browserHelp");
    }

    PrivateProgramFolder dir;
    TestHost host; // outlives the program's windows
    std::unique_ptr<qtui::DesktopApp> app;
    qtui::MainWindow* window = nullptr;
    std::vector<std::string> messages;
    std::vector<std::string> questions; // the messages that asked Yes or No
    std::vector<std::vector<std::string>> started;
    int ended = 0;
};

TEST_F(DesktopTest, mainWindowShowsItsControlsAndMenus) {
    EXPECT_EQ(window->windowTitle(), "Velloran");
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(child<QPlainTextEdit>("txtInputText"), nullptr);
    EXPECT_EQ(child<QPushButton>("cmdConstructWavFromString")->text(), "&Create WAV File");
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text().toStdString(),
              std::string(std::getenv("HOME")) + "/TTYOutput.wav");
    EXPECT_TRUE(child<QLineEdit>("txtOutputFileName")->isReadOnly());
    EXPECT_EQ(child<QPushButton>("cmdBrowse")->text(), "&Browse...");
    EXPECT_EQ(child<QGroupBox>("Frame2")->title(), "&Diagnostic Output");
    EXPECT_EQ(child<QPushButton>("cmdExit")->text(), "E&xit");

    // The view gives every menu and item an access key of its own within its menu; the form's
    // captions stay as they are.
    auto items = [](QMenu* menu) {
        std::vector<std::string> out;
        for (QAction* a : menu->actions())
            out.push_back(a->isSeparator()
                              ? std::string("-") + (a->isVisible() ? "" : " hidden")
                              : a->text().toStdString() + (a->isVisible() ? "" : " hidden"));
        return out;
    };
    QMenu* file = child<QMenu>("mnuFile");
    QMenu* help = child<QMenu>("mainHelp");
    EXPECT_EQ(file->title(), "&File");
    EXPECT_EQ(help->title(), "&Help");
    EXPECT_EQ(app->mainForm.mnuFile.Caption, "File");
    EXPECT_EQ(items(file),
              (std::vector<std::string>{
                  "&Create Alphabet", "-", "&Edit Dictionary", "&Reload Dictionary",
                  "&Apply Dictionary Translation to Input Text", "&TTY Rate",
                  "&Verify prompts after building", "-", "C&onstruct Vantor Prompts hidden",
                  "- hidden", "&Import prompt text from CSV", "-", "E&xit"}));
    EXPECT_EQ(items(help), (std::vector<std::string>{"&Help", "-", "&About"}));
    EXPECT_EQ(app->mainForm.mnuExit.Caption, "Exit");
    QAction* translate = child<QAction>("mnuApplyTranslationTable");
    EXPECT_TRUE(translate->isCheckable());
    EXPECT_TRUE(translate->isChecked());
    translate->trigger();
    EXPECT_FALSE(translate->isChecked());
    EXPECT_FALSE(app->mainForm.mnuApplyTranslationTable.Checked);
}

// Whatever a handler does to a control shows in its widget once the handler has run, in every
// window, open or not: the widgets are bound once and never refreshed by hand.
TEST_F(DesktopTest, aHandlersChangesShowInEveryBoundWidget) {
    auto& main = app->mainForm;
    auto& alphabet = main.alphabetForm();
    auto& csv = app->csvForm;
    auto& vantor = app->vantorForm;
    auto& about = app->aboutForm;
    auto& splash = app->splashForm;
    struct Bound {
        QWidget* view;
        const char* name;
        forms::Control* control;
    };
    const Bound bound[] = {
        {window, "Frame1", &main.Frame1},
        {window, "txtInputText", &main.txtInputText},
        {window, "cmdConstructWavFromString", &main.cmdConstructWavFromString},
        {window, "frameBackupGreetings", &main.frameBackupGreetings},
        {window, "txtOutputFileName", &main.txtOutputFileName},
        {window, "cmdBrowse", &main.cmdBrowse},
        {window, "Frame2", &main.Frame2},
        {window, "txtDiag", &main.txtDiag},
        {window, "cmdExit", &main.cmdExit},
        {app->alphabetDialog(), "Frame1", &alphabet.Frame1},
        {app->alphabetDialog(), "optBaudot45", &alphabet.optBaudot45},
        {app->alphabetDialog(), "optBaudot110", &alphabet.optBaudot110},
        {app->alphabetDialog(), "cmdCreateAlphabet", &alphabet.cmdCreateAlphabet},
        {app->csvImportWindow(), "txtCSVPath", &csv.txtCSVPath},
        {app->csvImportWindow(), "cmdBrowse", &csv.cmdBrowse},
        {app->csvImportWindow(), "cmdCreatePrompts", &csv.cmdCreatePrompts},
        {app->vantorPromptsWindow(), "cmbLanguages", &vantor.cmbLanguages},
        {app->vantorPromptsWindow(), "txtPromptPath", &vantor.txtPromptPath},
        {app->vantorPromptsWindow(), "chkForceENX", &vantor.chkForceENX},
        {app->vantorPromptsWindow(), "cmdExit", &vantor.cmdExit},
        {app->aboutDialog(), "picVantorLogo", &about.picVantorLogo},
        {app->aboutDialog(), "lblVersion", &about.lblVersion},
        {app->aboutDialog(), "cmdOK", &about.cmdOK},
        {app->progressWindow(), "Frame1", &splash.Frame1},
        {app->progressWindow(), "lblPromptCount", &splash.lblPromptCount},
    };
    const std::string face = "Velloran Test Face";
    host.run([&] {
        for (const Bound& b : bound) {
            b.control->Visible = false;
            b.control->Enabled = false;
            b.control->Font.name = face;
        }
        main.Caption = "Main Caption";
        main.Frame2.Caption = "Frame Caption";
        main.cmdExit.Caption = "Leave";
        main.txtOutputFileName.Text = "/some/out.wav";
        main.txtInputText.Text = "first\nsecond"; // a bare LF: shown, and kept as it is
        main.txtDiag.Text = "line 1\r\nline 2";
        main.mnuEditDictionary.Caption = "Edit Words";
        main.mnuEditDictionary.Enabled = false;
        main.mnuApplyTranslationTable.Checked = false;
        main.mnuVantorPrompts.Visible = true;
        alphabet.optBaudot45.Value = false;
        alphabet.optBaudot110.Value = true;
        alphabet.optBaudot110.Caption = "Fast";
        csv.Caption = "CSV Caption";
        vantor.cmbLanguages.Items = {"One", "Two"};
        vantor.cmbLanguages.ListIndex = 1;
        vantor.chkForceENX.Value = true;
        about.lblVersion.Bold = true;
        about.lblVersion.Link = true;
        about.lblVersion.Caption = "9.9.9";
        splash.lblPromptCount.Caption = " 42";
    });
    for (const Bound& b : bound) {
        QWidget* w = child<QWidget>(b.view, b.name);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isHidden()) << b.name;
        EXPECT_FALSE(w->isEnabled()) << b.name;
        EXPECT_EQ(w->font().family().toStdString(), face) << b.name;
    }
    EXPECT_EQ(window->windowTitle(), "Main Caption");
    // F is the File menu's: the frame takes the next free letter.
    EXPECT_EQ(child<QGroupBox>("Frame2")->title(), "F&rame Caption");
    EXPECT_EQ(child<QPushButton>("cmdExit")->text(), "&Leave"); // no x in it
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text(), "/some/out.wav");
    EXPECT_EQ(child<QPlainTextEdit>("txtInputText")->toPlainText(), "first\nsecond");
    EXPECT_EQ(main.txtInputText.Text, "first\nsecond") << "showing the text wrote it back";
    EXPECT_EQ(child<QPlainTextEdit>("txtDiag")->toPlainText(), "line 1\nline 2");
    QAction* edit = child<QAction>("mnuEditDictionary");
    EXPECT_EQ(edit->text(), "&Edit Words");
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(child<QAction>("mnuApplyTranslationTable")->isChecked());
    EXPECT_TRUE(child<QAction>("mnuVantorPrompts")->isVisible());
    auto* fast = child<QRadioButton>(app->alphabetDialog(), "optBaudot110");
    EXPECT_TRUE(fast->isChecked());
    EXPECT_EQ(fast->text(), "&Fast");
    EXPECT_FALSE(child<QRadioButton>(app->alphabetDialog(), "optBaudot45")->isChecked());
    EXPECT_EQ(app->csvImportWindow()->windowTitle(), "CSV Caption");
    auto* combo = child<QComboBox>(app->vantorPromptsWindow(), "cmbLanguages");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "Two");
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(child<QCheckBox>(app->vantorPromptsWindow(), "chkForceENX")->isChecked());
    auto* version = child<QLabel>(app->aboutDialog(), "lblVersion");
    EXPECT_EQ(version->text(), "9.9.9");
    EXPECT_TRUE(version->font().bold());
    EXPECT_TRUE(version->font().underline());
    EXPECT_EQ(version->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(child<QLabel>(app->progressWindow(), "lblPromptCount")->text(), " 42");

    // And back: shown again, enabled, and the font inherited rather than set.
    host.run([&] {
        for (const Bound& b : bound) {
            b.control->Visible = true;
            b.control->Enabled = true;
            b.control->Font.name.clear();
        }
        about.lblVersion.Bold = false;
        about.lblVersion.Link = false;
    });
    for (const Bound& b : bound) {
        QWidget* w = child<QWidget>(b.view, b.name);
        EXPECT_FALSE(w->isHidden()) << b.name;
        EXPECT_TRUE(w->isEnabled()) << b.name;
        EXPECT_FALSE(w->testAttribute(Qt::WA_SetFont)) << b.name;
    }
    EXPECT_FALSE(version->testAttribute(Qt::WA_SetPalette)) << "the link colour stayed";
    EXPECT_TRUE(messages.empty());
}

TEST_F(DesktopTest, typingAndClickingBuildsTheFileAndCopiesIt) {
    const std::string out = dir.file("typed.wav");
    host.fileDialogHook = [&](bool, const forms::FileDialogOptions&) {
        return std::optional<std::string>(out);
    };
    QTest::mouseClick(child<QPushButton>("cmdBrowse"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text().toStdString(), out);

    // The box opens over a window that already shows what the construction wrote.
    QString diagWhenDone;
    host.messageBoxHook = [&](const std::string& text, forms::MsgButtons) {
        messages.push_back(text);
        diagWhenDone = child<QPlainTextEdit>("txtDiag")->toPlainText();
        return forms::MsgResult::Ok;
    };
    QTest::keyClicks(child<QPlainTextEdit>("txtInputText"), "Hi 5");
    QTest::mouseClick(child<QPushButton>("cmdConstructWavFromString"), Qt::LeftButton);

    const std::string diag = "File path=" + out + "\nOriginal String=HI 5\nNew Text= HI 5\n\n";
    EXPECT_EQ(messages, std::vector<std::string>{"Done."});
    EXPECT_EQ(diagWhenDone.toStdString(), diag);
    EXPECT_EQ(child<QPlainTextEdit>("txtDiag")->toPlainText().toStdString(), diag);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const std::string bytes = readFile(out);
    EXPECT_EQ(mime->data("audio/wav").toStdString(), bytes);
    EXPECT_EQ(mime->data("audio/x-wav").toStdString(), bytes);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy pointer left on";
}

// A construction that waits for the folder says so in the diagnostic box, which then shows
// the run's own lines.
TEST_F(DesktopTest, aWaitShowsInTheDiagnosticBox) {
    const std::string out = dir.file("waited.wav");
    host.fileDialogHook = [&](bool, const forms::FileDialogOptions&) {
        return std::optional<std::string>(out);
    };
    QTest::mouseClick(child<QPushButton>("cmdBrowse"), Qt::LeftButton);
    QTest::keyClicks(child<QPlainTextEdit>("txtInputText"), "Hi");
    auto* diag = child<QPlainTextEdit>("txtDiag");
    FolderLockHolder other(dir.path().string());
    ASSERT_TRUE(other.take());
    std::string shown;
    QTimer::singleShot(300, [&] {
        shown = diag->toPlainText().toStdString();
        other.release();
    });
    QTest::mouseClick(child<QPushButton>("cmdConstructWavFromString"), Qt::LeftButton);
    EXPECT_EQ(shown, "Waiting for another construction in " + dir.path().string() + "...");
    EXPECT_EQ(messages, std::vector<std::string>{"Done."});
    EXPECT_EQ(diag->toPlainText().toStdString(),
              "File path=" + out + "\nOriginal String=HI\nNew Text= HI\n\n");
}

TEST_F(DesktopTest, emptyBoxIsRefusedAndEnterGivesCrLf) {
    QTest::mouseClick(child<QPushButton>("cmdConstructWavFromString"), Qt::LeftButton);
    EXPECT_EQ(messages, std::vector<std::string>{
                            "You must first enter some text to convert into TTY/TDD WAV format."});

    auto* input = child<QPlainTextEdit>("txtInputText");
    QTest::keyClicks(input, "A");
    QTest::keyClick(input, Qt::Key_Return);
    QTest::keyClicks(input, "B");
    EXPECT_EQ(app->mainForm.txtInputText.Text, "A\r\nB");
}

TEST_F(DesktopTest, cancellingBrowseKeepsThePath) {
    const QString before = child<QLineEdit>("txtOutputFileName")->text();
    host.fileDialogHook = [](bool, const forms::FileDialogOptions&) {
        return std::optional<std::string>();
    };
    QTest::mouseClick(child<QPushButton>("cmdBrowse"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text(), before);
}

// The site's TTY rate is a submenu of two checkable items; the status bar shows the installed
// alphabet's rate, and says so when the two differ.
TEST_F(DesktopTest, ttyRateMenuAndAlphabetStatusFollowTheForm) {
    QLabel* status = child<QLabel>("lblAlphabet");
    EXPECT_EQ(status->text(), "Alphabet: 45.45 baud");
    QMenu* rates = child<QMenu>("mnuTtyRate");
    EXPECT_EQ(rates->menuAction()->text(), "&TTY Rate");
    QAction* r45 = child<QAction>("mnuTtyRate45");
    QAction* r50 = child<QAction>("mnuTtyRate50");
    EXPECT_EQ(rates->actions(), (QList<QAction*>{r45, r50}));
    EXPECT_TRUE(r45->isCheckable() && r45->isChecked());
    EXPECT_TRUE(r50->isCheckable() && !r50->isChecked());
    r50->trigger();
    EXPECT_TRUE(r50->isChecked());
    EXPECT_FALSE(r45->isChecked());
    EXPECT_EQ(app->mainForm.ttyRate(), 50);
    EXPECT_EQ(status->text(), "Alphabet: 45.45 baud (the site's TTYs use 50 baud)");
    r50->trigger(); // the checked item stays checked: one rate is always chosen
    EXPECT_TRUE(r50->isChecked());

    QAction* verify = child<QAction>("mnuVerifyPrompts");
    EXPECT_TRUE(verify->isCheckable());
    EXPECT_FALSE(verify->isChecked());
    verify->trigger();
    EXPECT_TRUE(app->mainForm.mnuVerifyPrompts.Checked);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DesktopTest, alphabetWindowIsModalAndFollowsItsOptions) {
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        qtui::AlphabetDialog* dialog = app->alphabetDialog();
        sawDialog = dialog->isVisible() && dialog->isModal();
        EXPECT_EQ(dialog->windowTitle(), "Construct Alphabet");
        // Wide enough for the title bar to show the title whole beside the window's buttons.
        const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
        EXPECT_GE(dialog->width(),
                  title.horizontalAdvance(dialog->windowTitle()) + 4 * title.height());
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("optBaudot45")->isChecked());
        dialog->findChild<QRadioButton*>("optBaudot75")->click();
        EXPECT_TRUE(app->mainForm.alphabetForm().optBaudot75.Value);
        EXPECT_FALSE(app->mainForm.alphabetForm().optBaudot45.Value);
        // The encodings are a choice of their own: picking one leaves the rate as it was.
        auto* pcm16 = dialog->findChild<QRadioButton*>("optPcm16");
        auto* muLaw = dialog->findChild<QRadioButton*>("optMuLaw");
        EXPECT_TRUE(pcm16 && muLaw) << "the encoding buttons are drawn";
        if (pcm16 && muLaw) {
            EXPECT_EQ(muLaw->text().toStdString(), "8-bit µ-&law");
            EXPECT_TRUE(pcm16->isChecked());
            muLaw->click();
            EXPECT_TRUE(app->mainForm.alphabetForm().optMuLaw.Value);
            EXPECT_FALSE(app->mainForm.alphabetForm().optPcm16.Value);
            EXPECT_TRUE(app->mainForm.alphabetForm().optBaudot75.Value);
        }
        dialog->findChild<QPushButton*>("cmdExit")->click();
    });
    child<QAction>("mnuCreateAlphabet")->trigger();
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(app->alphabetDialog()->isVisible());
}

TEST_F(DesktopTest, helpWindowShowsThePageAndNeverShrinksBelowItsMinimum) {
    writeFile(dir.file("velloran.htm"), "<html><head><title>The  help\npage</title></head>"
                                        "<body><h1>Velloran help</h1></body></html>");
    child<QAction>("mnuHelp")->trigger();
    qtui::HelpWindow* help = app->helpWindow();
    ASSERT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "The help page"); // the page's title, on one line
    EXPECT_EQ(browser(help)->source().toString().toStdString(),
              "file://" + dir.path().string() + "/velloran.htm");
    EXPECT_NE(browser(help)->toPlainText().indexOf("Velloran help"), -1);
    // A page without a title: the window's caption.
    writeFile(dir.file("untitled.htm"), "<html><body>No title</body></html>");
    browser(help)->setSource(QUrl::fromLocalFile(QString::fromStdString(dir.file("untitled.htm"))));
    EXPECT_EQ(help->windowTitle(), "Velloran");
    browser(help)->setSource(QUrl::fromLocalFile(QString::fromStdString(dir.file("velloran.htm"))));

    // The form's sizes are the window's outer sizes: the offscreen platform's windows have a
    // frame of a few pixels, which the client area leaves out.
    ASSERT_GT(help->frameGeometry().height(), help->height());
    const double dpi = help->logicalDpiX();
    auto px = [dpi](int twips) { return qtui::twipsToPixels(twips, dpi); };
    auto twips = [dpi](int pixels) { return qtui::pixelsToTwips(pixels, dpi); };
    for (const QSize asked : {QSize(40, 30), QSize(500, 400)}) {
        help->resize(asked);
        QApplication::processEvents();
        const QSize outer = help->frameGeometry().size();
        if (asked.width() < 100) {
            EXPECT_EQ(outer, QSize(px(2500), px(2400)));
        }
        // Left 100, top 1, width Width - 200 and height Height - 400 twips of the outer size;
        // pixels may round by one.
        const QRect g = browser(help)->geometry();
        EXPECT_NEAR(g.x(), px(100), 1);
        EXPECT_NEAR(g.y(), px(1), 1);
        EXPECT_NEAR(g.width(), px(twips(outer.width()) - 200), 1) << asked.width();
        EXPECT_NEAR(g.height(), px(twips(outer.height()) - 400), 1) << asked.height();
    }

    QTest::keyClick(browser(help), Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
}

// The Help window opens to the right of the main window, or to its left when the screen has
// no room on the right.
TEST_F(DesktopTest, helpWindowOpensBesideTheMainWindow) {
    qtui::HelpWindow* help = app->helpWindow();
    const QRect screen = window->screen()->availableGeometry();
    window->resize(200, 300);
    help->resize(help->minimumSize());
    QApplication::processEvents();
    ASSERT_LE(window->frameGeometry().width() + help->frameGeometry().width(), screen.width());

    window->move(screen.topLeft());
    child<QAction>("mnuHelp")->trigger();
    EXPECT_EQ(help->frameGeometry().left(), window->frameGeometry().right() + 1);
    EXPECT_EQ(help->frameGeometry().top(), window->frameGeometry().top());
    help->close();

    window->move(screen.right() + 1 - window->frameGeometry().width(), screen.top());
    child<QAction>("mnuHelp")->trigger();
    EXPECT_EQ(help->frameGeometry().right(), window->frameGeometry().left() - 1);
}

// The windows the main window opens belong to it (one taskbar entry, minimised with it),
// and the keyboard reaches what the mouse does: Escape closes, F1 opens Help, Ctrl+End and
// Ctrl+Home scroll the page, and the CSV window starts on Browse.
TEST_F(DesktopTest, ownedWindowsAnswerTheKeyboard) {
    std::string page = "<html><body>";
    for (int i = 0; i < 300; ++i)
        page += "<p>Line " + std::to_string(i) + "</p>";
    writeFile(dir.file("velloran.htm"), page + "</body></html>");

    child<QAction>("cmdImportPromptsFromCSV")->trigger();
    qtui::CsvImportWindow* csv = app->csvImportWindow();
    ASSERT_TRUE(csv->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(csv->parentWidget(), window);
    ASSERT_NE(csv->windowHandle(), nullptr);
    EXPECT_EQ(csv->windowHandle()->transientParent(), window->windowHandle());
    EXPECT_EQ(csv->focusWidget(), child<QPushButton>(csv, "cmdBrowse"));

    QTest::keyClick(child<QPushButton>(csv, "cmdBrowse"), Qt::Key_F1);
    qtui::HelpWindow* help = app->helpWindow();
    ASSERT_TRUE(help->isVisible()) << "F1 in the CSV window";
    QApplication::processEvents();
    EXPECT_EQ(help->windowHandle()->transientParent(), window->windowHandle());
    QScrollBar* bar = browser(help)->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTest::keyClick(browser(help), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(browser(help), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    help->close();

    QTest::keyClick(child<QPushButton>(csv, "cmdBrowse"), Qt::Key_Escape);
    EXPECT_FALSE(csv->isVisible());
    EXPECT_TRUE(messages.empty());
}

// Every window shows the program's own icon.
TEST_F(DesktopTest, everyWindowHasTheProgramsIcon) {
    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes().value(0), QSize(256, 256));
    for (QWidget* other : std::initializer_list<QWidget*>{
             app->csvImportWindow(), app->helpWindow(), app->progressWindow(),
             app->alphabetDialog(), app->aboutDialog(), app->vantorPromptsWindow()})
        EXPECT_EQ(other->windowIcon().cacheKey(), icon.cacheKey())
            << other->objectName().toStdString();
}

// Every button, option, check box and frame with a caption has an access key, none shared
// within its window (the menu bar's included), and the caption's words are the form's.
TEST_F(DesktopTest, everyCaptionedControlHasAnAccessKeyOfItsOwn) {
    // The caption without its access key's '&' ("&&" is a plain '&'), and the key.
    auto split = [](const QString& text) {
        QString plain;
        QChar key;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '&' && i + 1 < text.size()) {
                ++i;
                if (text[i] != '&' && key.isNull())
                    key = text[i].toLower();
            }
            plain += text[i];
        }
        return std::pair{plain, key};
    };
    for (QWidget* view : std::initializer_list<QWidget*>{
             window, app->csvImportWindow(), app->vantorPromptsWindow(), app->alphabetDialog(),
             app->aboutDialog(), app->progressWindow()}) {
        std::vector<std::pair<QString, QString>> captioned; // object name, text
        // The main window owns the other windows: their widgets are not its own.
        for (auto* b : view->findChildren<QAbstractButton*>())
            if (b->window() == view)
                captioned.emplace_back(b->objectName(), b->text());
        for (auto* g : view->findChildren<QGroupBox*>())
            if (g->window() == view)
                captioned.emplace_back(g->objectName(), g->title());
        if (auto* bar = view->findChild<QMenuBar*>())
            for (QAction* a : bar->actions())
                captioned.emplace_back(a->objectName(), a->text());
        std::set<QChar> keys;
        const std::string where = view->objectName().toStdString();
        for (const auto& [name, text] : captioned) {
            const auto [plain, key] = split(text);
            if (plain.isEmpty())
                continue;
            EXPECT_FALSE(key.isNull()) << where << "." << name.toStdString() << ": no key";
            EXPECT_TRUE(keys.insert(key).second) << where << "." << name.toStdString() << ": "
                                                 << QString(key).toStdString() << " is taken twice";
        }
    }
    // The keys people expect, and the words as the form has them.
    EXPECT_EQ(child<QPushButton>("cmdConstructWavFromString")->text(), "&Create WAV File");
    EXPECT_EQ(child<QPushButton>(app->csvImportWindow(), "cmdBrowse")->text(), "&Browse...");
    EXPECT_EQ(child<QPushButton>(app->alphabetDialog(), "cmdExit")->text(), "E&xit");
    EXPECT_EQ(child<QRadioButton>(app->alphabetDialog(), "optBaudot50")->text(),
              "Baudot - &50 baud");
    // A caption's own '&' stays a plain one.
    app->mainForm.cmdBrowse.Caption = "Save & Browse";
    host.refreshViews();
    EXPECT_EQ(child<QPushButton>("cmdBrowse")->text(), "Save && &Browse");
    // The frames name their fields for a screen reader.
    EXPECT_EQ(child<QPlainTextEdit>("txtInputText")->accessibleName(),
              "Text to convert into TTY/TDD WAV file");
    EXPECT_EQ(child<QPlainTextEdit>("txtDiag")->accessibleName(), "Diagnostic Output");
}

// The main window's first size is what its layout asks for, on the screen; after that it comes
// back where the user left it, and onto the screen when that place is off every screen.
TEST_F(DesktopTest, mainWindowComesBackWhereItWasLeft) {
    const QRect area = window->screen()->availableGeometry();
    EXPECT_EQ(window->size(), window->sizeHint().boundedTo(area.size()));
    EXPECT_TRUE(area.contains(window->geometry())) << "the first size is off the screen";
    // Room for a line of a prompt: the toolkit's own size for a text box is a third of it.
    auto* text = child<QPlainTextEdit>("txtInputText");
    EXPECT_GE(text->width(), 60 * text->fontMetrics().averageCharWidth());
    EXPECT_GE(text->height(), 5 * text->fontMetrics().lineSpacing());

    auto restart = [this] {
        app->keepWindowPlaces();
        app.reset();
        makeApp();
        app->start();
        window = app->mainWindow();
    };
    const QRect left(area.topLeft() + QPoint(30, 40), QSize(500, 420));
    window->setGeometry(left);
    restart();
    EXPECT_EQ(window->geometry(), left);

    // Left on a screen that is gone (far to the right): it comes back onto this one.
    window->setGeometry(QRect(area.topLeft() + QPoint(5000, 4000), QSize(500, 420)));
    restart();
    EXPECT_TRUE(area.contains(window->geometry())) << "restored off the screen";
    EXPECT_EQ(window->size(), QSize(500, 420));
}

// A screen reader can name every control that takes the focus, every picture and the progress
// bar; the buttons that start long work say what they do.
TEST_F(DesktopTest, everyControlHasAnAccessibleName) {
    for (QWidget* view : std::initializer_list<QWidget*>{
             window, app->csvImportWindow(), app->vantorPromptsWindow(), app->alphabetDialog(),
             app->aboutDialog(), app->progressWindow(), app->helpWindow()}) {
        for (QWidget* w : view->findChildren<QWidget*>()) {
            const bool picture = qobject_cast<QLabel*>(w) && !w->objectName().isEmpty() &&
                                 w->objectName().startsWith("pic");
            if (w->window() != view || w->objectName().isEmpty() ||
                (w->focusPolicy() == Qt::NoFocus && !picture && !qobject_cast<QProgressBar*>(w)))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
                << view->objectName().toStdString() << "." << w->objectName().toStdString();
        }
    }
    for (const auto& [view, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {window, "cmdConstructWavFromString"},
             {app->csvImportWindow(), "cmdCreatePrompts"},
             {app->vantorPromptsWindow(), "cmdCreatePrompts"},
             {app->alphabetDialog(), "cmdCreateAlphabet"},
             {app->progressWindow(), "cmdCancel"}})
        EXPECT_FALSE(child<QPushButton>(view, name)->toolTip().isEmpty()) << name;
    // The diagnostic box is read-only, yet shows the caret to a keyboard user.
    EXPECT_TRUE(child<QPlainTextEdit>("txtDiag")->textInteractionFlags() &
                Qt::TextSelectableByKeyboard);
}

TEST_F(DesktopTest, closingTheMainWindowEndsTheProgram) {
    window->close();
    EXPECT_EQ(ended, 1);
}

TEST_F(DesktopTest, aWindowThatIsNotBuiltIsReportedInABox) {
    EXPECT_NO_THROW(host.run([this] { app->mainForm.openForm("frmNowhere", false); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("not available"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("frmNowhere"), std::string::npos) << messages[0];
    EXPECT_TRUE(window->isVisible());
}

// Ending the program leaves the event loop, and the process goes on to tear the windows down
// in order. Run in a child process: a program that exited at once would leave it with status
// 0 from inside the loop, and never reach the status given below.
TEST_F(DesktopTest, exitLeavesTheEventLoop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            host.endProgramHook = nullptr;
            QTimer stray; // should the loop stay, this ends it with a status the test rejects
            stray.setSingleShot(true);
            QObject::connect(&stray, &QTimer::timeout, [] { QCoreApplication::exit(7); });
            stray.start(5000);
            QTimer::singleShot(0, [this] { child<QPushButton>("cmdExit")->click(); });
            const int status = QApplication::exec();
            std::_Exit(status == 0 && host.programEnded() ? 3 : 1);
        },
        ::testing::ExitedWithCode(3), "");
}

// A remote session is refused before the main window shows: the program ends without a window
// and without entering its event loop.
class StartUpTest : public DesktopTest {
  protected:
    void SetUp() override {
        makeApp();
        window = app->mainWindow();
    }
    ScopedEnv remote{"XRDP_SESSION", "1"};
};

TEST_F(StartUpTest, aRemoteSessionIsRefusedWithoutShowingTheWindow) {
    host.endProgramHook = nullptr;
    bool shownDuringTheBox = true;
    host.messageBoxHook = [this, &shownDuringTheBox](const std::string& text, forms::MsgButtons) {
        messages.push_back(text);
        shownDuringTheBox = window->isVisible();
        return forms::MsgResult::Ok;
    };
    QTimer stray; // should the loop be entered after all, this ends it with another status
    stray.setSingleShot(true);
    QObject::connect(&stray, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    stray.start(5000);

    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{construction::text::kRemoteSession});
    EXPECT_FALSE(shownDuringTheBox);
    EXPECT_FALSE(window->isVisible());
}

// A failed build leaves no wave audio on the clipboard, where a paste would play the earlier
// recording; text that another program put there with it stays.
TEST_F(DesktopTest, aFailedBuildTakesTheEarlierRecordingOffTheClipboard) {
    const std::string out = dir.file("out.wav");
    app->mainForm.txtOutputFileName.Text = out;
    QTest::keyClicks(child<QPlainTextEdit>("txtInputText"), "Hi");
    auto build = [this] {
        QTest::mouseClick(child<QPushButton>("cmdConstructWavFromString"), Qt::LeftButton);
        return messages.back();
    };
    auto hasWave = [] {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        return mime && (mime->hasFormat("audio/wav") || mime->hasFormat("audio/x-wav"));
    };
    ASSERT_EQ(build(), "Done.");
    ASSERT_TRUE(hasWave());

    fs::remove(dir.path() / "h.wav");
    EXPECT_EQ(build(), "The WAV file was not built: " + out);
    EXPECT_FALSE(hasWave());

    auto* both = new QMimeData;
    both->setText("a note");
    both->setData("audio/wav", "RIFF");
    QApplication::clipboard()->setMimeData(both);
    EXPECT_EQ(build(), "The WAV file was not built: " + out);
    EXPECT_FALSE(hasWave());
    EXPECT_EQ(QApplication::clipboard()->text(), "a note");
}

// The boxes the host shows on the screen: the text, the title and the buttons asked for, no
// icon, and wide enough for the whole title. Enter gives Yes to a question.
TEST_F(DesktopTest, messageBoxesShowNoIconAndTheWholeTitle) {
    host.messageBoxHook = nullptr;
    using forms::MsgButtons;
    using forms::MsgResult;
    struct Case {
        const char* text;
        MsgButtons buttons;
        const char* title;
        QMessageBox::StandardButtons shown;
        MsgResult onEnter;
    };
    const Case cases[] = {
        {"Done.", MsgButtons::Ok, "Velloran", QMessageBox::Ok, MsgResult::Ok},
        {"Done.", MsgButtons::Ok, "Error in from_load routing for the window of the program",
         QMessageBox::Ok, MsgResult::Ok},
        {"Done.  View log file now?", MsgButtons::YesNo, "Velloran",
         QMessageBox::Yes | QMessageBox::No, MsgResult::Yes},
    };
    const QFontMetrics titleFont(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    for (const Case& c : cases) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no box for " << c.text;
                return;
            }
            seen = true;
            EXPECT_EQ(box->text(), c.text);
            EXPECT_EQ(box->windowTitle(), c.title);
            EXPECT_EQ(box->standardButtons(), c.shown);
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            EXPECT_TRUE(box->iconPixmap().isNull());
            EXPECT_GE(box->width(), titleFont.horizontalAdvance(c.title)) << c.title;
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(host.messageBox(c.text, c.buttons, c.title), c.onEnter) << c.text;
        EXPECT_TRUE(seen) << c.text;
    }
}

// The output file is chosen in a save dialog that asks nothing about replacing a file.
TEST_F(DesktopTest, browseAsksNothingAboutReplacingAFile) {
    host.fileDialogHook = nullptr;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            return;
        }
        seen = true;
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        dialog->reject();
    });
    const QString before = child<QLineEdit>("txtOutputFileName")->text();
    QTest::mouseClick(child<QPushButton>("cmdBrowse"), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text(), before);
}

// The open dialog applies the default extension to a typed name, as the save dialog does:
// "prompts" finds prompts.TXT.
TEST_F(DesktopTest, openDialogAppliesTheDefaultExtensionToATypedName) {
    host.fileDialogHook = nullptr;
    TempDir folder;
    writeFile(folder.file("prompts.TXT"), "FILE, TEXT\r\n");
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            return;
        }
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        dialog->setDirectory(QString::fromStdString(folder.path().string()));
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) {
            ADD_FAILURE() << "no file name box";
            dialog->reject();
            return;
        }
        name->setText("prompts");
        // A dialog that refuses the name says so in a box of its own: close it, fail.
        QTimer::singleShot(200, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the dialog says: " << box->text().toStdString();
                box->reject();
            }
        });
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog refused the name";
            dialog->reject();
        }
    });
    forms::FileDialogOptions options;
    options.defaultExtension = ".TXT";
    EXPECT_EQ(host.openFileDialog(options), folder.file("prompts.TXT"));
}

// Enter presses the button it is typed on, in the main window as in the dialogs.
TEST_F(DesktopTest, enterPressesTheFocusedButton) {
    int browsed = 0;
    host.fileDialogHook = [&](bool, const forms::FileDialogOptions&) {
        ++browsed;
        return std::optional<std::string>();
    };
    QTest::keyClick(child<QPushButton>("cmdBrowse"), Qt::Key_Return);
    EXPECT_EQ(browsed, 1);

    child<QAction>("cmdImportPromptsFromCSV")->trigger();
    ASSERT_TRUE(app->csvImportWindow()->isVisible());
    QTest::keyClick(child<QPushButton>(app->csvImportWindow(), "cmdBrowse"), Qt::Key_Enter);
    EXPECT_EQ(browsed, 2);
    QTest::keyClick(child<QPushButton>(app->csvImportWindow(), "cmdExit"), Qt::Key_Return);
    EXPECT_FALSE(app->csvImportWindow()->isVisible());

    // The modal windows: each closes with Enter on its closing button.
    const std::pair<QAction*, QWidget*> dialogs[] = {
        {child<QAction>("mnuCreateAlphabet"), app->alphabetDialog()},
        {child<QAction>("mnuAbout"), app->aboutDialog()},
    };
    for (const auto& [action, dialog] : dialogs) {
        bool shown = false;
        QTimer::singleShot(0, [&, d = dialog] {
            shown = d->isVisible();
            QPushButton* close = d->findChild<QPushButton*>("cmdExit");
            if (!close)
                close = d->findChild<QPushButton*>("cmdOK");
            QTest::keyClick(close, Qt::Key_Return);
        });
        action->trigger();
        EXPECT_TRUE(shown) << dialog->objectName().toStdString();
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();
    }
}

// Two language modules in the program folder; the About window offers both, and choosing one
// gives every open window its font.
TEST_F(DesktopTest, aboutWindowSwitchesEveryOpenWindowToTheChosenLanguage) {
    const QString japaneseFont = QString::fromUtf8("\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82"
                                                   "\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF");
    writeFile(dir.file("velloran_ENU.dll"), "");
    writeFile(dir.file("velloran_JPN.dll"), "");
    child<QAction>("cmdImportPromptsFromCSV")->trigger(); // open beside the About window
    qtui::AboutDialog* about = app->aboutDialog();
    const QString defaultFamily = child<QPushButton>("cmdExit")->font().family();

    std::vector<std::string> offered;
    std::string choice;
    host.popupMenuHook = [&](const std::vector<std::string>& captions) {
        offered = captions;
        auto it = std::find(captions.begin(), captions.end(), choice);
        return it == captions.end() ? std::nullopt : std::optional<size_t>(it - captions.begin());
    };
    // The widgets that draw the controls of the open windows, and of the windows that are made
    // but hidden: they too show the language's font when they next open.
    const std::pair<QWidget*, std::vector<const char*>> views[] = {
        {window,
         {"Frame1", "txtInputText", "cmdConstructWavFromString", "frameBackupGreetings",
          "txtOutputFileName", "cmdBrowse", "Frame2", "txtDiag", "cmdExit"}},
        {app->csvImportWindow(),
         {"Frame1", "txtCSVPath", "cmdBrowse", "cmdCreatePrompts", "cmdExit"}},
        {about,
         {"picQuorvexLogo", "picVantorLogo", "lblQuorvexAddress1", "lblQuorvexAddress2",
          "lblQuorvexAddress3", "lblTrademark", "lblCopyright", "lblVersionTitle", "lblVersion",
          "lblChangeLanguage", "cmdOK"}},
        {app->alphabetDialog(),
         {"Frame1", "optBaudot45", "optBaudot50", "optBaudot75", "optBaudot110",
          "cmdCreateAlphabet", "cmdExit"}},
        {app->vantorPromptsWindow(),
         {"Frame1", "cmbLanguages", "txtPromptPath", "chkForceENX", "cmdCreatePrompts", "cmdExit"}},
        {app->progressWindow(), {"Frame1", "Label1", "lblPromptCount"}},
    };
    // Each widget's family; marked when it comes from the frame around the widget rather than
    // from its own control (a frame's font would hide a control that was left out).
    auto families = [&](bool markInherited) {
        std::set<QString> out;
        for (const auto& [view, names] : views)
            for (const char* name : names)
                if (QWidget* w = child<QWidget>(view, name))
                    out.insert(
                        w->font().family() +
                        (markInherited && !w->testAttribute(Qt::WA_SetFont) ? " (inherited)" : ""));
        return out;
    };

    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = about->isVisible() && about->isModal();
        EXPECT_EQ(about->windowTitle(), "Velloran");
        const support::ProgramVersion v = support::programVersion();
        EXPECT_EQ(child<QLabel>(about, "lblVersion")->text().toStdString(),
                  support::VersionText(v.major, v.minor, v.revision));
        EXPECT_TRUE(child<QLabel>(about, "lblVersionTitle")->font().bold());
        EXPECT_FALSE(child<QLabel>(about, "lblVersion")->font().bold());
        for (const char* name : {"picQuorvexLogo", "picVantorLogo"})
            EXPECT_FALSE(child<QLabel>(about, name)->pixmap().isNull()) << name;
        // A link to the eye, a button to the keyboard (Tab reaches it).
        auto* link = child<QPushButton>(about, "lblChangeLanguage");
        EXPECT_EQ(link->text(), "Change &Language");
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->palette().color(QPalette::ButtonText), QColor(Qt::blue));
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);
        choice = "Japanese";
        QTest::mouseClick(link, Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(about, "cmdOK"), Qt::LeftButton);
    });
    child<QAction>("mnuAbout")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(about->isVisible());
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"English (United States)", "Japanese"}));
    for (forms::Form* form :
         std::initializer_list<forms::Form*>{&app->mainForm, &app->csvForm, &app->aboutForm}) {
        for (forms::Control* control : form->controls()) {
            EXPECT_EQ(control->Font.charset, 128) << form->formName();
            EXPECT_EQ(QString::fromStdString(control->Font.name), japaneseFont) << form->formName();
        }
    }
    EXPECT_EQ(families(true), std::set<QString>{japaneseFont});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy pointer left on";
    // The menus and the message boxes speak the language too.
    EXPECT_EQ(window->menuBar()->font().family(), japaneseFont);
    EXPECT_EQ(child<QMenu>("mnuFile")->font().family(), japaneseFont);
    EXPECT_EQ(child<QAction>("mnuExit")->font().family(), japaneseFont);
    auto boxFont = [&] {
        QString family;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                family = box->font().family();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        const auto hook = std::exchange(host.messageBoxHook, nullptr); // the real box
        host.messageBox("Done.", forms::MsgButtons::Ok, "Velloran");
        host.messageBoxHook = hook;
        return family;
    };
    EXPECT_EQ(boxFont(), japaneseFont);

    // Back to US English by the keyboard (Enter on the link, though OK is the default button),
    // and out with Escape: the widgets have their own font again.
    QTimer::singleShot(0, [&] {
        choice = "English (United States)";
        auto* link = child<QPushButton>(about, "lblChangeLanguage");
        link->setFocus();
        QTest::keyClick(link, Qt::Key_Return);
        QTest::keyClick(about, Qt::Key_Escape);
    });
    child<QAction>("mnuAbout")->trigger();
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(app->aboutForm.Loaded) << "Escape is OK, which keeps the window loaded";
    EXPECT_EQ(app->mainForm.cmdExit.Font.name, "");
    EXPECT_EQ(families(false), std::set<QString>{defaultFamily});
    EXPECT_EQ(child<QAction>("mnuExit")->font().family(), defaultFamily);
    EXPECT_EQ(boxFont(), defaultFamily);
    EXPECT_TRUE(messages.empty());
}

// Records the texts a label is painted with, one entry per change.
class PaintedTexts : public QObject {
  public:
    explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
    std::vector<std::string> texts;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const std::string text = label_->text().toStdString();
        if (event->type() == QEvent::Paint && (texts.empty() || texts.back() != text))
            texts.push_back(text);
        return false;
    }

  private:
    QLabel* label_;
};

// A language switch repaints each window at once, while its run keeps the event loop from
// painting anything.
TEST_F(DesktopTest, refreshFormPaintsTheWindowAtOnce) {
    host.showForm(app->splashForm, false);
    QApplication::processEvents();
    auto* count = child<QLabel>(app->progressWindow(), "lblPromptCount");
    PaintedTexts painted(count);
    app->splashForm.lblPromptCount.Caption = " 7";
    host.refreshForm(app->splashForm);
    EXPECT_EQ(painted.texts, std::vector<std::string>{" 7"});
}

// The CSV window, opened from the menu, with a file of two good rows chosen through Browse.
class CsvWindowTest : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // Away from the program folder: a relative output name belongs to the CSV's folder.
        csv = csvDir.file("prompts.csv");
        writeFile(csv, "FILE, TEXT\r\na.wav, Hello\r\nb.wav, Bye now\r\n");
        host.fileDialogHook = [this](bool save, const forms::FileDialogOptions&) {
            EXPECT_FALSE(save);
            return std::optional<std::string>(csv);
        };
        child<QAction>("cmdImportPromptsFromCSV")->trigger();
        csvWindow = app->csvImportWindow();
        ASSERT_TRUE(csvWindow->isVisible());
        QTest::mouseClick(child<QPushButton>(csvWindow, "cmdBrowse"), Qt::LeftButton);
        ASSERT_EQ(child<QLineEdit>(csvWindow, "txtCSVPath")->text().toStdString(), csv);
    }
    QPushButton* button(const char* name) { return child<QPushButton>(csvWindow, name); }
    long long count(const std::string& message) const {
        return std::count(messages.begin(), messages.end(), message);
    }

    TempDir csvDir;
    std::string csv;
    qtui::CsvImportWindow* csvWindow = nullptr;
    static constexpr const char* kDone = "Done.  2 rows processed,  2 of them were good.";
    static constexpr const char* kViewLog = "Done.  View log file now?";
};

TEST_F(CsvWindowTest, buildsEveryRowAndShowsTheCountAsItGoes) {
    EXPECT_EQ(csvWindow->windowTitle(), "Import From CSV");
    EXPECT_EQ(child<QGroupBox>(csvWindow, "Frame1")->title(),
              "&Select CSV file that contains prompt name and prompt text data");
    EXPECT_TRUE(child<QLineEdit>(csvWindow, "txtCSVPath")->isReadOnly());
    EXPECT_EQ(button("cmdCreatePrompts")->text(), "&Create Prompts");
    EXPECT_EQ(button("cmdExit")->text(), "E&xit");
    EXPECT_EQ(csvWindow->minimumSize(), csvWindow->maximumSize()) << "a fixed-size window";

    // The progress window: no title bar, laid out in twips, and it takes the focus for its
    // Cancel.
    qtui::ProgressWindow* progress = app->progressWindow();
    EXPECT_TRUE(progress->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(progress->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(child<QPushButton>(progress, "cmdCancel")->text(), "&Cancel");
    const double dpi = progress->logicalDpiX();
    auto px = [dpi](int twips) { return qtui::twipsToPixels(twips, dpi); };
    EXPECT_EQ(progress->size(), QSize(px(5325), px(1560)));
    EXPECT_EQ(child<QGroupBox>(progress, "Frame1")->geometry(), progress->rect());
    const QRect caption = child<QLabel>(progress, "Label1")->geometry();
    EXPECT_EQ(caption.topLeft(), QPoint(px(720), px(420)));
    auto* countLabel = child<QLabel>(progress, "lblPromptCount");
    PaintedTexts painted(countLabel);
    bool progressShownAtTheEnd = false;
    QPoint progressAt, expectedAt;
    host.messageBoxHook = [&](const std::string& text, forms::MsgButtons buttons) {
        messages.push_back(text);
        if (text == kDone) {
            progressShownAtTheEnd = progress->isVisible();
            progressAt = progress->pos();
            expectedAt = csvWindow->frameGeometry().topLeft() + QPoint(px(1500), px(2000));
        }
        return buttons == forms::MsgButtons::YesNo ? forms::MsgResult::No : forms::MsgResult::Ok;
    };

    QTest::mouseClick(button("cmdCreatePrompts"), Qt::LeftButton);

    EXPECT_EQ(messages, (std::vector<std::string>{kDone, kViewLog}));
    // The window may paint the count it kept from before the run as it appears.
    if (!painted.texts.empty() && painted.texts.front() == "0")
        painted.texts.erase(painted.texts.begin());
    EXPECT_EQ(painted.texts, (std::vector<std::string>{" 1", " 2"}));
    EXPECT_TRUE(progressShownAtTheEnd);
    EXPECT_EQ(progressAt, expectedAt);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(countLabel->text(), " 2");
    EXPECT_EQ(child<QLabel>(progress, "lblTotal")->text(), "of 2");
    EXPECT_GT(child<QLabel>(progress, "lblTotal")->x(), countLabel->geometry().right());
    EXPECT_EQ(child<QProgressBar>(progress, "prgPrompts")->maximum(), 2);
    EXPECT_EQ(child<QProgressBar>(progress, "prgPrompts")->value(), 2);
    EXPECT_EQ(child<QLabel>(progress, "Label1")->text(), "Prompts processed:");
    // On the caption's line, at its place or (with a wider font) right after the caption.
    EXPECT_EQ(countLabel->y(), caption.y());
    EXPECT_EQ(countLabel->x(), std::max(px(2280), caption.right() + 1));
    for (const char* name : {"a.wav", "b.wav"})
        EXPECT_EQ(readFile(csvDir.file(name)).substr(0, 4), "RIFF") << name;
    EXPECT_TRUE(started.empty()) << "the log viewer was started";
    EXPECT_FALSE(host.running());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy pointer left on";

    // Closing the window forgets the file; the next opening starts empty.
    csvWindow->close();
    EXPECT_FALSE(app->csvForm.Loaded);
    child<QAction>("cmdImportPromptsFromCSV")->trigger();
    EXPECT_TRUE(csvWindow->isVisible());
    EXPECT_EQ(child<QLineEdit>(csvWindow, "txtCSVPath")->text(), "");
}

// A batch that waits for the folder shows its progress window with the waiting line, repainted
// while it waits, and drops the line once it runs.
TEST_F(CsvWindowTest, aWaitShowsInTheProgressWindow) {
    qtui::ProgressWindow* progress = app->progressWindow();
    auto* waiting = child<QLabel>(progress, "lblWaiting");
    const QString line = QString::fromStdString("Waiting for another construction in " +
                                                dir.path().string() + "...");
    FolderLockHolder other(dir.path().string());
    ASSERT_TRUE(other.take());
    bool seen = false;
    QTimer::singleShot(300, [&] {
        seen = true;
        EXPECT_TRUE(progress->isVisible());
        EXPECT_EQ(waiting->text(), line);
        EXPECT_TRUE(waiting->isVisible());
        EXPECT_LE(waiting->geometry().right(), progress->width()) << "the line is cut";
        other.release();
    });
    QTest::mouseClick(button("cmdCreatePrompts"), Qt::LeftButton);
    EXPECT_TRUE(seen) << "the run did not wait";
    EXPECT_EQ(messages, (std::vector<std::string>{kDone, kViewLog}));
    EXPECT_EQ(waiting->text(), "");
}

// Cancel, clicked or by Escape, is the one input a run takes: the rows built so far stay
// whole, the row being built keeps its old file, the rest are untouched, the summary says the
// run stopped, and the offer to view the log still follows. The progress window stays on the
// screen when the CSV window is at its bottom.
class CsvCancelTest : public CsvWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CsvCancelTest, stopsTheRunBetweenRows) {
    const bool byEscape = GetParam();
    const int rows = 40;
    std::string content = "FILE, TEXT\r\n";
    for (int i = 0; i < rows; ++i)
        content += "p" + std::to_string(i) + ".wav, Row " + std::to_string(i) + "\r\n";
    writeFile(csv, content);
    QTest::mouseClick(child<QPushButton>(csvWindow, "cmdBrowse"), Qt::LeftButton);
    const QRect screen = csvWindow->screen()->availableGeometry();
    csvWindow->move(screen.left(), screen.bottom() + 1 - csvWindow->frameGeometry().height());
    QApplication::processEvents();

    qtui::ProgressWindow* progress = app->progressWindow();
    auto* countLabel = child<QLabel>(progress, "lblPromptCount");
    auto* cancel = child<QPushButton>(progress, "cmdCancel");
    bool pressed = false;
    QRect progressFrame;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pressed || !progress->isVisible() || countLabel->text().trimmed().toInt() < 3)
            return;
        pressed = true;
        progressFrame = progress->frameGeometry();
        if (byEscape)
            QTest::keyClick(cancel, Qt::Key_Escape);
        else
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    poll.start();
    QTest::mouseClick(button("cmdCreatePrompts"), Qt::LeftButton);
    poll.stop();

    ASSERT_TRUE(pressed) << "Cancel was never pressed";
    EXPECT_TRUE(screen.contains(progressFrame)) << "the progress window is off the screen";
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Stopped. ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1], kViewLog);
    int built = 0;
    for (int i = 0; i < rows; ++i) {
        const std::string file = csvDir.file("p" + std::to_string(i) + ".wav");
        if (!fs::exists(file))
            continue;
        ++built;
        EXPECT_EQ(decodeTty(file), " ROW " + std::to_string(i)) << file; // translated
    }
    EXPECT_GE(built, 3);
    EXPECT_LT(built, rows) << "Cancel did not stop the run";
    EXPECT_FALSE(platform::stopRequested());
    EXPECT_FALSE(host.running());
}

INSTANTIATE_TEST_SUITE_P(ClickOrEscape, CsvCancelTest, ::testing::Bool());

// A click that arrives while a run is busy is dropped: Exit does not close the window in the
// middle of the run, and Create Prompts does not start a second run inside the first.
class CsvClickDuringRunTest : public CsvWindowTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(CsvClickDuringRunTest, isNotActedOn) {
    QPushButton* target = button(GetParam());
    const QPointF centre = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(centre);
    // Queued now, delivered by the run's own event processing.
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target,
                                new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    button("cmdCreatePrompts")->click();
    QCoreApplication::processEvents();

    EXPECT_EQ(count(kDone), 1);
    EXPECT_EQ(count(kViewLog), 1);
    EXPECT_TRUE(csvWindow->isVisible());
    EXPECT_TRUE(app->csvForm.Loaded);
    EXPECT_EQ(child<QLineEdit>(csvWindow, "txtCSVPath")->text().toStdString(), csv);

    // Once the run is over the same click works.
    QTest::mouseClick(button("cmdExit"), Qt::LeftButton);
    EXPECT_FALSE(csvWindow->isVisible());
    EXPECT_FALSE(app->csvForm.Loaded);
}

INSTANTIATE_TEST_SUITE_P(Buttons, CsvClickDuringRunTest,
                         ::testing::Values("cmdExit", "cmdCreatePrompts"));

TEST_F(DesktopTest, vantorWindowListsTheConfiguredLanguagesAndFollowsTheChoice) {
    using namespace RegistryAPI;
    // Nothing configured: the load says so and the window stays closed.
    app->mainForm.openForm("frmImportVantorPrompts", false);
    qtui::VantorPromptsWindow* vantor = app->vantorPromptsWindow();
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Error! No languages found configured as active TUI languages!"});
    EXPECT_FALSE(vantor->isVisible());

    const char* languagesKey = "SOFTWARE\\Corvane\\SystemParameters\\1.0";
    const char* rootKey = "SOFTWARE\\Corvane\\Kestrune\\1.0";
    CreateRegistryKey(HKEY_LOCAL_MACHINE, languagesKey);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, languagesKey, "TUI Languages Loaded", REG_SZ,
                       std::string("ENU,ENX"));
    CreateRegistryKey(HKEY_LOCAL_MACHINE, rootKey);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, rootKey, "Root Path", REG_SZ,
                       std::string("/some/root/"));

    app->mainForm.openForm("frmImportVantorPrompts", false);
    ASSERT_TRUE(vantor->isVisible());
    EXPECT_EQ(vantor->windowTitle(), "Construct Vantor Prompts");
    EXPECT_EQ(vantor->minimumSize(), vantor->maximumSize()) << "a fixed-size window";
    auto* combo = child<QComboBox>(vantor, "cmbLanguages");
    auto* path = child<QLineEdit>(vantor, "txtPromptPath");
    auto* forceEnx = child<QCheckBox>(vantor, "chkForceENX");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "English (United States)");
    EXPECT_EQ(combo->itemText(1), "English (TTY/TDD)");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(path->text(), "/some/root/localize/prompts/ENU");
    EXPECT_TRUE(path->isReadOnly());
    EXPECT_EQ(forceEnx->text(), "&Force prompt prefix to always be ENX");
    EXPECT_FALSE(forceEnx->isChecked());

    QTest::keyClick(combo, Qt::Key_Down); // the user chooses the second language
    EXPECT_EQ(app->vantorForm.cmbLanguages.ListIndex, 1);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(path->text(), "/some/root/localize/prompts/ENX");

    QTest::mouseClick(forceEnx, Qt::LeftButton);
    EXPECT_TRUE(app->vantorForm.chkForceENX.Value);

    // Closing unloads the form; opening again loads it afresh.
    vantor->close();
    EXPECT_FALSE(app->vantorForm.Loaded);
    app->mainForm.openForm("frmImportVantorPrompts", false);
    EXPECT_TRUE(vantor->isVisible());
    EXPECT_FALSE(forceEnx->isChecked());
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(path->text(), "/some/root/localize/prompts/ENU");
    EXPECT_EQ(messages.size(), 1u);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
