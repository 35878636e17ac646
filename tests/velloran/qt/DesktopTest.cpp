// The real widgets, driven as a user drives them, on Qt's offscreen platform.
#include "AlphabetDialog.h"
#include "CsvImportWindow.h"
#include "DesktopApp.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "ProgressWindow.h"
#include "RegistryAPI.h"
#include "TestSupport.h"
#include "VantorPromptsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace testsupport;

namespace {

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        copyProgramFolder(dir.path().string());
        platform::setProgramFolder(dir.path().string());
        platform::setProgramName("velloran");
        ::setenv("VELLORAN_REGISTRY", dir.file("registry.reg").c_str(), 1);
        ::setenv("SEGJOIN_TRACE_INI", dir.file("trace.ini").c_str(), 1);
        app = std::make_unique<qtui::DesktopApp>();
        // Every box is recorded; every question is answered No.
        app->host.messageBoxHook = [this](const std::string& text, platform::MsgButtons buttons) {
            messages.push_back(text);
            if (buttons == platform::MsgButtons::Ok)
                return platform::MsgResult::Ok;
            questions.push_back(text);
            return platform::MsgResult::No;
        };
        app->host.endProgramHook = [this] { ++ended; };
        app->host.startProgramHook = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
        };
        app->start();
        window = app->mainWindow();
    }
    void TearDown() override {
        app.reset();
        platform::setProgramFolder("");
        platform::setProgramName("");
        ::chdir("/");
    }
    template <typename T> T* child(const char* name) { return child<T>(window, name); }
    template <typename T> static T* child(QWidget* parent, const char* name) {
        T* w = parent->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    TempDir dir;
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
    EXPECT_EQ(child<QPushButton>("cmdConstructWavFromString")->text(), "Create WAV File");
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text().toStdString(),
              std::string(std::getenv("HOME")) + "/TTYOutput.wav");
    EXPECT_TRUE(child<QLineEdit>("txtOutputFileName")->isReadOnly());
    EXPECT_EQ(child<QPushButton>("cmdBrowse")->text(), "Browse...");
    EXPECT_EQ(child<QGroupBox>("Frame2")->title(), "Diagnostic Output");
    EXPECT_EQ(child<QPushButton>("cmdExit")->text(), "Exit");

    QMenu* file = child<QMenu>("mnuFile");
    EXPECT_EQ(file->title(), "File");
    std::vector<std::string> items;
    for (QAction* a : file->actions())
        items.push_back(a->isSeparator()
                            ? std::string("-") + (a->isVisible() ? "" : " hidden")
                            : a->text().toStdString() + (a->isVisible() ? "" : " hidden"));
    EXPECT_EQ(items, (std::vector<std::string>{"Create Alphabet", "-", "Edit Dictionary",
                                               "Reload Dictionary",
                                               "Apply Dictionary Translation to Input Text", "-",
                                               "Construct Vantor Prompts hidden", "- hidden",
                                               "Import prompt text from CSV", "-", "Exit"}));
    QAction* translate = child<QAction>("mnuApplyTranslationTable");
    EXPECT_TRUE(translate->isCheckable());
    EXPECT_TRUE(translate->isChecked());
    translate->trigger();
    EXPECT_FALSE(translate->isChecked());
    EXPECT_FALSE(app->mainForm.mnuApplyTranslationTable.Checked);
}

TEST_F(DesktopTest, typingAndClickingBuildsTheFileAndCopiesIt) {
    const std::string out = dir.file("typed.wav");
    app->host.fileDialogHook = [&](bool, const platform::FileDialogOptions&) {
        return std::optional<std::string>(out);
    };
    QTest::mouseClick(child<QPushButton>("cmdBrowse"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text().toStdString(), out);

    QTest::keyClicks(child<QPlainTextEdit>("txtInputText"), "Hi 5");
    QTest::mouseClick(child<QPushButton>("cmdConstructWavFromString"), Qt::LeftButton);

    EXPECT_EQ(child<QPlainTextEdit>("txtDiag")->toPlainText().toStdString(),
              "File path=" + out + "\nOriginal String=HI 5\nNew Text= HI 5\n\n");
    EXPECT_EQ(messages, std::vector<std::string>{"Done."});
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const std::string bytes = readFile(out);
    EXPECT_EQ(mime->data("audio/wav").toStdString(), bytes);
    EXPECT_EQ(mime->data("audio/x-wav").toStdString(), bytes);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy pointer left on";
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
    app->host.fileDialogHook = [](bool, const platform::FileDialogOptions&) {
        return std::optional<std::string>();
    };
    QTest::mouseClick(child<QPushButton>("cmdBrowse"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("txtOutputFileName")->text(), before);
}

TEST_F(DesktopTest, alphabetWindowIsModalAndFollowsItsOptions) {
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        qtui::AlphabetDialog* dialog = app->alphabetDialog();
        sawDialog = dialog->isVisible() && dialog->isModal();
        EXPECT_EQ(dialog->windowTitle(), "Construct Alphabet");
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("optBaudot45")->isChecked());
        dialog->findChild<QRadioButton*>("optBaudot75")->click();
        EXPECT_TRUE(app->mainForm.alphabetForm().optBaudot75.Value);
        EXPECT_FALSE(app->mainForm.alphabetForm().optBaudot45.Value);
        dialog->findChild<QPushButton*>("cmdExit")->click();
    });
    child<QAction>("mnuCreateAlphabet")->trigger();
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(app->alphabetDialog()->isVisible());
}

TEST_F(DesktopTest, helpWindowShowsThePageAndNeverShrinksBelowItsMinimum) {
    writeFile(dir.file("velloran.htm"), "<html><body><h1>Velloran help</h1></body></html>");
    child<QAction>("mnuHelp")->trigger();
    qtui::HelpWindow* help = app->helpWindow();
    ASSERT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "Velloran");
    EXPECT_EQ(help->browser()->source().toString().toStdString(),
              "file://" + dir.path().string() + "/velloran.htm");
    EXPECT_NE(help->browser()->toPlainText().indexOf("Velloran help"), -1);

    const double dpi = help->logicalDpiX();
    help->resize(40, 30);
    QApplication::processEvents();
    EXPECT_EQ(help->width(), qtui::twipsToPixels(2500, dpi));
    EXPECT_EQ(help->height(), qtui::twipsToPixels(2400, dpi));
    // The browser fills the window less its margins; pixels may round by one.
    const QRect g = help->browser()->geometry();
    EXPECT_NEAR(g.x(), qtui::twipsToPixels(100, dpi), 1);
    EXPECT_NEAR(g.y(), qtui::twipsToPixels(1, dpi), 1);
    EXPECT_NEAR(g.width(), qtui::twipsToPixels(2300, dpi), 1);
    EXPECT_NEAR(g.height(), qtui::twipsToPixels(2000, dpi), 1);
}

TEST_F(DesktopTest, closingTheMainWindowEndsTheProgram) {
    window->close();
    EXPECT_EQ(ended, 1);
}

TEST_F(DesktopTest, aWindowThatIsNotBuiltIsReportedInABox) {
    EXPECT_NO_THROW(child<QAction>("mnuAbout")->trigger());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("not available"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("frmAbout"), std::string::npos) << messages[0];
    EXPECT_TRUE(window->isVisible());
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

// The CSV window, opened from the menu, with a file of two good rows chosen through Browse.
class CsvWindowTest : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // Away from the program folder: a relative output name belongs to the CSV's folder.
        csv = csvDir.file("prompts.csv");
        writeFile(csv, "FILE, TEXT\r\na.wav, Hello\r\nb.wav, Bye now\r\n");
        app->host.fileDialogHook = [this](bool save, const platform::FileDialogOptions&) {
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
              "Select CSV file that contains prompt name and prompt text data");
    EXPECT_TRUE(child<QLineEdit>(csvWindow, "txtCSVPath")->isReadOnly());
    EXPECT_EQ(button("cmdCreatePrompts")->text(), "Create Prompts");
    EXPECT_EQ(button("cmdExit")->text(), "Exit");
    EXPECT_EQ(csvWindow->minimumSize(), csvWindow->maximumSize()) << "a fixed-size window";

    // The progress window: no title bar, never activated, laid out in twips.
    qtui::ProgressWindow* progress = app->progressWindow();
    EXPECT_TRUE(progress->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(progress->testAttribute(Qt::WA_ShowWithoutActivating));
    const double dpi = progress->logicalDpiX();
    auto px = [dpi](int twips) { return qtui::twipsToPixels(twips, dpi); };
    EXPECT_EQ(progress->size(), QSize(px(5325), px(900)));
    EXPECT_EQ(child<QGroupBox>(progress, "Frame1")->geometry(), progress->rect());
    const QRect caption = child<QLabel>(progress, "Label1")->geometry();
    EXPECT_EQ(caption.topLeft(), QPoint(px(720), px(420)));
    auto* countLabel = child<QLabel>(progress, "lblPromptCount");
    PaintedTexts painted(countLabel);
    bool progressShownAtTheEnd = false;
    QPoint progressAt, expectedAt;
    app->host.messageBoxHook = [&](const std::string& text, platform::MsgButtons buttons) {
        messages.push_back(text);
        if (text == kDone) {
            progressShownAtTheEnd = progress->isVisible();
            progressAt = progress->pos();
            expectedAt = csvWindow->frameGeometry().topLeft() + QPoint(px(1500), px(2000));
        }
        return buttons == platform::MsgButtons::YesNo ? platform::MsgResult::No
                                                      : platform::MsgResult::Ok;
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
    EXPECT_EQ(child<QLabel>(progress, "Label1")->text(), "Prompts processed:");
    // On the caption's line, at its place or (with a wider font) right after the caption.
    EXPECT_EQ(countLabel->y(), caption.y());
    EXPECT_EQ(countLabel->x(), std::max(px(2280), caption.right() + 1));
    for (const char* name : {"a.wav", "b.wav"})
        EXPECT_EQ(readFile(csvDir.file(name)).substr(0, 4), "RIFF") << name;
    EXPECT_TRUE(started.empty()) << "the log viewer was started";
    EXPECT_FALSE(app->host.running());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy pointer left on";

    // Closing the window forgets the file; the next opening starts empty.
    csvWindow->close();
    EXPECT_FALSE(app->csvForm.Loaded);
    child<QAction>("cmdImportPromptsFromCSV")->trigger();
    EXPECT_TRUE(csvWindow->isVisible());
    EXPECT_EQ(child<QLineEdit>(csvWindow, "txtCSVPath")->text(), "");
}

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
    EXPECT_EQ(forceEnx->text(), "Force prompt prefix to always be ENX");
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
